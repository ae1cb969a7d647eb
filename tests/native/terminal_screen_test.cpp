// The VT parser and screen model: byte streams against the cells, cursor,
// attributes, saved position and scrollback they must leave; chunking never
// changes the result; runaway sequences are bounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "terminal/terminal_screen.h"
#include "terminal_test_support.h"

namespace {

// One cell as text: ASCII as itself, anything else as <XXXX>.
std::string CellText(char16_t ch)
{
    // Printable ASCII shows as itself so that expected texts stay readable. Every other unit, DEL
    // and surrogate halves included, shows as its hex value.
    if (ch >= 0x20 && ch < 0x7F) return std::string(1, char(ch));
    char text[8];
    std::snprintf(text, sizeof text, "<%04X>", unsigned(ch));
    return text;
}

// Trailing spaces are dropped, so blank cells at the end of a row leave no trace, while blanks
// before text remain.
std::string LineText(const TerminalCell* cells, int count)
{
    std::string text;
    for (int c = 0; c < count; ++c) text += CellText(cells[c].ch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The grid as its rows joined by '|', trailing blanks and blank rows left off.
std::string ScreenText(const TerminalScreen& screen)
{
    // Rows are stored back to back, cols cells each. The size_t products keep the offset from
    // overflowing int.
    std::vector<std::string> rows;
    for (int r = 0; r < screen.rows; ++r)
        rows.push_back(LineText(screen.cells.data() + size_t(r) * size_t(screen.cols), screen.cols));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) text += (i ? "|" : "") + rows[i];
    return text;
}

// Each scrollback line is read at its own length, since a line keeps the width the grid had when
// it scrolled off.
std::string ScrollbackText(const TerminalScreen& screen)
{
    std::string text;
    for (size_t i = 0; i < screen.scrollback.size(); ++i)
        text += (i ? "|" : "") + LineText(screen.scrollback[i].data(), int(screen.scrollback[i].size()));
    return text;
}

// Row-major lookup with a 0-based col and row. Both must lie inside the grid, as nothing is
// checked here.
const TerminalCell& At(const TerminalScreen& screen, int col, int row)
{
    return screen.cells[size_t(row) * size_t(screen.cols) + size_t(col)];
}

std::string Repeat(const std::string& part, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i) text += part;
    return text;
}

// Everything the parser can change, for exact comparisons.
void ExpectSameScreen(const TerminalScreen& a, const TerminalScreen& b, const std::string& label)
{
    // The sizes are asserted first, since cells of grids with different shapes cannot be compared
    // usefully. The pending bytes are part of the state, so a split that left a sequence half
    // parsed would show up as a difference.
    ASSERT_EQ(a.cols, b.cols) << label;
    ASSERT_EQ(a.rows, b.rows) << label;
    EXPECT_TRUE(a.cells == b.cells) << label << "\n" << ScreenText(a) << "\n" << ScreenText(b);
    EXPECT_EQ(a.cursorCol, b.cursorCol) << label;
    EXPECT_EQ(a.cursorRow, b.cursorRow) << label;
    EXPECT_EQ(a.savedCol, b.savedCol) << label;
    EXPECT_EQ(a.savedRow, b.savedRow) << label;
    EXPECT_EQ(a.fg, b.fg) << label;
    EXPECT_EQ(a.bg, b.bg) << label;
    EXPECT_EQ(a.fgDefault, b.fgDefault) << label;
    EXPECT_EQ(a.bgDefault, b.bgDefault) << label;
    EXPECT_EQ(a.bold, b.bold) << label;
    EXPECT_EQ(a.pending, b.pending) << label;
    EXPECT_TRUE(a.scrollback == b.scrollback) << label;
}

// One stream fed to a fresh screen of cols by rows, with the text, cursor and scrollback it must
// leave. Cursor values are 0-based, while the CSI parameters in the inputs are 1-based.
struct TextCase {
    const char* name;
    int cols;
    int rows;
    std::string input;
    std::string screen;      // ScreenText afterwards
    int cursorCol;
    int cursorRow;
    std::string scrollback;  // ScrollbackText afterwards
};

// Exactly fills a 10-column row, so the cursor ends on column 10, one past the last; the cases
// call this a pending wrap.
const std::string kTenCols = "0123456789";

// A cursorCol equal to cols means a pending wrap: the next printable character first moves to the
// next row. Ten characters followed by X put X at column 0 of row 1, with the cursor at 1. LF
// alone keeps the column, so from the pending position the next X wraps once more and lands two
// rows down. Parameters of up to twenty digits must clamp to the grid rather than overflow.
const TextCase kTextCases[] = {
    {"plain text", 10, 3, "abc", "abc", 3, 0, ""},
    {"last column leaves a pending wrap", 10, 3, kTenCols, kTenCols, 10, 0, ""},
    {"next character wraps", 10, 3, kTenCols + "X", kTenCols + "|X", 1, 1, ""},
    {"wrap on the bottom row scrolls", 10, 2, "a\r\n" + kTenCols + "X", kTenCols + "|X", 1, 1, "a"},
    {"CR LF in pending wrap goes to the next row", 10, 3, kTenCols + "\r\nX", kTenCols + "|X", 1, 1, ""},
    {"LF alone in pending wrap puts the next character two rows down", 10, 3, kTenCols + "\nX",
     kTenCols + "||X", 1, 2, ""},
    {"BS in pending wrap goes to the last column", 10, 3, kTenCols + "\bX", "012345678X", 10, 0, ""},
    {"BS at column 0 stays", 10, 3, "\bX", "X", 1, 0, ""},
    {"TAB from 0 to 8", 80, 2, "\tX", "        X", 9, 0, ""},
    {"TAB from 7 to 8", 80, 2, "1234567\tX", "1234567 X", 9, 0, ""},
    {"TAB from 75 to 79", 80, 2, "\x1b[76G\t", "", 79, 0, ""},
    {"TAB at 79 stays", 80, 2, "\x1b[80G\t", "", 79, 0, ""},
    {"LF keeps the column", 10, 3, "ab\ncd", "ab|  cd", 4, 1, ""},
    {"LF on the bottom row scrolls into the scrollback", 10, 3, "a\r\nb\r\nc\r\nd", "b|c|d", 1, 2, "a"},
    {"BEL and other C0 bytes are dropped", 10, 3, "a\x07\x01\x0e\x7f" "b", "a<007F>b", 3, 0, ""},
    {"CUP homes with no parameters", 10, 3, "abc\x1b[HX", "Xbc", 1, 0, ""},
    {"CUP is 1-based", 80, 25, "\x1b[10;20H", "", 19, 9, ""},
    {"CUP clamps to the bottom-right cell", 10, 3, "\x1b[999;999HX", "||         X", 10, 2, ""},
    {"CUP with 0 reads as 1", 10, 3, "\x1b[0;0HX", "X", 1, 0, ""},
    {"f is CUP", 10, 3, "\x1b[2;3fX", "|  X", 3, 1, ""},
    {"empty first field of CUP", 10, 3, "\x1b[;5HX", "    X", 5, 0, ""},
    {"empty second field of CUP", 10, 3, "\x1b[2;HX", "|X", 1, 1, ""},
    {"CUU stops at row 0", 10, 3, "\x1b[3;1H\x1b[5A", "", 0, 0, ""},
    {"CUD stops at the bottom", 10, 3, "\x1b[9B", "", 0, 2, ""},
    {"CUF stops at the last column", 10, 3, "\x1b[99C", "", 9, 0, ""},
    {"CUF from pending wrap goes to the last column", 10, 3, kTenCols + "\x1b[C", kTenCols, 9, 0, ""},
    {"CUB stops at column 0", 10, 3, "abc\x1b[9D", "abc", 0, 0, ""},
    {"CUB 0 moves one", 10, 3, "abc\x1b[0D", "abc", 2, 0, ""},
    {"CHA", 10, 3, "\x1b[4GX", "   X", 4, 0, ""},
    {"VPA", 10, 3, "\x1b[2dX", "|X", 1, 1, ""},
    {"huge CUD cannot overflow", 10, 3, "\x1b[2147483647B", "", 0, 2, ""},
    {"huge CUF cannot overflow", 10, 3, "\x1b[99999999999999999999CX", "         X", 10, 0, ""},
    {"huge CUP", 10, 3, "\x1b[4294967297;4294967297H", "", 9, 2, ""},
    {"huge CUU", 10, 3, "\x1b[3;1H\x1b[2147483648A", "", 0, 0, ""},
    {"huge CHA", 10, 3, "\x1b[2147483647G", "", 9, 0, ""},
    {"ED 0 from the cursor to the end", 4, 3, "aaaabbbbcccc\x1b[2;3H\x1b[J", "aaaa|bb", 2, 1, ""},
    {"ED 1 from the start to the cursor", 4, 3, "aaaabbbbcccc\x1b[2;3H\x1b[1J", "|   b|cccc", 2, 1, ""},
    {"ED with another value acts as 1", 4, 3, "aaaabbbbcccc\x1b[2;3H\x1b[7J", "|   b|cccc", 2, 1, ""},
    {"ED 2 clears and homes, keeping the scrollback", 4, 2, "aaaabbbbcccc\x1b[2J", "", 0, 0, "aaaa"},
    {"ED 3 clears and homes, keeping the scrollback", 4, 2, "aaaabbbbcccc\x1b[3J", "", 0, 0, "aaaa"},
    {"ED 0 in pending wrap leaves the row", 4, 2, "aaaa\x1b[J", "aaaa", 4, 0, ""},
    {"EL 0", 6, 2, "abcdef\x1b[3G\x1b[K", "ab", 2, 0, ""},
    {"EL 1", 6, 2, "abcdef\x1b[3G\x1b[1K", "   def", 2, 0, ""},
    {"EL 2", 6, 2, "abcdef\x1b[3G\x1b[2K", "", 2, 0, ""},
    {"EL 1 in pending wrap erases the whole row", 6, 2, "abcdef\x1b[1K", "", 6, 0, ""},
    {"EL 0 in pending wrap erases nothing", 6, 2, "abcdef\x1b[K", "abcdef", 6, 0, ""},
    {"OSC ended by BEL leaves no trace", 10, 3, "a\x1b]0;title\x07" "b", "ab", 2, 0, ""},
    {"OSC ended by ST leaves no trace", 10, 3, "a\x1b]0;title\x1b\\b", "ab", 2, 0, ""},
    {"ESC inside an OSC is part of it", 10, 3, "a\x1b]0;x\x1bq\x07" "b", "ab", 2, 0, ""},
    {"ESC ( 0 switches no character set", 10, 3, "\x1b(0q\x1b)Bx", "qx", 2, 0, ""},
    {"ESC 7 and ESC 8 are consumed only", 10, 3, "ab\x1b" "7cd\x1b" "8e", "abcde", 5, 0, ""},
    {"h and l have no effect", 10, 3, "\x1b[?25l\x1b[4h\x1b[20lab", "ab", 2, 0, ""},
    {"private marker: no movement", 10, 3, "\x1b[?5Bx", "x", 1, 0, ""},
    {"intermediate byte: no movement", 10, 3, "\x1b[2 Ax\x1b[!p", "x", 1, 0, ""},
    {"ESC inside a CSI abandons it", 10, 3, "\x1b[3\x1b[2Cx", "  x", 3, 0, ""},
    {"C0 control inside a CSI acts", 10, 3, "abc\x1b[2\rCx", "abx", 3, 0, ""},
    {"CAN cancels a CSI", 10, 3, "\x1b[5\x18x", "x", 1, 0, ""},
    {"colon parameters outside SGR: no effect", 10, 3, "\x1b[2:3Hx", "x", 1, 0, ""},
    {"DEL inside a CSI is ignored", 10, 3, "\x1b[2\x7f" "Cx", "  x", 3, 0, ""},
    {"byte 0x7F takes a cell", 10, 3, "\x7f", "<007F>", 1, 0, ""},
    {"2-byte UTF-8", 10, 3, "\xc3\xa9", "<00E9>", 1, 0, ""},
    {"3-byte UTF-8", 10, 3, "\xe4\xb8\xad!", "<4E2D>!", 2, 0, ""},
    {"4-byte UTF-8 takes one cell with its first unit", 10, 3, "\xf0\x9f\x98\x80!", "<D83D>!", 2, 0, ""},
    {"stray continuation byte takes the next byte", 10, 3, "\x80" "AB", "<FFFD>B", 2, 0, ""},
    {"invalid group of three units writes nothing", 10, 3, "\xe9" "ABc", "c", 1, 0, ""},
    {"overlong form", 10, 3, "\xc0\xaf!", "<FFFD>!", 2, 0, ""},
    {"stray lead keeps CR LF", 10, 3, "\xe9\r\nX", "<FFFD>|X", 1, 1, ""},
    {"cut group is converted as it stands", 10, 3, "\xe4\xb8\nX", "<FFFD>| X", 2, 1, ""},
    {"stray lead keeps an ESC sequence", 10, 3, "\xf0\x1b[3Cx", "<FFFD>   x", 5, 0, ""},
    {"save and restore", 10, 3, "\x1b[2;3H\x1b[s\x1b[H\x1b[ux", "|  x", 3, 1, ""},
    {"restore before any save goes home", 10, 3, "abc\x1b[ux", "xbc", 1, 0, ""},
    {"save in pending wrap restores it", 4, 3, "abcd\x1b[s\r\n\x1b[ux", "abcd|x", 1, 1, ""},
};

TEST(TerminalFeed, TextCursorAndScrollback)
{
    // A fresh screen per case keeps the cases independent. Every input is complete, so nothing may
    // remain pending afterwards.
    for (const TextCase& c : kTextCases) {
        TerminalScreen screen = MakeScreen(c.cols, c.rows);
        Feed(screen, c.input);
        EXPECT_EQ(ScreenText(screen), c.screen) << c.name;
        EXPECT_EQ(screen.cursorCol, c.cursorCol) << c.name;
        EXPECT_EQ(screen.cursorRow, c.cursorRow) << c.name;
        EXPECT_EQ(ScrollbackText(screen), c.scrollback) << c.name;
        EXPECT_TRUE(screen.pending.empty()) << c.name;
    }
}

// A colour is compared only when its default flag is false, so the colour column of a default case
// is ignored.
struct AttributeCase {
    const char* input;  // followed by one character, whose cell is checked
    bool fgDefault;
    uint32_t fg;
    bool bgDefault;
    uint32_t bg;
    bool bold;
};

// ThemeRgb is usable in a constant expression, so expected colours are fixed at compile time. SGR
// 31 must give this value.
constexpr uint32_t kRed = ThemeRgb(197, 15, 31);

// 38;2;300;0;0 keeps the low eight bits of 300, giving 44 (300 minus 256). An empty field, as in
// 1;;31, acts as a reset before 31 applies, so bold is gone. A trailing empty field after 31
// resets as well; fg still holds kRed, but it goes unchecked because fgDefault is true. Colon
// subparameters are read after 38 and 48 and skipped after 4. A private marker cancels the whole
// sequence. An oversized first number does not stop the 31 after it.
const AttributeCase kAttributeCases[] = {
    {"", true, 0, true, 0, false},
    {"\x1b[31m", false, kRed, true, 0, false},
    {"\x1b[31m\x1b[m", true, kRed, true, 0, false},
    {"\x1b[31;42m\x1b[0m", true, kRed, true, ThemeRgb(19, 161, 14), false},
    {"\x1b[38;5;196m", false, ThemeRgb(255, 0, 0), true, 0, false},
    {"\x1b[38;5;232m", false, ThemeRgb(8, 8, 8), true, 0, false},
    {"\x1b[38;5;255m", false, ThemeRgb(238, 238, 238), true, 0, false},
    {"\x1b[38;5;9m", false, ThemeRgb(231, 72, 86), true, 0, false},
    {"\x1b[38;5;16m", false, ThemeRgb(0, 0, 0), true, 0, false},
    {"\x1b[38;5;110m", false, ThemeRgb(135, 175, 215), true, 0, false},
    {"\x1b[48;2;1;2;3m", true, 0, false, ThemeRgb(1, 2, 3), false},
    {"\x1b[38;2;300;0;0m", false, ThemeRgb(44, 0, 0), true, 0, false},
    {"\x1b[38;7;31m", false, kRed, true, 0, false},
    {"\x1b[38;5m", true, 0, true, 0, false},
    {"\x1b[38;2;1;2m", true, 0, true, 0, true},  // too few: 2, 1 (bold) and 2 read alone
    {"\x1b[1m", true, 0, true, 0, true},
    {"\x1b[1;22m", true, 0, true, 0, false},
    {"\x1b[1;31;44m\x1b[39;49m", true, kRed, true, ThemeRgb(0, 55, 218), true},
    {"\x1b[97;100m", false, ThemeRgb(242, 242, 242), false, ThemeRgb(118, 118, 118), false},
    {"\x1b[90;107m", false, ThemeRgb(118, 118, 118), false, ThemeRgb(242, 242, 242), false},
    {"\x1b[4;5;7;3;9m", true, 0, true, 0, false},
    {"\x1b[1;;31m", false, kRed, true, 0, false},
    {"\x1b[31;m", true, kRed, true, 0, false},
    {"\x1b[38:2::1:2:3m", false, ThemeRgb(1, 2, 3), true, 0, false},
    {"\x1b[38:2:1:2:3m", false, ThemeRgb(1, 2, 3), true, 0, false},
    {"\x1b[48:5:196m", true, 0, false, ThemeRgb(255, 0, 0), false},
    {"\x1b[4:3;31m", false, kRed, true, 0, false},
    {"\x1b[>4;1m", true, 0, true, 0, false},
    {"\x1b[99999999999;31m", false, kRed, true, 0, false},
};

TEST(TerminalFeed, GraphicRendition)
{
    for (const AttributeCase& c : kAttributeCases) {
        TerminalScreen screen = MakeScreen(10, 3);
        Feed(screen, std::string(c.input) + "x");
        // The x fed after the input lands in the top-left cell.
        const TerminalCell& cell = At(screen, 0, 0);
        EXPECT_EQ(cell.ch, u'x') << c.input;
        EXPECT_EQ(cell.fgDefault, c.fgDefault) << c.input;
        if (!c.fgDefault) EXPECT_EQ(cell.fg, c.fg) << c.input;
        EXPECT_EQ(cell.bgDefault, c.bgDefault) << c.input;
        if (!c.bgDefault) EXPECT_EQ(cell.bg, c.bg) << c.input;
        EXPECT_EQ(cell.bold, c.bold) << c.input;
        // The current attributes are what the cell got.
        EXPECT_EQ(screen.fgDefault, c.fgDefault) << c.input;
        EXPECT_EQ(screen.bold, c.bold) << c.input;
    }
}

TEST(TerminalFeed, ErasedCellsAreBlankNotCurrentColours)
{
    // Erased cells must equal a default TerminalCell even while a red background and bold are
    // active. bgDefault staying false shows that erasing did not reset the current attributes.
    TerminalScreen screen = MakeScreen(4, 2);
    Feed(screen, "\x1b[41;1mabcd\x1b[1G\x1b[K");
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(At(screen, c, 0) == TerminalCell{}) << c;
    Feed(screen, "\r\n\r\n");  // the row scrolled in is blank as well
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(At(screen, c, 1) == TerminalCell{}) << c;
    EXPECT_FALSE(screen.bgDefault);
}

TEST(TerminalFeed, ScrollbackKeepsTheNewest6000LinesAtTheirWidth)
{
    TerminalScreen screen = MakeScreen(8, 2);
    // After number i, row 0 shows i and the scrollback holds 0 to i minus 1. With i up to 6001
    // that is 6001 pushed lines, so the oldest one, 0, falls out of the 6000 kept and the screen
    // shows 6001.
    for (int i = 0; i < 6001 + 1; ++i) Feed(screen, std::to_string(i) + "\r\n");
    ASSERT_EQ(screen.scrollback.size(), 6000u);
    EXPECT_EQ(LineText(screen.scrollback.front().data(), 8), "1");  // line 0 dropped
    EXPECT_EQ(LineText(screen.scrollback.back().data(), 8), "6000");
    EXPECT_EQ(ScreenText(screen), "6001");

    // After widening, the two further scrolls push 12-cell rows: the one holding 6001 and a blank
    // one. The last two lines are therefore 12 wide, index 5997 is still an 8-cell line from
    // before, and the count stays capped.
    ASSERT_TRUE(TerminalResizeGrid(screen, 12, 2));
    Feed(screen, "\r\n\r\n");
    EXPECT_EQ(screen.scrollback.back().size(), 12u);
    EXPECT_EQ(screen.scrollback[5997].size(), 8u);
    EXPECT_EQ(screen.scrollback.size(), 6000u);
}

TEST(TerminalFeed, ClearingKeepsScrollbackSavedPositionAttributesAndCarryOver)
{
    TerminalScreen screen = MakeScreen(10, 2);
    // On two rows the second CR LF scrolls "one" into the scrollback. The cursor is then saved at
    // row 2, column 4, which is (3, 1) 0-based; green is set, and a bare ESC [ is left pending.
    Feed(screen, "one\r\ntwo\r\nthree\x1b[2;4H\x1b[s\x1b[32m\x1b[");
    TerminalClearScreen(screen);
    EXPECT_EQ(ScreenText(screen), "");
    EXPECT_EQ(screen.cursorCol, 0);
    EXPECT_EQ(screen.cursorRow, 0);
    EXPECT_EQ(ScrollbackText(screen), "one");
    EXPECT_EQ(screen.savedCol, 3);
    EXPECT_EQ(screen.savedRow, 1);
    EXPECT_FALSE(screen.fgDefault);
    EXPECT_EQ(screen.pending, "\x1b[");
    Feed(screen, "Cx");  // the carried-over sequence completes after the clear
    EXPECT_EQ(ScreenText(screen), " x");
}

// Each case saves the cursor, resizes and restores it. A saved spot outside a smaller grid is
// clamped to its last row and column, while a larger grid keeps it unchanged. In the third case
// the space written at column 80 leaves a pending wrap at 80, which restores to column 39 after
// shrinking to 40 columns.
TEST(TerminalFeed, RestoreAfterShrinkLandsInTheGrid)
{
    struct {
        const char* setup;
        int cols, rows;  // size after the resize
        int col, row;    // cursor after CSI u
    } cases[] = {
        {"\x1b[20;70H\x1b[s", 40, 10, 39, 9},
        {"\x1b[5;7H\x1b[s", 40, 10, 6, 4},
        {"\x1b[80G \x1b[s", 40, 10, 39, 0},  // a saved pending wrap past the new width
        {"\x1b[20;70H\x1b[s", 100, 30, 69, 19},
    };
    for (const auto& c : cases) {
        TerminalScreen screen = MakeScreen(80, 25);
        Feed(screen, c.setup);
        TerminalResizeGrid(screen, c.cols, c.rows);
        Feed(screen, "\x1b[u");
        EXPECT_EQ(screen.cursorCol, c.col) << c.setup;
        EXPECT_EQ(screen.cursorRow, c.row) << c.setup;
        Feed(screen, "x");  // and writing there stays inside the grid
        // Writing at the restored spot may leave a pending wrap, so cols itself is allowed.
        EXPECT_LE(screen.cursorCol, screen.cols);
    }
}

TEST(TerminalResizeGrid, KeepsTopLeftBlockAndClampsCursor)
{
    // TerminalResizeGrid returns whether the grid changed. The cursor ends in a pending wrap at
    // column 6, row 2. Shrinking to 4 by 2 keeps the top-left block and clamps the cursor to the
    // last cell, (3, 1).
    TerminalScreen screen = MakeScreen(6, 3);
    Feed(screen, "abcdef\r\nghijkl\r\nmnopqr");
    EXPECT_FALSE(TerminalResizeGrid(screen, 6, 3));  // same size: nothing
    ASSERT_TRUE(TerminalResizeGrid(screen, 4, 2));
    EXPECT_EQ(ScreenText(screen), "abcd|ghij");
    EXPECT_EQ(screen.cells.size(), 8u);
    EXPECT_EQ(screen.cursorCol, 3);
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(ScrollbackText(screen), "");  // cut rows do not go into the history
    // Growing adds blank cells at the right and the bottom, and the old block stays in the
    // top-left corner.
    ASSERT_TRUE(TerminalResizeGrid(screen, 8, 4));
    EXPECT_EQ(ScreenText(screen), "abcd|ghij");
    EXPECT_EQ(screen.cells.size(), 32u);
    EXPECT_TRUE(At(screen, 7, 3) == TerminalCell{});

    TerminalScreen wrapped = MakeScreen(4, 2);
    Feed(wrapped, "abcd");
    ASSERT_EQ(wrapped.cursorCol, 4);
    TerminalResizeGrid(wrapped, 6, 2);  // a pending wrap ends at the last old column
    EXPECT_EQ(wrapped.cursorCol, 4);
    // Narrowing to 3 columns clamps the cursor to column 2, the last one.
    TerminalResizeGrid(wrapped, 3, 2);
    EXPECT_EQ(wrapped.cursorCol, 2);

    TerminalScreen empty;  // a record whose grid was never made
    // A default screen holds no cells; resizing it builds the full 80 by 25 grid of 2000 cells and
    // counts as a change.
    EXPECT_TRUE(TerminalResizeGrid(empty, 80, 25));
    EXPECT_EQ(empty.cells.size(), 2000u);
}

TEST(TerminalFeed, RunawayOscNeitherFreezesNorGrows)
{
    // Without a terminator the OSC bytes must not pile up: pending stays within TERM_OSC_LIMIT
    // plus the two bytes of ESC ]. The line fed after the flood must still be written, on the
    // bottom row.
    TerminalScreen screen = MakeScreen(20, 3);
    Feed(screen, "\x1b]0;");
    std::string junk(4096, 'x');
    for (int i = 0; i < 256; ++i) {  // 1 MiB without a terminator
        Feed(screen, junk);
        ASSERT_LE(screen.pending.size(), TERM_OSC_LIMIT + 2);
    }
    Feed(screen, "\r\nDONE");
    EXPECT_TRUE(screen.pending.empty());
    EXPECT_EQ(LineText(screen.cells.data() + 2 * 20, 20), "DONE");
}

TEST(TerminalFeed, RunawayCsiNeitherFreezesNorGrows)
{
    // A million digits after ESC [ likewise keep pending within TERM_CSI_LIMIT plus two. The clear
    // and the SGR that follow must act normally afterwards.
    TerminalScreen screen = MakeScreen(20, 3);
    Feed(screen, "\x1b[");
    std::string digits(1000, '1');
    for (int i = 0; i < 1000; ++i) {
        Feed(screen, digits);
        ASSERT_LE(screen.pending.size(), TERM_CSI_LIMIT + 2);
    }
    Feed(screen, "\x1b[2J\x1b[31mDONE");
    EXPECT_EQ(ScreenText(screen), "DONE");
    EXPECT_FALSE(At(screen, 0, 0).fgDefault);
}

TEST(TerminalFeed, SequencesAtTheirLimitStillApply)
{
    // Just within the limit the sequence is whole; one byte more and it is given up.
    TerminalScreen within = MakeScreen(10, 3);
    // Counting the 3, TERM_CSI_LIMIT bytes stand between ESC [ and the final C. The parameter
    // reads as 3 despite its leading zeros.
    Feed(within, "\x1b[" + std::string(TERM_CSI_LIMIT - 1, '0') + "3Cx");
    EXPECT_EQ(ScreenText(within), "   x");

    TerminalScreen beyond = MakeScreen(10, 3);
    // With one more zero the sequence is given up, and the 3, C and x that follow print as text.
    Feed(beyond, "\x1b[" + std::string(TERM_CSI_LIMIT, '0') + "3Cx");
    EXPECT_EQ(ScreenText(beyond), "3Cx");

    TerminalScreen osc = MakeScreen(10, 3);
    // An OSC body of TERM_OSC_LIMIT minus one bytes still ends cleanly, with BEL here and with ESC
    // and backslash below.
    Feed(osc, "\x1b]" + std::string(TERM_OSC_LIMIT - 1, 'a') + "\x07x");
    EXPECT_EQ(ScreenText(osc), "x");

    TerminalScreen oscEsc = MakeScreen(10, 3);
    Feed(oscEsc, "\x1b]" + std::string(TERM_OSC_LIMIT - 1, 'a') + "\x1b\\x");
    EXPECT_EQ(ScreenText(oscEsc), "x");

    TerminalScreen oscBeyond = MakeScreen(10, 3);
    // TERM_OSC_LIMIT bytes give the OSC up, so b prints, and the BEL after it is then just a
    // dropped control byte.
    Feed(oscBeyond, "\x1b]" + std::string(TERM_OSC_LIMIT, 'a') + "b\x07x");
    EXPECT_EQ(ScreenText(oscBeyond), "bx");
}

TEST(TerminalFeed, IncompleteTailWaitsInPending)
{
    struct {
        const char* first;
        const char* pending;
    } cases[] = {
        {"a\x1b", "\x1b"},
        {"a\x1b[12;", "\x1b[12;"},
        {"a\x1b]0;tit", "\x1b]0;tit"},
        {"a\x1b]0;t\x1b", "\x1b]0;t\x1b"},
        {"a\x1b(", "\x1b("},
        {"a\xe4\xb8", "\xe4\xb8"},
        {"a\xf0", "\xf0"},
    };
    // Each tail stops inside an escape sequence or a UTF-8 group. The tail is held in pending
    // exactly, with nothing drawn for it, so that a later Feed can finish it.
    for (const auto& c : cases) {
        TerminalScreen screen = MakeScreen(10, 3);
        Feed(screen, c.first);
        EXPECT_EQ(screen.pending, c.pending) << c.first;
        EXPECT_EQ(ScreenText(screen), "a") << c.first;
    }
}

// Streams that touch every rule, for the chunking property.
std::vector<std::string> SampleStreams()
{
    // The first stream joins every table input, so all rules also occur next to each other. The
    // fixed mt19937 seeds make the random streams the same on every run, because the standard
    // fixes that engine's output sequence.
    std::vector<std::string> streams;
    std::string all;
    for (const TextCase& c : kTextCases) all += c.input;
    for (const AttributeCase& c : kAttributeCases) all += std::string(c.input) + "x";
    streams.push_back(all);
    streams.push_back("\x1b[31mred\x1b[0m\r\n\xe4\xb8\xad\xf0\x9f\x98\x80\x1b]0;t\x1b\\\x1b(0\x1b[2J");
    streams.push_back(Repeat("line \xc3\xa9\r\n\x1b[1;32mok\x1b[m\t|\n", 40));
    // Random bytes drawn mostly from the interesting ones.
    std::mt19937 random(12345);
    // The alphabet mixes sequence introducers, digits, final bytes, C0 controls and stray or lead
    // UTF-8 bytes, so random picks often form and break sequences.
    const std::string alphabet = std::string("\x1b[];?:0123456789mHJKABCDsu\r\n\b\t\x07\x18 aZ\x7f\\(") +
                                 "\x80\xbf\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\xff";
    for (int s = 0; s < 30; ++s) {
        std::string stream;
        size_t length = 50 + random() % 400;
        for (size_t i = 0; i < length; ++i) stream += alphabet[random() % alphabet.size()];
        streams.push_back(stream);
    }
    return streams;
}

TEST(TerminalFeed, EverySplitPointGivesTheScreenOfTheWholeStream)
{
    // Feeding the two halves of every split must reproduce the whole-stream screen exactly,
    // pending bytes included. The first failure ends the test so that one fault does not flood the
    // log.
    for (const std::string& stream : SampleStreams()) {
        TerminalScreen whole = MakeScreen(12, 4);
        Feed(whole, stream);
        for (size_t split = 0; split <= stream.size(); ++split) {
            TerminalScreen parts = MakeScreen(12, 4);
            Feed(parts, stream.substr(0, split));
            Feed(parts, stream.substr(split));
            ExpectSameScreen(whole, parts, "split at " + std::to_string(split));
            if (HasFailure()) return;
        }
    }
}

TEST(TerminalFeed, RandomChunkingGivesTheScreenOfTheWholeStream)
{
    // Random chunk sizes are used, plus streams built around the CSI and OSC limits, where a split
    // could change the point at which a sequence is given up.
    std::vector<std::string> streams = SampleStreams();
    // Long sequences around the give-up limits, where chunking must not matter either.
    streams.push_back("a\x1b]" + std::string(TERM_OSC_LIMIT - 1, 'o') + "\x1b\\b");
    streams.push_back("a\x1b]" + std::string(TERM_OSC_LIMIT - 1, 'o') + "\x1bxyz\x07q");
    streams.push_back("a\x1b]" + std::string(TERM_OSC_LIMIT + 300, 'o') + "\x07q");
    streams.push_back("a\x1b[" + std::string(TERM_CSI_LIMIT, '1') + "\r\n;2Hq");
    streams.push_back("a\x1b[" + std::string(TERM_CSI_LIMIT - 1, '1') + "\nCq");
    std::mt19937 random(777);
    for (const std::string& stream : streams) {
        TerminalScreen whole = MakeScreen(12, 4);
        Feed(whole, stream);
        // Tiny chunks make a long sequence be rescanned often; keep those few.
        bool longStream = stream.size() > 10000;
        int trials = longStream ? 8 : 40;
        for (int trial = 0; trial < trials; ++trial) {
            TerminalScreen parts = MakeScreen(12, 4);
            size_t at = 0;
            while (at < stream.size()) {
                // Even trials use chunks of up to 5000 bytes. Odd trials use up to 8 bytes, or up
                // to 700 for streams over 10000 bytes.
                size_t maxChunk = trial % 2 ? (longStream ? 700 : 8) : 5000;
                size_t chunk = 1 + random() % maxChunk;
                Feed(parts, stream.substr(at, chunk));
                at += chunk;
            }
            ExpectSameScreen(whole, parts, "trial " + std::to_string(trial));
            if (HasFailure()) return;
        }
    }
}

TEST(ParseCsi, ReturnsLengthAndWaitsForTheFinalByte)
{
    TerminalScreen screen = MakeScreen(10, 3);
    const std::string complete = "\x1b[2;3Hrest";
    // ParseCsi takes the index of the byte after ESC and returns how many bytes it used from
    // there. For [2;3H it returns 5, after moving the cursor to row 2, column 3, which is (2, 1)
    // 0-based. It returns 0 while the final byte is missing, and 2 for an ESC inside the sequence,
    // stopping before that ESC.
    EXPECT_EQ(ParseCsi(screen, complete.data(), complete.size(), 1), 5u);
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorCol, 2);
    const std::string partial = "\x1b[2;3";
    EXPECT_EQ(ParseCsi(screen, partial.data(), partial.size(), 1), 0u);
    const std::string abandoned = "\x1b[2\x1b[A";
    EXPECT_EQ(ParseCsi(screen, abandoned.data(), abandoned.size(), 1), 2u);
}

