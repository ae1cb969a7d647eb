/*
 * Tests the tree's change highlights and the reading of directory-change buffers. A highlight is
 * recorded with the clock passed in, takes red or green by action, lives 2500 ms and is found
 * under a key that folds only A to Z. Pruning reports whether the tree must repaint. Buffer builds
 * byte images laid out like a directory-change read, next-entry offset at 0, action at 4, name
 * byte length at 8 and UTF-16 name from 12, so the walk can be fed cut, looping and oversized
 * records; batches keep one entry per path and are bounded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/palette.h"
#include "workbench/change_highlights.h"
#include "workbench/change_records.h"

namespace {

// Removed and old-name notices are red; every other action, unknown ones such as 0 and 99
// included, is green.
constexpr uint32_t kRed = ThemeRgb(255, 90, 90);
constexpr uint32_t kGreen = ThemeRgb(78, 201, 106);

// ---- highlights, with the clock passed in ----

TEST(ChangeHighlights, ColourAndLifetimeOfEachAction)
{
    struct Case {
        uint32_t action;
        uint32_t colour;
    } cases[] = {{kActionAdded, kGreen}, {kActionRemoved, kRed}, {kActionModified, kGreen},
                 {kActionRenamedOld, kRed}, {kActionRenamedNew, kGreen}, {0, kGreen}, {99, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ChangeHighlightMap map;
        // Recorded at 1000 ms, the highlight is live through 3499 and gone at 3500: the lifetime
        // is 2500 ms and ends exclusively.
        RecordChangeHighlight(map, L"C:\\root\\a.txt", c.action, 1000);
        uint32_t colour = 0;
        ASSERT_TRUE(FindLiveHighlight(map, L"C:\\root\\a.txt", 1000, &colour));
        EXPECT_EQ(colour, c.colour);
        EXPECT_TRUE(FindLiveHighlight(map, L"C:\\root\\a.txt", 3499, &colour));
        EXPECT_FALSE(FindLiveHighlight(map, L"C:\\root\\a.txt", 3500, &colour));
        EXPECT_FALSE(FindLiveHighlight(map, L"C:\\root\\b.txt", 1000, &colour));
    }
}

TEST(ChangeHighlights, LaterNoticeWinsAndRestartsTheCount)
{
    ChangeHighlightMap map;
    uint32_t colour = 0;
    RecordChangeHighlight(map, L"C:\\root\\a.txt", kActionAdded, 1000);
    // The same path in other case replaces the entry, so the map holds one; its time moves to
    // 3000, living through 5499.
    RecordChangeHighlight(map, L"C:\\ROOT\\A.TXT", kActionRemoved, 3000);
    ASSERT_EQ(map.size(), 1u);
    ASSERT_TRUE(FindLiveHighlight(map, L"c:\\root\\a.txt", 5499, &colour));
    EXPECT_EQ(colour, kRed);
    EXPECT_FALSE(FindLiveHighlight(map, L"c:\\root\\a.txt", 5500, &colour));
}

TEST(ChangeHighlights, OnlyAToZFold)
{
    // The characters next to the letters in ASCII, @ [ ` {, stay as they are, showing the fold is
    // a plain A-to-Z range.
    EXPECT_EQ(LowerCasePathKey(L"C:\\Dir\\ABC@[`{.TXT"), L"c:\\dir\\abc@[`{.txt");
    // Non-ASCII capitals such as Ä, dotted İ and Greek Alpha are left unfolded.
    EXPECT_EQ(LowerCasePathKey(L"\u00C4\u0130\u0391"), L"\u00C4\u0130\u0391");

    ChangeHighlightMap map;
    uint32_t colour = 0;
    RecordChangeHighlight(map, L"C:\\r\\\u00C4.txt", kActionAdded, 0);
    EXPECT_TRUE(FindLiveHighlight(map, L"c:\\R\\\u00C4.TXT", 1, &colour));
    // Ä and ä therefore give different keys.
    EXPECT_FALSE(FindLiveHighlight(map, L"C:\\r\\\u00E4.txt", 1, &colour));
}

// Expired entries leave the map, and the tree repaints once more after the last
// one expired so its colour does not linger; then the timer stays quiet.
TEST(ChangeHighlights, PruneRepaintsOnceAfterTheLastExpiry)
{
    ChangeHighlightMap map;
    // An empty map needs no repaint.
    EXPECT_FALSE(PruneChangeHighlights(map, 0));
    RecordChangeHighlight(map, L"C:\\r\\a", kActionAdded, 1000);
    RecordChangeHighlight(map, L"C:\\r\\b", kActionAdded, 2000);
    // While any highlight lives, pruning asks for a repaint so the colour keeps showing.
    EXPECT_TRUE(PruneChangeHighlights(map, 1100));
    EXPECT_EQ(map.size(), 2u);
    EXPECT_TRUE(PruneChangeHighlights(map, 3500));  // a expired, b live
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE(PruneChangeHighlights(map, 4499));
    EXPECT_TRUE(PruneChangeHighlights(map, 4500));  // b expired: one last repaint
    EXPECT_TRUE(map.empty());
    // Once empty after that last repaint, pruning returns false and the tree is left alone.
    EXPECT_FALSE(PruneChangeHighlights(map, 4580));
    EXPECT_FALSE(PruneChangeHighlights(map, 9000));
}

TEST(ChangeHighlights, FloodIsPrunedWhole)
{
    ChangeHighlightMap map;
    for (int i = 0; i < 10000; ++i)
        RecordChangeHighlight(map, L"C:\\r\\file" + std::to_wstring(i), kActionModified, uint64_t(i / 10));
    EXPECT_EQ(map.size(), 10000u);
    EXPECT_TRUE(PruneChangeHighlights(map, 2500 + 500));  // the first half expired
    EXPECT_EQ(map.size(), 4990u);
    // At 3500 even time 999 has passed its 2500 ms, so all go.
    EXPECT_TRUE(PruneChangeHighlights(map, 2500 + 1000));
    EXPECT_TRUE(map.empty());
}

// ---- change records as a directory-change read returns them ----

struct Record {
    uint32_t action;
    std::u16string name;
};

// Writes v low byte first, as the records are read.
void Put32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Records laid out as the system lays them: each at a 4-byte boundary, the last with offset 0.
std::vector<unsigned char> Buffer(const std::vector<Record>& records)
{
    std::vector<unsigned char> out;
    size_t previous = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        const size_t at = out.size();
        // Patches the previous record's next-entry offset, at its byte 0, to the distance to this
        // one; the last record keeps the zero left by resize.
        if (r > 0) Put32(out, previous, uint32_t(at - previous));
        const size_t nameBytes = records[r].name.size() * 2;
        // Name bytes are padded up to a multiple of 4, so each record starts on a 4-byte boundary:
        // "a.txt" has 10 name bytes, padded to 12.
        out.resize(at + kChangeRecordHeaderBytes + ((nameBytes + 3) & ~size_t(3)), 0);
        Put32(out, at + 4, records[r].action);
        Put32(out, at + 8, uint32_t(nameBytes));
        for (size_t i = 0; i < records[r].name.size(); ++i) {
            // Each UTF-16 unit is stored low byte first.
            out[at + 12 + 2 * i] = static_cast<unsigned char>(records[r].name[i] & 0xFF);
            out[at + 13 + 2 * i] = static_cast<unsigned char>(records[r].name[i] >> 8);
        }
        previous = at;
    }
    return out;
}

std::vector<ChangeNotice> Walk(const std::vector<unsigned char>& buffer, size_t size)
{
    ChangeNoticeBatch batch;
    // Every record is joined to the same root, C:\root.
    AppendChangeRecords(batch, L"C:\\root", buffer.data(), size);
    return batch.changes;
}

TEST(ChangeRecords, WalksEveryRecordIntoFullPaths)
{
    // A name holding a subfolder keeps its backslash and is joined to the root with a single
    // separator.
    const auto buffer = Buffer({{1, u"a.txt"}, {3, u"sub\\b.md"}, {4, u"old"}, {5, u"new\u00e4\xd83d\xde00"}});
    const auto changes = Walk(buffer, buffer.size());
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].action, 1u);
    EXPECT_EQ(changes[0].path, L"C:\\root\\a.txt");
    EXPECT_EQ(changes[1].path, L"C:\\root\\sub\\b.md");
    EXPECT_EQ(changes[2].action, 4u);
    EXPECT_EQ(changes[3].action, 5u);
    // UTF-16 units are kept one per wchar_t, surrogates included.
    EXPECT_EQ(changes[3].path, std::wstring(L"C:\\root\\new\u00e4") + wchar_t(0xD83D) + wchar_t(0xDE00));
}

TEST(ChangeRecords, MalformedBuffersStopTheWalk)
{
    const auto good = Buffer({{1, u"first"}, {2, u"second"}});
    // The first record's next-entry offset is where the second record starts.
    const size_t second = ReadLittleEndian32(good.data());

    struct Case {
        const char* what;
        std::vector<unsigned char> buffer;
        size_t size;
        size_t want;
    } cases[] = {
        {"empty", {}, 0, 0},
        {"header cut", good, 11, 0},
        {"name cut", good, 12 + 9, 0},
        {"second header cut", good, second + 11, 1},
        {"second name cut", good, second + 12 + 11, 1},
        {"both whole", good, good.size(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Walk(c.buffer, c.size).size(), c.want);
    }

    auto loop = good;
    // An offset of 4 points into the first record's own header; the walk keeps the first record
    // and stops.
    Put32(loop, 0, 4);  // an offset inside the header would walk garbage
    EXPECT_EQ(Walk(loop, loop.size()).size(), 1u);
    auto past = good;
    // An offset beyond the buffer keeps the first record and stops.
    Put32(past, 0, uint32_t(good.size() + 4));
    EXPECT_EQ(Walk(past, past.size()).size(), 1u);
    auto huge = good;
    // The first name length becomes 0xFFFFFFFF, so the first record is dropped and nothing is
    // read.
    Put32(huge, 8, 0xFFFFFFFFu);  // a name length that would wrap a bound check
    EXPECT_EQ(Walk(huge, huge.size()).size(), 0u);
    auto odd = Buffer({{1, u"ab"}});
    // Three name bytes hold one whole UTF-16 unit, so only "a" is kept.
    Put32(odd, 8, 3);  // odd byte length: whole units only
    ASSERT_EQ(Walk(odd, odd.size()).size(), 1u);
    EXPECT_EQ(Walk(odd, odd.size())[0].path, L"C:\\root\\a");
}

// A build that writes one file many times costs one entry with its last action,
// and the batch keeps the first-seen order of the paths.
TEST(ChangeRecords, BatchKeepsOneEntryPerPath)
{
    ChangeNoticeBatch batch;
    const auto first = Buffer({{1, u"out.o"}, {3, u"OUT.O"}, {1, u"b"}});
    const auto second = Buffer({{3, u"out.o"}, {2, u"b"}, {1, u"c"}});
    // The return counts records read, 3 per buffer, not new entries: the batch ends with three
    // paths after six records.
    EXPECT_EQ(AppendChangeRecords(batch, L"C:\\r", first.data(), first.size()), 3u);
    EXPECT_EQ(AppendChangeRecords(batch, L"C:\\r", second.data(), second.size()), 3u);
    ASSERT_EQ(batch.changes.size(), 3u);
    EXPECT_EQ(batch.changes[0].path, L"C:\\r\\out.o");
    EXPECT_EQ(batch.changes[0].action, 3u);
    EXPECT_EQ(batch.changes[1].path, L"C:\\r\\b");
    EXPECT_EQ(batch.changes[1].action, 2u);
    EXPECT_EQ(batch.changes[2].path, L"C:\\r\\c");
}

TEST(ChangeRecords, BatchIsBounded)
{
    ChangeNoticeBatch batch;
    // The 100 paths beyond kMaxBatchPaths are dropped, while the earliest paths stay at the front,
    // as changes[0] shows.
    for (size_t i = 0; i < kMaxBatchPaths + 100; ++i) AddChangeToBatch(batch, 1, L"C:\\r\\" + std::to_wstring(i));
    EXPECT_EQ(batch.changes.size(), kMaxBatchPaths);
    AddChangeToBatch(batch, 2, L"C:\\r\\0");  // a path already held still takes its newer action
    EXPECT_EQ(batch.changes[0].action, 2u);
    EXPECT_EQ(batch.changes.size(), kMaxBatchPaths);
}

}  // namespace
