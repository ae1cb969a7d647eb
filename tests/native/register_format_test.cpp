/*
 * Tests the stored form of the project register: NUL-terminated strings, each a path, a 0x1F
 * separator and a command, ended by an empty string. Decoding is checked against hand-made units,
 * including ones with missing terminators. Encoding is checked against exact output and a round
 * trip. Further tests cover the folder name shown for a path, the duplicate lookup and the status
 * lines.
 */
#include "console/register_format.h"

#include <gtest/gtest.h>

namespace {

// The command that a stored entry gets when it has no separator.
const std::wstring kDefault = L"claude --dangerously-skip-permissions";

struct DecodeCase {
    const char* name;
    std::wstring stored;  // the units as read, terminators included where present
    std::vector<ProjectEntry> expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeRegister : public testing::TestWithParam<DecodeCase> {};

// The unit count is passed along with the units, so the final terminator is optional; the walk
// stops at the count or at the first empty string.
TEST_P(DecodeRegister, LoadsWhatTheWalkFinds) {
    const DecodeCase& c = GetParam();
    const auto loaded = DecodeProjectRegister(c.stored.data(), c.stored.size());
    ASSERT_EQ(loaded.size(), c.expected.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i].path, c.expected[i].path) << "entry " << i;
        EXPECT_EQ(loaded[i].command, c.expected[i].command) << "entry " << i;
    }
}

using namespace std::string_literals;

