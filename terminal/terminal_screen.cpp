#include "terminal/terminal_screen.h"

#include <algorithm>
#include <cstring>

#include "terminal/utf8_decode.h"

const uint32_t g_terminalPalette[16] = {
    ThemeRgb(12, 12, 12),    ThemeRgb(197, 15, 31),   ThemeRgb(19, 161, 14),
    ThemeRgb(193, 156, 0),   ThemeRgb(0, 55, 218),    ThemeRgb(136, 23, 152),
    ThemeRgb(58, 150, 221),  ThemeRgb(204, 204, 204), ThemeRgb(118, 118, 118),
    ThemeRgb(231, 72, 86),   ThemeRgb(22, 198, 12),   ThemeRgb(249, 241, 165),
    ThemeRgb(59, 120, 255),  ThemeRgb(180, 0, 158),   ThemeRgb(97, 214, 214),
    ThemeRgb(242, 242, 242),
};

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1A;
constexpr int kMaxCsiFields = 32;

// The screen as one feed sees it. Scrolling turns the grid as a ring of rows
// (`top` is the stored row shown as row 0) instead of moving every row up; the
// ring is put back into plain row-major order before control returns to callers.
struct Grid {
    TerminalScreen& s;
    int top = 0;

    TerminalCell* Row(int row)
    {
        int stored = top + row;
        if (stored >= s.rows) stored -= s.rows;
        return s.cells.data() + size_t(stored) * size_t(s.cols);
    }
};

TerminalCell CurrentAttributes(const TerminalScreen& s, char16_t ch)
{
    TerminalCell cell;
    cell.ch = ch;
    cell.fg = s.fg;
    cell.bg = s.bg;
    cell.fgDefault = s.fgDefault;
    cell.bgDefault = s.bgDefault;
    cell.bold = s.bold;
    return cell;
}

// Repairs a screen whose fields were set from outside: every handler relies on
// a grid of rows x cols and a cursor inside it.
void EnsureGrid(TerminalScreen& s)
{
    if (s.cols < 1) s.cols = 1;
    if (s.rows < 1) s.rows = 1;
    if (s.cells.size() != size_t(s.rows) * size_t(s.cols)) {
        s.cells.assign(size_t(s.rows) * size_t(s.cols), TerminalCell{});
    }
    s.cursorCol = std::clamp(s.cursorCol, 0, s.cols);
    s.cursorRow = std::clamp(s.cursorRow, 0, s.rows - 1);
}

void Unwind(Grid& g)
{
    if (g.top == 0) return;
    std::rotate(g.s.cells.begin(), g.s.cells.begin() + ptrdiff_t(g.top) * g.s.cols,
                g.s.cells.end());
    g.top = 0;
}

void Blank(TerminalCell* from, int count)
{
    std::fill(from, from + count, TerminalCell{});
}

void DoScrollUp(Grid& g)
{
    TerminalScreen& s = g.s;
    const TerminalCell* top = g.Row(0);
    if (s.scrollback.size() >= size_t(TERM_SCROLLBACK_LINES)) {
        // Reuse the oldest line's storage for the newest.
        std::vector<TerminalCell> line = std::move(s.scrollback.front());
        s.scrollback.pop_front();
        line.assign(top, top + s.cols);
        s.scrollback.push_back(std::move(line));
    } else {
        s.scrollback.emplace_back(top, top + s.cols);
    }
    Blank(g.Row(0), s.cols);
    g.top = g.top + 1 == s.rows ? 0 : g.top + 1;
}

void LineFeed(Grid& g)
{
    if (g.s.cursorRow + 1 >= g.s.rows) {
        g.s.cursorRow = g.s.rows - 1;
        DoScrollUp(g);
    } else {
        ++g.s.cursorRow;
    }
}

void DoPutCell(Grid& g, char16_t unit)
{
    TerminalScreen& s = g.s;
    if (s.cursorCol >= s.cols) {
        s.cursorCol = 0;
        LineFeed(g);
    }
    g.Row(s.cursorRow)[s.cursorCol] = CurrentAttributes(s, unit);
    ++s.cursorCol;
}

// Printable ASCII in one stretch: the cells of a row are written in one go.
void PutAscii(Grid& g, const unsigned char* text, size_t count)
{
    TerminalScreen& s = g.s;
    TerminalCell cell = CurrentAttributes(s, u' ');
    while (count > 0) {
        if (s.cursorCol >= s.cols) {
            s.cursorCol = 0;
            LineFeed(g);
        }
        size_t room = size_t(s.cols - s.cursorCol);
        size_t n = std::min(room, count);
        TerminalCell* out = g.Row(s.cursorRow) + s.cursorCol;
        for (size_t i = 0; i < n; ++i) {
            cell.ch = text[i];
            out[i] = cell;
        }
        s.cursorCol += int(n);
        text += n;
        count -= n;
    }
}

