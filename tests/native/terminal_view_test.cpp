// The terminal window's arithmetic: rows of the view, attribute runs, cursor and
// thumb rectangles, grid size, wheel scrolling and the bytes keys send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_screen.h"
#include "terminal_test_support.h"
#include "terminal/terminal_view.h"

namespace {

std::string RowText(const TerminalScreen& screen, int row)
{
    std::vector<TerminalCell> cells;
    TerminalViewRow(screen, row, cells);
    std::string text;
    for (const TerminalCell& cell : cells) text += char(cell.ch);
    return text;
}

// A 6 x 3 screen with history lines "h0".."h4" (the first three 8 wide, pushed
// before a resize) and a grid showing "g0", "g1", "g2".
TerminalScreen ScreenWithHistory()
{
    TerminalScreen screen = MakeScreen(8, 3);
    Feed(screen, "h0\r\nh1\r\nh2\r\n\r\n\r\n");
    TerminalResizeGrid(screen, 6, 3);
    Feed(screen, "\x1b[Hh3long\r\nh4\r\n\r\n\r\n\x1b[Hg0\r\ng1\r\ng2");
    return screen;
}

TEST(TerminalView, RowsMapToHistoryThenGrid)
{
    TerminalScreen screen = ScreenWithHistory();
    ASSERT_EQ(screen.scrollback.size(), 5u);
    struct {
        int offset;
        const char* rows[3];
    } cases[] = {
        {0, {"g0    ", "g1    ", "g2    "}},
        {1, {"h4    ", "g0    ", "g1    "}},
        {3, {"h2    ", "h3long", "h4    "}},
        {5, {"h0    ", "h1    ", "h2    "}},
        {9, {"h0    ", "h1    ", "h2    "}},  // beyond the history: held at the oldest
    };
    for (const auto& c : cases) {
        screen.scrollOffset = c.offset;
        for (int r = 0; r < 3; ++r) EXPECT_EQ(RowText(screen, r), c.rows[r]) << c.offset << " " << r;
    }
    screen.scrollOffset = 5;
    int length = 0;
    ASSERT_NE(TerminalViewLine(screen, 0, &length), nullptr);
    EXPECT_EQ(length, 8);  // an older, wider line is cut only when drawn
    EXPECT_EQ(TerminalViewLine(screen, 3, &length), nullptr);
    EXPECT_EQ(TerminalViewLine(screen, -1, &length), nullptr);
}

TEST(TerminalView, RunsSplitOnAttributesNotCharacters)
{
    TerminalScreen screen = MakeScreen(12, 2);
    Feed(screen, "ab\x1b[31mcd\x1b[1mef\x1b[22mgh\x1b[41mij\x1b[m");
    std::vector<TerminalRun> runs;
    TerminalSplitRuns(screen.cells.data(), screen.cols, runs);
    std::vector<std::pair<int, int>> got;
    for (const TerminalRun& run : runs) got.push_back({run.col, run.length});
    std::vector<std::pair<int, int>> expected = {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}};
    EXPECT_EQ(got, expected);

    TerminalCell uniform[5];
    uniform[2].ch = u'x';
    TerminalSplitRuns(uniform, 5, runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].length, 5);
    TerminalSplitRuns(uniform, 0, runs);
    EXPECT_TRUE(runs.empty());
}

TEST(TerminalView, CellUnitsWriteCharactersBeyondU0000FFFFAsSurrogatePairs)
{
    struct {
        char32_t ch;
        std::u16string units;
    } cases[] = {
        {U'a', u"a"},
        {U'\u4e2d', u"\u4e2d"},
        {U'\uFFFD', u"\uFFFD"},
        {U'\uFFFF', u"\uFFFF"},
        {U'\U00010000', u"\U00010000"},
        {U'\U0001F600', u"\U0001F600"},
        {U'\U0010FFFF', u"\U0010FFFF"},
        {char32_t(0xD83D), u"\uFFFD"},    // a lone surrogate is no character
        {char32_t(0x110000), u"\uFFFD"},  // nor is anything past U+10FFFF
        {char32_t(0xFFFFFFFF), u"\uFFFD"},
    };
    for (const auto& c : cases) {
        char16_t units[2] = {};
        const int count = TerminalCellUnits(c.ch, units);
        EXPECT_EQ(std::u16string(units, size_t(count)), c.units) << unsigned(c.ch);
    }

    // Through the parser: the cell keeps the character the pair stands for.
    TerminalScreen screen = MakeScreen(4, 1);
    Feed(screen, "\xf0\x9f\x98\x80");
    char16_t units[2] = {};
    ASSERT_EQ(TerminalCellUnits(screen.cells[0].ch, units), 2);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
}

TEST(TerminalView, CellCursorAndThumbRectangles)
{
    EXPECT_TRUE(TerminalCellsRect(3, 2, 4, 8, 16) == (TerminalRect{28, 34, 60, 50}));

    TerminalScreen screen = MakeScreen(10, 3);
    Feed(screen, "\x1b[2;4H");
    EXPECT_TRUE(TerminalCursorRect(screen, 8, 16) == (TerminalRect{28, 18, 30, 34}));
    Feed(screen, "\x1b[1;10Hx");  // pending wrap: just right of the last column
    EXPECT_TRUE(TerminalCursorRect(screen, 8, 16) == (TerminalRect{84, 2, 86, 18}));

    TerminalRect thumb;
    EXPECT_FALSE(TerminalThumbRect(screen, 100, 200, &thumb));  // live view: no thumb
    for (int i = 0; i < 97; ++i) Feed(screen, "\r\n");
    ASSERT_EQ(screen.scrollback.size(), 95u);
    struct {
        int offset;
        TerminalRect rect;
    } cases[] = {
        // h = max(20, 3 * 200 / 98) = 20, track 180, top = 180 - offset * 180 / 95
        {95, {96, 0, 100, 20}},  // fully back: touching the top
        {1, {96, 179, 100, 199}},
        {50, {96, 86, 100, 106}},
    };
    for (const auto& c : cases) {
        screen.scrollOffset = c.offset;
        ASSERT_TRUE(TerminalThumbRect(screen, 100, 200, &thumb));
        EXPECT_TRUE(thumb == c.rect) << c.offset << ": " << thumb.top << " " << thumb.bottom;
    }
    // A short history gives a tall thumb: h = 3 * 300 / (2 + 3) = 180.
    TerminalScreen small = MakeScreen(10, 3);
    Feed(small, "\r\n\r\n\r\n\r\n");
    small.scrollOffset = 1;
    ASSERT_TRUE(TerminalThumbRect(small, 50, 300, &thumb));
    EXPECT_TRUE(thumb == (TerminalRect{46, 60, 50, 240}));
}

