/*
 * Pure arithmetic behind the terminal window, with no platform calls. It maps each visible row to
 * a scrollback line or a grid row by scrollOffset, splits rows into runs of equal attributes for
 * drawing, and converts between code points, UTF-16 and UTF-8. It also sizes the grid, the cursor
 * bar and the scroll thumb in pixels. TerminalViewLine is the only place that reads history
 * against the grid, and TerminalViewRow builds on it. TerminalWheel is the function here that
 * moves scrollOffset, keeping it within the scrollback size.
 */
#include "terminal/terminal_view.h"

#include <algorithm>
#include <cstdint>

namespace {

// Number of history lines; every function here uses it as the upper bound for scrollOffset.
int ScrollbackLines(const TerminalScreen& screen)
{
    return int(screen.scrollback.size());
}

}  // namespace

const TerminalCell* TerminalViewLine(const TerminalScreen& screen, int row, int* length)
{
    *length = 0;
    if (row < 0 || row >= screen.rows) return nullptr;
    int n = ScrollbackLines(screen);
    // Clamped so an offset larger than the history still indexes inside the deque.
    int offset = std::clamp(screen.scrollOffset, 0, n);
    // Index into history followed by grid: with 100 history lines, offset 3 and row 0, line is 97,
    // a history line; row 5 gives 102, which is grid row 2.
    int line = n - offset + row;
    if (line < n) {
        const std::vector<TerminalCell>& history = screen.scrollback[size_t(line)];
        *length = int(history.size());
        return history.data();
    }
    size_t gridRow = size_t(line - n);
    // An empty grid (not yet cleared) or one shorter than rows x cols yields nullptr, which
    // callers treat as a blank row.
    if (screen.cells.size() < (gridRow + 1) * size_t(screen.cols)) return nullptr;
    *length = screen.cols;
    return screen.cells.data() + gridRow * size_t(screen.cols);
}

void TerminalViewRow(const TerminalScreen& screen, int row, std::vector<TerminalCell>& out)
{
    // Starts from default blank cells, so a short history line or a null result is padded with
    // spaces; a negative cols gives an empty row.
    out.assign(size_t(std::max(screen.cols, 0)), TerminalCell{});
    int length = 0;
    const TerminalCell* line = TerminalViewLine(screen, row, &length);
    // Copies at most cols cells, cutting off a history line that is wider than the current grid.
    if (line) std::copy(line, line + std::min(length, int(out.size())), out.begin());
}

void TerminalSplitRuns(const TerminalCell* cells, int count, std::vector<TerminalRun>& runs)
{
    runs.clear();
    int start = 0;
    while (start < count) {
        const TerminalCell& first = cells[start];
        int end = start + 1;
        // Every attribute except ch is compared against the run's first cell; attributes X, X, Y,
        // X give the runs {0,2}, {2,1} and {3,1}.
        while (end < count && cells[end].fg == first.fg && cells[end].bg == first.bg &&
               cells[end].fgDefault == first.fgDefault && cells[end].bgDefault == first.bgDefault &&
               cells[end].bold == first.bold) {
            ++end;
        }
        runs.push_back({start, end - start});
        start = end;
    }
}

int TerminalCellUnits(char32_t ch, char16_t out[2])
{
    if (ch < 0x10000) {
        // A lone surrogate value cannot stand by itself in UTF-16, so it draws as U+FFFD.
        out[0] = ch >= 0xD800 && ch <= 0xDFFF ? char16_t(0xFFFD) : char16_t(ch);
        return 1;
    }
    if (ch > 0x10FFFF) {
        out[0] = 0xFFFD;
        return 1;
    }
    // U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 is 0x3D, giving 0xD83D, and 0xF600 & 0x3FF is
    // 0x200, giving 0xDE00.
    ch -= 0x10000;
    out[0] = char16_t(0xD800 + (ch >> 10));
    out[1] = char16_t(0xDC00 + (ch & 0x3FF));
    return 2;
}

TerminalRect TerminalCellsRect(int col, int row, int length, int cellWidth, int cellHeight)
{
    TerminalRect rect;
    rect.left = TERM_MARGIN_X + col * cellWidth;
    rect.top = TERM_MARGIN_Y + row * cellHeight;
    rect.right = rect.left + length * cellWidth;
    // With 8x16 cells, col 2, row 1 and length 3 give left 20, top 18, right 44 and bottom 34.
    rect.bottom = TERM_MARGIN_Y + (row + 1) * cellHeight;
    return rect;
}

TerminalRect TerminalCursorRect(const TerminalScreen& screen, int cellWidth, int cellHeight)
{
    // Length 0 gives the cell's left edge, which is then widened to 2 pixels; at cursorCol == cols
    // the bar sits just past the last column.
    TerminalRect rect = TerminalCellsRect(screen.cursorCol, screen.cursorRow, 0, cellWidth, cellHeight);
    rect.right = rect.left + 2;
    return rect;
}