void ClearAll(Grid& g)
{
    Blank(g.s.cells.data(), int(g.s.cells.size()));
    g.top = 0;
    g.s.cursorCol = 0;
    g.s.cursorRow = 0;
}

// The C0 controls that act; every other byte below 0x20 is dropped.
void Control(Grid& g, unsigned char b)
{
    TerminalScreen& s = g.s;
    switch (b) {
    case '\r': s.cursorCol = 0; break;
    case '\n': LineFeed(g); break;
    case '\b':
        if (s.cursorCol > 0) --s.cursorCol;
        break;
    case '\t': s.cursorCol = std::min(8 * (s.cursorCol / 8) + 8, s.cols - 1); break;
    default: break;
    }
}

// Parameters of one control sequence, collected before anything is applied.
struct CsiParams {
    int values[kMaxCsiFields] = {};
    bool sub[kMaxCsiFields] = {};  // field follows a ':' (a sub-parameter)
    int count = 0;
    bool marker = false;        // private marker '<', '=', '>' or '?' first
    bool intermediate = false;  // a byte of 0x20..0x2F
    bool colon = false;
    bool malformed = false;
    unsigned char final = 0;
};

// Field i as a number, 0 when absent or empty.
int Param(const CsiParams& p, int i)
{
    return i < p.count ? p.values[i] : 0;
}

// n of the movement sequences: the first parameter, 1 when absent or 0.
int Count(const CsiParams& p)
{
    int n = Param(p, 0);
    return n == 0 ? 1 : n;
}

void EraseInDisplay(Grid& g, int mode)
{
    TerminalScreen& s = g.s;
    if (mode == 0) {
        if (s.cursorCol < s.cols) Blank(g.Row(s.cursorRow) + s.cursorCol, s.cols - s.cursorCol);
        for (int r = s.cursorRow + 1; r < s.rows; ++r) Blank(g.Row(r), s.cols);
    } else if (mode == 2 || mode == 3) {
        ClearAll(g);
    } else {
        for (int r = 0; r < s.cursorRow; ++r) Blank(g.Row(r), s.cols);
        Blank(g.Row(s.cursorRow), std::min(s.cursorCol, s.cols - 1) + 1);
    }
}

void EraseInLine(Grid& g, int mode)
{
    TerminalScreen& s = g.s;
    TerminalCell* row = g.Row(s.cursorRow);
    if (mode == 0) {
        if (s.cursorCol < s.cols) Blank(row + s.cursorCol, s.cols - s.cursorCol);
    } else if (mode == 1) {
        Blank(row, std::min(s.cursorCol, s.cols - 1) + 1);
    } else {
        Blank(row, s.cols);
    }
}

uint32_t Colour256(int k)
{
    if (k < 16) return g_terminalPalette[k];
    if (k >= 232) {
        uint32_t grey = uint32_t(10 * k - 8) % 256;
        return ThemeRgb(grey, grey, grey);
    }
    int j = k - 16;
    auto level = [](int v) { return uint32_t(v == 0 ? 0 : 40 * v + 55); };
    return ThemeRgb(level(j / 36), level((j / 6) % 6), level(j % 6));
}

void SetColour(TerminalScreen& s, bool foreground, uint32_t colour)
{
    if (foreground) {
        s.fg = colour;
        s.fgDefault = false;
    } else {
        s.bg = colour;
        s.bgDefault = false;
    }
}

// 38/48 written with ':' (38:5:k, 38:2:r:g:b, 38:2:colourspace:r:g:b); the
// sub-parameters are values[first .. first+count-1].
void ExtendedColourFromSubs(TerminalScreen& s, bool foreground, const int* subs, int count)
{
    if (count >= 2 && subs[0] == 5) {
        SetColour(s, foreground, Colour256(subs[1]));
    } else if (count >= 4 && subs[0] == 2) {
        const int* rgb = count >= 5 ? subs + 2 : subs + 1;
        SetColour(s, foreground, ThemeRgb(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF));
    }
}