TEST(TerminalView, GridSizeForClientArea)
{
    struct {
        int width, height, cellWidth, cellHeight;
        int cols, rows;
    } cases[] = {
        {648, 404, 8, 16, 80, 25},
        {0, 0, 8, 16, 8, 2},
        {655, 419, 8, 16, 80, 25},
        {656, 420, 8, 16, 81, 26},
        {-50, -50, 8, 16, 8, 2},
        {1000, 1000, 0, 0, 992, 996},  // a font that measured nothing
    };
    for (const auto& c : cases) {
        int cols = 0, rows = 0;
        TerminalGridSize(c.width, c.height, c.cellWidth, c.cellHeight, &cols, &rows);
        EXPECT_EQ(cols, c.cols) << c.width;
        EXPECT_EQ(rows, c.rows) << c.height;
    }
}

TEST(TerminalView, WheelScrollsThreeLinesPerNotchWithinTheHistory)
{
    TerminalScreen screen = MakeScreen(10, 3);
    int remainder = 0;
    EXPECT_FALSE(TerminalWheel(screen, 120, &remainder));  // empty history: nothing
    EXPECT_EQ(screen.scrollOffset, 0);
    for (int i = 0; i < 9; ++i) Feed(screen, "\r\n");
    ASSERT_EQ(screen.scrollback.size(), 7u);

    struct {
        int delta;
        int offset;  // after this delta, in sequence
    } steps[] = {
        {120, 3}, {120, 6}, {120, 7},  // stops at the oldest line
        {-240, 1}, {-120, 0}, {-120, 0},  // stops at the live screen
        {60, 0}, {60, 3},                // half notches add up
        {100, 3}, {-100, 3}, {-20, 0},   // a change of direction drops the remainder
        {360, 7},
    };
    for (const auto& step : steps) {
        TerminalWheel(screen, step.delta, &remainder);
        EXPECT_EQ(screen.scrollOffset, step.offset) << step.delta;
    }
    remainder = 0;
    screen.scrollOffset = 0;
    EXPECT_TRUE(TerminalWheel(screen, 2147483647, &remainder));
    EXPECT_EQ(screen.scrollOffset, 7);
    EXPECT_TRUE(TerminalWheel(screen, -2147483647 - 1, &remainder));
    EXPECT_EQ(screen.scrollOffset, 0);
}

TEST(TerminalInput, NavigationKeysAndOthers)
{
    struct {
        unsigned key;
        const char* bytes;  // nullptr: sends nothing
    } cases[] = {
        {0x26, "\x1b[A"}, {0x28, "\x1b[B"}, {0x27, "\x1b[C"}, {0x25, "\x1b[D"}, {0x24, "\x1b[H"},
        {0x23, "\x1b[F"}, {0x2E, "\x1b[3~"}, {0x21, "\x1b[5~"}, {0x22, "\x1b[6~"},
        {0x2D, nullptr},  // Insert
        {0x70, nullptr},  // F1
        {0x10, nullptr},  // Shift alone
        {0x41, nullptr},  // 'A' arrives as a character instead
    };
    for (const auto& c : cases) {
        const char* got = TerminalKeySequence(c.key);
        if (c.bytes == nullptr) {
            EXPECT_EQ(got, nullptr) << c.key;
        } else {
            ASSERT_NE(got, nullptr) << c.key;
            EXPECT_STREQ(got, c.bytes) << c.key;
        }
    }
}

TEST(TerminalInput, CharactersBecomeUtf8)
{
    struct {
        std::u16string units;  // delivered one WM_CHAR each
        std::string bytes;     // everything sent
        int sends;             // how many units sent something
    } cases[] = {
        {u"\b", "\x7f", 1},
        {u"\r", "\r", 1},
        {u"\t\x1b\x03\x16", "\t\x1b\x03\x16", 4},
        {u"a\u00e9\u4e2d", "a\xc3\xa9\xe4\xb8\xad", 3},
        {u"\U0001F600", "\xf0\x9f\x98\x80", 1},       // surrogate pair joined
        {std::u16string(1, char16_t(0xDE00)), "", 0},  // lone low half dropped
        {std::u16string{char16_t(0xD83D), u'a'}, "a", 1},          // lone high half dropped
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, "\xf0\x9f\x98\x80", 1},
        {std::u16string(1, u'\0'), std::string(1, '\0'), 1},
    };
    for (const auto& c : cases) {
        char16_t held = 0;
        std::string sent;
        int sends = 0;
        for (char16_t unit : c.units) {
            char out[4];
            size_t n = TerminalCharBytes(unit, &held, out);
            if (n > 0) ++sends;
            sent.append(out, n);
        }
        EXPECT_EQ(sent, c.bytes);
        EXPECT_EQ(sends, c.sends);
    }
}

}  // namespace
