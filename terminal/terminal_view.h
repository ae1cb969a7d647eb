// Arithmetic of the terminal window: which line each screen row shows, runs of
// equal attributes, the cursor bar and scroll thumb, the grid size for a client
// area, wheel scrolling and the bytes that keys and characters send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "terminal/terminal_screen.h"

// Pixel margins of the grid inside the client area.
constexpr int TERM_MARGIN_X = 4;
constexpr int TERM_MARGIN_Y = 2;
constexpr int TERM_MIN_COLS = 8;
constexpr int TERM_MIN_ROWS = 2;
constexpr int TERM_WHEEL_DELTA = 120;
constexpr int TERM_WHEEL_LINES = 3;

struct TerminalRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline bool operator==(const TerminalRect& a, const TerminalRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A stretch of a row whose cells share fg, bg, both default flags and bold.
struct TerminalRun {
    int col = 0;
    int length = 0;
};

// The cells screen row `row` shows at the current scrollOffset: a scrollback
// line or a grid row. Sets *length to its cell count (it may differ from cols for
// history lines); returns nullptr when the row shows nothing (all blank).
const TerminalCell* TerminalViewLine(const TerminalScreen& screen, int row, int* length);

// Fills `out` with exactly `cols` cells of screen row `row`: the viewed line,
// cut at cols or padded with blank cells.
void TerminalViewRow(const TerminalScreen& screen, int row, std::vector<TerminalCell>& out);

// Splits `count` cells into runs of equal attributes (characters do not matter).
void TerminalSplitRuns(const TerminalCell* cells, int count, std::vector<TerminalRun>& runs);

// The UTF-16 units that draw one cell's character into out[0..1]: one, or a
// surrogate pair beyond U+FFFF. A value that is no character draws as U+FFFD.
int TerminalCellUnits(char32_t ch, char16_t out[2]);

// Rectangle of `length` cells from (col, row) in client pixels.
TerminalRect TerminalCellsRect(int col, int row, int length, int cellWidth, int cellHeight);

// The 2-pixel cursor bar at the cursor (right of the last column when a wrap is pending).
TerminalRect TerminalCursorRect(const TerminalScreen& screen, int cellWidth, int cellHeight);

// The scroll thumb at the right edge of a client area W x H; false (no thumb)
// while the view is live.
bool TerminalThumbRect(const TerminalScreen& screen, int clientWidth, int clientHeight,
                       TerminalRect* thumb);

// Grid size that fits a client area; never below 8 x 2.
void TerminalGridSize(int clientWidth, int clientHeight, int cellWidth, int cellHeight,
                      int* cols, int* rows);

// Applies a wheel delta (positive = towards the history). Deltas below a notch
// are kept in *remainder until they add up to one; a change of direction drops
// the remainder. scrollOffset stays within 0 and the scrollback size.
// Returns true when scrollOffset changed.
bool TerminalWheel(TerminalScreen& screen, int delta, int* remainder);

// Bytes a navigation key sends (by virtual-key code), or nullptr for other keys.
const char* TerminalKeySequence(unsigned virtualKey);

// Bytes one WM_CHAR unit sends, into out[0..3]; returns their count (0: send
// nothing). A high surrogate is held in *heldHigh (0 = none) until its low half
// arrives; a lone half is dropped.
size_t TerminalCharBytes(char16_t unit, char16_t* heldHigh, char out[4]);