TEST(PutCellAndScrollUp, WriteWithAttributesAndPushTheTopRow)
{
    // PutCell writes with the current attributes and leaves a pending wrap after the last column.
    // ScrollUp pushes row 0 into the scrollback, so the following PutCell wraps from row 0 to row
    // 1.
    TerminalScreen screen = MakeScreen(3, 2);
    screen.bold = true;
    PutCell(screen, u'a');
    PutCell(screen, u'b');
    PutCell(screen, u'c');
    EXPECT_EQ(screen.cursorCol, 3);
    EXPECT_TRUE(At(screen, 0, 0).bold);
    ScrollUp(screen);
    EXPECT_EQ(ScrollbackText(screen), "abc");
    EXPECT_EQ(ScreenText(screen), "");
    EXPECT_EQ(screen.cursorRow, 0);  // the cursor stays where it was
    PutCell(screen, u'd');           // pending wrap: next row
    EXPECT_EQ(ScreenText(screen), "|d");
}

TEST(TerminalFeed, ScreenWithBrokenFieldsIsRepairedNotOverrun)
{
    // A default screen with no cells gets its grid on the first Feed. Out-of-range cursor fields
    // are then clamped, row 1000 to the last row and column -5 to 0, before x is written, so the
    // column ends at 1.
    TerminalScreen screen;  // never cleared: no cells
    Feed(screen, "hello\r\n");
    EXPECT_EQ(screen.cells.size(), size_t(screen.rows) * size_t(screen.cols));
    screen.cursorRow = 1000;
    screen.cursorCol = -5;
    Feed(screen, "x");
    EXPECT_EQ(screen.cursorRow, screen.rows - 1);
    EXPECT_EQ(screen.cursorCol, 1);
}

}  // namespace