void SelectGraphicRendition(TerminalScreen& s, const CsiParams& p)
{
    auto reset = [&s]() {
        s.fgDefault = true;
        s.bgDefault = true;
        s.bold = false;
    };
    if (p.count == 0) {
        reset();
        return;
    }
    int i = 0;
    while (i < p.count) {
        int v = p.values[i];
        int subs = 0;  // sub-parameters that belong to this field
        while (i + 1 + subs < p.count && p.sub[i + 1 + subs]) ++subs;
        if (subs > 0) {
            if (v == 38 || v == 48) ExtendedColourFromSubs(s, v == 38, p.values + i + 1, subs);
            i += 1 + subs;
            continue;
        }
        if (v == 0) {
            reset();
        } else if (v == 1) {
            s.bold = true;
        } else if (v == 22) {
            s.bold = false;
        } else if (v >= 30 && v <= 37) {
            SetColour(s, true, g_terminalPalette[v - 30]);
        } else if (v >= 90 && v <= 97) {
            SetColour(s, true, g_terminalPalette[v - 90 + 8]);
        } else if (v >= 40 && v <= 47) {
            SetColour(s, false, g_terminalPalette[v - 40]);
        } else if (v >= 100 && v <= 107) {
            SetColour(s, false, g_terminalPalette[v - 100 + 8]);
        } else if (v == 39) {
            s.fgDefault = true;
        } else if (v == 49) {
            s.bgDefault = true;
        } else if (v == 38 || v == 48) {
            bool foreground = v == 38;
            int kind = Param(p, i + 1);
            if (kind == 5 && i + 2 < p.count) {
                SetColour(s, foreground, Colour256(p.values[i + 2]));
                i += 3;
                continue;
            }
            if (kind == 2 && i + 4 < p.count) {
                SetColour(s, foreground,
                          ThemeRgb(p.values[i + 2] & 0xFF, p.values[i + 3] & 0xFF,
                                      p.values[i + 4] & 0xFF));
                i += 5;
                continue;
            }
        }
        ++i;
    }
}

void ApplyCsi(Grid& g, const CsiParams& p)
{
    TerminalScreen& s = g.s;
    // Private and intermediate forms are other functions than the plain ones.
    if (p.marker || p.intermediate || p.malformed) return;
    if (p.colon && p.final != 'm') return;
    int n = Count(p);
    switch (p.final) {
    case 'A':  // CUU -- cursor up
        s.cursorRow = std::max(0, s.cursorRow - n);
        break;
    case 'B':  // CUD -- cursor down
        s.cursorRow = std::min(s.rows - 1, s.cursorRow + n);
        break;
    case 'C':  // CUF -- cursor forward
        s.cursorCol = std::min(s.cols - 1, s.cursorCol + n);
        break;
    case 'D':  // CUB -- cursor back
        s.cursorCol = std::max(0, s.cursorCol - n);
        break;
    case 'G':  // CHA -- cursor to column
        s.cursorCol = std::min(s.cols - 1, n - 1);
        break;
    case 'd':  // VPA -- cursor to row
        s.cursorRow = std::min(s.rows - 1, n - 1);
        break;
    case 'H':  // CUP -- move cursor
    case 'f': {
        int r = Param(p, 0), c = Param(p, 1);
        s.cursorRow = std::min(s.rows - 1, (r == 0 ? 1 : r) - 1);
        s.cursorCol = std::min(s.cols - 1, (c == 0 ? 1 : c) - 1);
        break;
    }
    case 'J':  // ED -- erase in display
        EraseInDisplay(g, Param(p, 0));
        break;
    case 'K':  // EL -- erase in line
        EraseInLine(g, Param(p, 0));
        break;
    case 'm':  // SGR -- select graphic rendition
        SelectGraphicRendition(s, p);
        break;
    case 's':  // SCOSC -- save cursor
        s.savedCol = s.cursorCol;
        s.savedRow = s.cursorRow;
        break;
    case 'u':  // SCORC -- restore cursor, brought into a grid that may have shrunk
        s.cursorRow = std::clamp(s.savedRow, 0, s.rows - 1);
        s.cursorCol = s.savedCol > s.cols ? s.cols - 1 : std::max(0, s.savedCol);
        break;
    default:
        break;
    }
}

// Collects one parameter byte (0x20..0x3F, or a byte that has no place in a
// sequence) into p. `first` is true for the byte right after the '['.
void CollectParam(CsiParams& p, unsigned char b, bool first, int& value, bool& open)
{
    auto close = [&](bool nextIsSub) {
        if (p.count < kMaxCsiFields) {
            p.values[p.count] = value;
            p.count++;
        }
        if (p.count < kMaxCsiFields) p.sub[p.count] = nextIsSub;
        value = 0;
    };
    if (b >= '0' && b <= '9') {
        if (p.intermediate) p.malformed = true;
        value = std::min(value * 10 + (b - '0'), TERM_CSI_PARAM_MAX);
        open = true;
    } else if (b == ';' || b == ':') {
        if (p.intermediate) p.malformed = true;
        if (b == ':') p.colon = true;
        close(b == ':');
        open = true;
    } else if (b >= 0x3C && b <= 0x3F) {
        if (first) p.marker = true;
        else p.malformed = true;
    } else if (b >= 0x20 && b <= 0x2F) {
        p.intermediate = true;
    } else if (b == 0x7F) {
        // DEL is ignored wherever it appears.
    } else {
        p.malformed = true;  // bytes of 0x80 and above have no place here
    }
}