// Only the first separator splits an entry, so a command may hold further separators. A trailing
// separator gives an empty command, which differs from having no separator at all. Entries after
// the first empty string are never read, while duplicates and an empty path are kept as stored.
INSTANTIATE_TEST_SUITE_P(
    Stored, DecodeRegister,
    testing::Values(
        DecodeCase{"wellFormed", L"C:\\a\x1F" L"claude\0D:\\b\x1F" L"codex\0\0"s,
                   {{L"C:\\a", L"claude"}, {L"D:\\b", L"codex"}}},
        DecodeCase{"noFinalTerminator", L"C:\\a\x1F" L"claude\0D:\\b\x1F" L"codex\0"s,
                   {{L"C:\\a", L"claude"}, {L"D:\\b", L"codex"}}},
        DecodeCase{"lastStringUnterminated", L"C:\\a\x1F" L"claude\0D:\\b\x1F" L"codex"s,
                   {{L"C:\\a", L"claude"}, {L"D:\\b", L"codex"}}},
        DecodeCase{"separatorInsideCommand", L"C:\\a\x1Fx\x1Fy\0\0"s, {{L"C:\\a", L"x\x1Fy"}}},
        DecodeCase{"noSeparatorGetsDefault", L"C:\\a\0\0"s, {{L"C:\\a", kDefault}}},
        DecodeCase{"trailingSeparatorEmptyCommand", L"C:\\a\x1F\0\0"s, {{L"C:\\a", L""}}},
        DecodeCase{"emptyStringEndsTheRegister", L"C:\\a\x1Fx\0\0D:\\b\x1Fy\0\0"s, {{L"C:\\a", L"x"}}},
        DecodeCase{"emptyPathKept", L"\x1Fx\0\0"s, {{L"", L"x"}}},
        DecodeCase{"duplicatesKept", L"C:\\a\x1Fx\0C:\\a\x1Fx\0\0"s, {{L"C:\\a", L"x"}, {L"C:\\a", L"x"}}},
        DecodeCase{"onlyTerminator", L"\0"s, {}},
        DecodeCase{"nothing", L""s, {}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(EncodeRegister, WritesPathSeparatorCommandAndTerminators) {
    const std::vector<ProjectEntry> projects = {{L"C:\\a", L"claude"}, {L"D:\\b", L"x\x1Fy"}};
    EXPECT_EQ(EncodeProjectRegister(projects), L"C:\\a\x1F" L"claude\0D:\\b\x1Fx\x1Fy\0\0"s);
    // An empty list still writes one terminator, the empty string that ends the register.
    EXPECT_EQ(EncodeProjectRegister({}), L"\0"s);
}

TEST(EncodeRegister, RoundTripsEveryFieldButASeparatorInThePath) {
    // The empty command survives because the encoder always writes the separator. An entry with no
    // separator would decode with kDefault instead.
    const std::vector<ProjectEntry> projects = {
        {L"C:\\Users\\pilot\\proj \x00E9\x4E2D", L"claude --x \"quoted\""},
        {L"C:\\a", L""},
        {L"C:\\a", L"a\x1F" L"b"},
    };
    const std::wstring units = EncodeProjectRegister(projects);
    const auto loaded = DecodeProjectRegister(units.data(), units.size());
    ASSERT_EQ(loaded.size(), projects.size());
    for (size_t i = 0; i < projects.size(); ++i) {
        EXPECT_EQ(loaded[i].path, projects[i].path);
        EXPECT_EQ(loaded[i].command, projects[i].command);
    }
    // A separator in the path moves the rest into the command.
    const std::wstring split = EncodeProjectRegister({{L"C:\\a\x1F" L"b", L"cmd"}});
    const auto reloaded = DecodeProjectRegister(split.data(), split.size());
    ASSERT_EQ(reloaded.size(), 1u);
    EXPECT_EQ(reloaded[0].path, L"C:\\a");
    EXPECT_EQ(reloaded[0].command, L"b\x1F" L"cmd");
}

// Trailing separators of either kind are skipped before the last component is taken. A bare drive
// root gives the drive, and a path of separators only gives nothing.
TEST(FolderDisplayName, NamesTheLastFolder) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\work\\proj\\", L"proj"},
        {L"D:/work/proj//", L"proj"},
        {L"C:\\work\\proj", L"proj"},
        {L"C:\\", L"C:"},
        {L"\\\\server\\share", L"share"},
        {L"\\\\server\\share\\", L"share"},
        {L"", L""},
        {L"\\\\", L""},
        {L"proj", L"proj"},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderDisplayName(c.path), c.name) << c.path;
}

// FindSameProject returns the index of the entry with the same path and command, or -1. Only A to
// Z fold in the path, so accented capitals still differ, and a trailing backslash makes a
// different path.
TEST(FindSameProject, IgnoresOnlyAsciiCaseOfThePath) {
    const std::vector<ProjectEntry> projects = {{L"C:\\Work\\Proj", L"claude"}, {L"C:\\\x00C9t\x00E9", L"x"}};
    EXPECT_EQ(FindSameProject(projects, L"c:\\work\\PROJ", L"claude"), 0);
    EXPECT_EQ(FindSameProject(projects, L"c:\\work\\proj", L"Claude"), -1);   // command is exact
    EXPECT_EQ(FindSameProject(projects, L"c:\\work\\proj", L"claude "), -1);  // no trimming
    EXPECT_EQ(FindSameProject(projects, L"C:\\\x00C9t\x00E9", L"x"), 1);
    EXPECT_EQ(FindSameProject(projects, L"C:\\\x00E9t\x00E9", L"x"), -1);  // only A-Z fold
    EXPECT_EQ(FindSameProject(projects, L"C:\\Work\\Proj\\", L"claude"), -1);
}

TEST(StatusTexts, AreExact) {
    // The added line names the folder, as FolderDisplayName gives it, and not the full path. The
    // other lines copy the path and the command as given, blanks included.
    EXPECT_EQ(AddedStatusText(L"C:\\work\\proj\\", L"codex"), L"Added: proj  \x203A  codex");
    EXPECT_EQ(AlreadyRegisteredStatusText(L"c:\\Work"), L"Already in the register: c:\\Work");
    EXPECT_EQ(RemovedStatusText(2), L"Removed 2 project(s).");
    EXPECT_EQ(CommandSetStatusText(3, L"  "), L"Command set on 3 project(s):   ");
}

}  // namespace