bool TerminalThumbRect(const TerminalScreen& screen, int clientWidth, int clientHeight,
                       TerminalRect* thumb)
{
    if (screen.scrollOffset <= 0) return false;
    int64_t n = ScrollbackLines(screen);
    int64_t offset = std::min<int64_t>(screen.scrollOffset, n);
    // Height is the screen's share of history plus screen, and at least 20 pixels. For example, 25
    // rows, 975 lines and height 500 give 12, which is raised to 20.
    int64_t height = std::max<int64_t>(20, int64_t(screen.rows) * clientHeight / (n + screen.rows));
    int64_t track = clientHeight - height;
    // Offset 0 would sit at the bottom of the track and the full history at the top; max with 1
    // keeps the division defined when the history is empty.
    int64_t top = track - offset * track / std::max<int64_t>(n, 1);
    thumb->left = clientWidth - 4;
    thumb->right = clientWidth;
    thumb->top = int(top);
    thumb->bottom = int(top + height);
    return true;
}

void TerminalGridSize(int clientWidth, int clientHeight, int cellWidth, int cellHeight,
                      int* cols, int* rows)
{
    // Zero or negative cell sizes become 1, so the divisions below cannot divide by zero.
    cellWidth = std::max(cellWidth, 1);
    cellHeight = std::max(cellHeight, 1);
    *cols = std::max(TERM_MIN_COLS, (clientWidth - 2 * TERM_MARGIN_X) / cellWidth);
    *rows = std::max(TERM_MIN_ROWS, (clientHeight - 2 * TERM_MARGIN_Y) / cellHeight);
}

bool TerminalWheel(TerminalScreen& screen, int delta, int* remainder)
{
    if ((delta > 0 && *remainder < 0) || (delta < 0 && *remainder > 0)) *remainder = 0;
    int64_t total = int64_t(*remainder) + delta;
    // With remainder 0, a delta of 200 gives 1 notch and a remainder of 80; a further -50 first
    // clears the 80, leaving -50 and no notch.
    int64_t notches = total / TERM_WHEEL_DELTA;  // truncates toward zero
    *remainder = int(total - notches * TERM_WHEEL_DELTA);
    if (notches == 0) return false;
    int n = ScrollbackLines(screen);
    int before = screen.scrollOffset;
    // Each notch moves TERM_WHEEL_LINES lines. With 100 history lines and offset 99, one notch up
    // stops at 100.
    int64_t offset = int64_t(before) + notches * TERM_WHEEL_LINES;
    screen.scrollOffset = int(std::clamp<int64_t>(offset, 0, n));
    return screen.scrollOffset != before;
}

const char* TerminalKeySequence(unsigned virtualKey)
{
    // Virtual-key codes of the navigation keys and what each sends.
    struct KeyBytes {
        unsigned key;
        const char* bytes;
    };
    static const KeyBytes kKeys[] = {
        {0x26, "\x1b[A"},   // VK_UP
        {0x28, "\x1b[B"},   // VK_DOWN
        {0x27, "\x1b[C"},   // VK_RIGHT
        {0x25, "\x1b[D"},   // VK_LEFT
        {0x24, "\x1b[H"},   // VK_HOME
        {0x23, "\x1b[F"},   // VK_END
        {0x2E, "\x1b[3~"},  // VK_DELETE
        {0x21, "\x1b[5~"},  // VK_PRIOR (Page Up)
        {0x22, "\x1b[6~"},  // VK_NEXT (Page Down)
    };
    // Keys that are not in the table return nullptr, and the caller then sends nothing.
    for (const KeyBytes& entry : kKeys) {
        if (entry.key == virtualKey) return entry.bytes;
    }
    return nullptr;
}

size_t TerminalCharBytes(char16_t unit, char16_t* heldHigh, char out[4])
{
    // A held high surrogate is taken and cleared first. Only a following low surrogate uses it;
    // any other unit, backspace included, drops it.
    char16_t high = *heldHigh;
    *heldHigh = 0;
    uint32_t cp = unit;
    if (unit == 0x08) {
        out[0] = 0x7F;  // the shell's erase character, not BS
        return 1;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        *heldHigh = unit;
        return 0;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // A low surrogate with no held high is dropped.
        if (high == 0) return 0;
        // 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((uint32_t(high) - 0xD800) << 10) + (uint32_t(unit) - 0xDC00);
    }
    // UTF-8 by range: U+00E9 becomes C3 A9, U+20AC becomes E2 82 AC, and joined pairs take the
    // four-byte branch.
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}