// Executes the C0 controls met inside a sequence, in order, once it is resolved.
void RunEmbeddedControls(Grid& g, const unsigned char* from, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        if (from[k] < 0x20) Control(g, from[k]);
    }
}

// The sequence whose '[' is at data[bracket]. Returns the bytes consumed from the
// '[' on, 0 while incomplete. An ESC inside abandons the sequence (the ESC is left
// for the caller); CAN and SUB abandon it and are consumed; a sequence that runs
// past TERM_CSI_LIMIT parameter bytes is given up there.
size_t DoParseCsi(Grid& g, const unsigned char* data, size_t size, size_t bracket)
{
    CsiParams p;
    int value = 0;
    bool open = false;
    size_t last = std::min(size, bracket + 1 + TERM_CSI_LIMIT + 1);
    for (size_t j = bracket + 1; j < last; ++j) {
        unsigned char b = data[j];
        if (b >= 0x40 && b <= 0x7E) {
            if (open) {
                if (p.count < kMaxCsiFields) p.values[p.count++] = value;
            }
            p.final = b;
            RunEmbeddedControls(g, data + bracket + 1, j - bracket - 1);
            ApplyCsi(g, p);
            return j - bracket + 1;
        }
        if (b == ESC) {
            RunEmbeddedControls(g, data + bracket + 1, j - bracket - 1);
            return j - bracket;
        }
        if (b == CAN || b == SUB) {
            RunEmbeddedControls(g, data + bracket + 1, j - bracket - 1);
            return j - bracket + 1;
        }
        if (b < 0x20) continue;  // executed once the sequence is resolved
        CollectParam(p, b, j == bracket + 1, value, open);
    }
    if (last - bracket - 1 > TERM_CSI_LIMIT) {
        RunEmbeddedControls(g, data + bracket + 1, TERM_CSI_LIMIT);
        return TERM_CSI_LIMIT + 1;
    }
    return 0;
}

// An OSC whose ']' is at data[bracket]: returns the bytes consumed from the ']'
// on (through BEL or ESC '\', or up to the limit), 0 while incomplete.
size_t SkipOsc(const unsigned char* data, size_t size, size_t bracket)
{
    size_t body = bracket + 1;
    size_t last = std::min(size, body + TERM_OSC_LIMIT);
    for (size_t j = body; j < last; ++j) {
        if (data[j] == BEL) return j - bracket + 1;
        if (data[j] == ESC) {
            if (j + 1 >= size) return 0;
            if (data[j + 1] == '\\') return j + 1 - bracket + 1;
        }
    }
    if (last - body >= TERM_OSC_LIMIT) return TERM_OSC_LIMIT + 1;
    return 0;
}

// One escape sequence at data[p] (an ESC). Returns its length, 0 to wait.
size_t Escape(Grid& g, const unsigned char* data, size_t size, size_t p)
{
    if (p + 1 >= size) return 0;
    unsigned char next = data[p + 1];
    if (next == '[') {
        size_t used = DoParseCsi(g, data, size, p + 1);
        return used == 0 ? 0 : 1 + used;
    }
    if (next == ']') {
        size_t used = SkipOsc(data, size, p + 1);
        return used == 0 ? 0 : 1 + used;
    }
    if (next == '(' || next == ')') return p + 2 < size ? 3 : 0;
    return 2;
}

