// Screen model of the terminal: the cell grid, cursor, drawing attributes,
// carry-over of incomplete output and the scrollback, plus the VT parser that
// turns the shell's output bytes into that screen. Platform-neutral: the
// terminal window derives its session record from TerminalScreen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/palette.h"

// Colours are kept in the COLORREF layout 0x00BBGGRR (ThemeRgb).

constexpr uint32_t TERM_DEFAULT_FG = ThemeRgb(204, 204, 204);
constexpr uint32_t TERM_DEFAULT_BG = ThemeRgb(12, 12, 12);
constexpr int TERM_SCROLLBACK_LINES = 6000;

// An escape sequence that has not ended after this many bytes is given up, so a
// lost terminator can neither hold back later output nor grow memory.
constexpr size_t TERM_OSC_LIMIT = 64 * 1024;
constexpr size_t TERM_CSI_LIMIT = 4 * 1024;
// Numeric parameters are capped while parsing; no movement can overflow.
constexpr int TERM_CSI_PARAM_MAX = 65535;

extern const uint32_t g_terminalPalette[16];

struct TerminalCell {
    char16_t ch = u' ';
    uint32_t fg = 0;
    uint32_t bg = 0;
    bool fgDefault = true;
    bool bgDefault = true;
    bool bold = false;
};

inline bool operator==(const TerminalCell& a, const TerminalCell& b)
{
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.fgDefault == b.fgDefault &&
           a.bgDefault == b.bgDefault && a.bold == b.bold;
}

// The screen fields of the terminal's session record.
struct TerminalScreen {
    int cols = 80;
    int rows = 25;
    std::vector<TerminalCell> cells;  // rows x cols, row-major; empty until cleared
    int cursorCol = 0;                // 0..cols; cols is the pending-wrap state
    int cursorRow = 0;                // 0..rows-1
    int savedCol = 0;
    int savedRow = 0;
    uint32_t fg = 0;
    uint32_t bg = 0;
    bool fgDefault = true;
    bool bgDefault = true;
    bool bold = false;
    std::string pending;  // incomplete tail of the output, waiting for more bytes
    std::deque<std::vector<TerminalCell>> scrollback;  // oldest first
    int scrollOffset = 0;  // lines the view is scrolled back (0 = live screen)
};

// Parses the bytes (behind whatever `pending` carried over) into the screen.
void TerminalFeed(TerminalScreen& screen, const char* bytes, size_t count);

// Parses and applies the control sequence whose '[' is at data[bracket] (the ESC
// before it). Returns the bytes consumed from the '[' on (through the final
// byte, or up to where the sequence was given up), 0 while it is incomplete.
size_t ParseCsi(TerminalScreen& screen, const char* data, size_t size, size_t bracket);

// Writes one code unit at the cursor with the current attributes and advances.
void PutCell(TerminalScreen& screen, char16_t unit);

// Moves the grid up one row, the top row going into the scrollback.
void ScrollUp(TerminalScreen& screen);

// Blank grid of rows x cols, cursor home; nothing else changes.
void TerminalClearScreen(TerminalScreen& screen);

// The grid part of a resize: keeps the shared top-left block, clamps the cursor.
// Returns false when the size is unchanged and the grid already holds cells.
bool TerminalResizeGrid(TerminalScreen& screen, int newCols, int newRows);