// The character group at data[p] (a byte of 0x80 or above). Its length comes from
// the first byte alone, but it never takes in a C0 control or ESC: such a byte
// cuts the group short and is processed on its own after it. Returns the bytes
// consumed, 0 to wait for the rest.
size_t CharacterGroup(Grid& g, const unsigned char* data, size_t size, size_t p)
{
    unsigned char lead = data[p];
    size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    size_t n = 1;
    while (n < length) {
        if (p + n >= size) return 0;
        if (data[p + n] < 0x20) break;
        ++n;
    }
    const unsigned char* group = data + p;
    // The common well-formed 2- and 3-byte forms directly.
    if (n == 2 && lead >= 0xC2 && lead <= 0xDF && (group[1] & 0xC0) == 0x80) {
        DoPutCell(g, char16_t(((lead & 0x1F) << 6) | (group[1] & 0x3F)));
        return n;
    }
    if (n == 3 && (group[1] & 0xC0) == 0x80 && (group[2] & 0xC0) == 0x80 &&
        ((lead > 0xE0 && lead != 0xED) || (lead == 0xE0 && group[1] >= 0xA0) ||
         (lead == 0xED && group[1] < 0xA0))) {
        DoPutCell(g, char16_t(((lead & 0x0F) << 12) | ((group[1] & 0x3F) << 6) | (group[2] & 0x3F)));
        return n;
    }
    char16_t units[2];
    if (Utf8ToUtf16Units(group, n, units, 2) > 0) DoPutCell(g, units[0]);
    return n;
}

// Consumes every complete element of data; returns the bytes consumed.
size_t Consume(Grid& g, const unsigned char* data, size_t size)
{
    size_t p = 0;
    while (p < size) {
        unsigned char b = data[p];
        if (b >= 0x20 && b < 0x80) {
            size_t end = p + 1;
            while (end < size && data[end] >= 0x20 && data[end] < 0x80) ++end;
            PutAscii(g, data + p, end - p);
            p = end;
            continue;
        }
        if (b >= 0x80) {
            size_t used = CharacterGroup(g, data, size, p);
            if (used == 0) break;
            p += used;
            continue;
        }
        if (b == ESC) {
            size_t used = Escape(g, data, size, p);
            if (used == 0) break;
            p += used;
            continue;
        }
        Control(g, b);
        ++p;
    }
    return p;
}

}  // namespace

void TerminalFeed(TerminalScreen& screen, const char* bytes, size_t count)
{
    EnsureGrid(screen);
    Grid g{screen};
    if (screen.pending.empty()) {
        // Parse straight from the caller's bytes; only an incomplete tail is kept.
        const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
        size_t used = Consume(g, data, count);
        screen.pending.assign(bytes + used, count - used);
    } else {
        screen.pending.append(bytes, count);
        const unsigned char* data = reinterpret_cast<const unsigned char*>(screen.pending.data());
        size_t used = Consume(g, data, screen.pending.size());
        screen.pending.erase(0, used);
    }
    Unwind(g);
}

size_t ParseCsi(TerminalScreen& screen, const char* data, size_t size, size_t bracket)
{
    if (bracket >= size) return 0;
    EnsureGrid(screen);
    Grid g{screen};
    size_t used = DoParseCsi(g, reinterpret_cast<const unsigned char*>(data), size, bracket);
    Unwind(g);
    return used;
}

void PutCell(TerminalScreen& screen, char16_t unit)
{
    EnsureGrid(screen);
    Grid g{screen};
    DoPutCell(g, unit);
    Unwind(g);
}

void ScrollUp(TerminalScreen& screen)
{
    EnsureGrid(screen);
    Grid g{screen};
    DoScrollUp(g);
    Unwind(g);
}

void TerminalClearScreen(TerminalScreen& screen)
{
    if (screen.cols < 1) screen.cols = 1;
    if (screen.rows < 1) screen.rows = 1;
    screen.cells.assign(size_t(screen.rows) * size_t(screen.cols), TerminalCell{});
    screen.cursorCol = 0;
    screen.cursorRow = 0;
}

bool TerminalResizeGrid(TerminalScreen& screen, int newCols, int newRows)
{
    newCols = std::max(newCols, 1);
    newRows = std::max(newRows, 1);
    bool holdsCells = !screen.cells.empty() &&
                      screen.cells.size() == size_t(screen.rows) * size_t(screen.cols);
    if (newCols == screen.cols && newRows == screen.rows && holdsCells) return false;
    std::vector<TerminalCell> grid(size_t(newRows) * size_t(newCols));
    if (holdsCells) {
        int keepRows = std::min(screen.rows, newRows);
        int keepCols = std::min(screen.cols, newCols);
        for (int r = 0; r < keepRows; ++r) {
            const TerminalCell* from = screen.cells.data() + size_t(r) * size_t(screen.cols);
            std::copy(from, from + keepCols, grid.data() + size_t(r) * size_t(newCols));
        }
    }
    screen.cols = newCols;
    screen.rows = newRows;
    screen.cells = std::move(grid);
    screen.cursorCol = std::clamp(screen.cursorCol, 0, newCols - 1);
    screen.cursorRow = std::clamp(screen.cursorRow, 0, newRows - 1);
    return true;
}
