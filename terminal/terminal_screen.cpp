#include "terminal/terminal_screen.h"

const uint32_t g_terminalPalette[16] = {
    TerminalRgb(12, 12, 12),    TerminalRgb(197, 15, 31),   TerminalRgb(19, 161, 14),
    TerminalRgb(193, 156, 0),   TerminalRgb(0, 55, 218),    TerminalRgb(136, 23, 152),
    TerminalRgb(58, 150, 221),  TerminalRgb(204, 204, 204), TerminalRgb(118, 118, 118),
    TerminalRgb(231, 72, 86),   TerminalRgb(22, 198, 12),   TerminalRgb(249, 241, 165),
    TerminalRgb(59, 120, 255),  TerminalRgb(180, 0, 158),   TerminalRgb(97, 214, 214),
    TerminalRgb(242, 242, 242),
};

void TerminalFeed(TerminalScreen&, const char*, size_t) {}
size_t ParseCsi(TerminalScreen&, const char*, size_t, size_t) { return 0; }
void PutCell(TerminalScreen&, char16_t) {}
void ScrollUp(TerminalScreen&) {}
void TerminalClearScreen(TerminalScreen& screen)
{
    screen.cells.assign(size_t(screen.rows) * size_t(screen.cols), TerminalCell{});
    screen.cursorCol = 0;
    screen.cursorRow = 0;
}
bool TerminalResizeGrid(TerminalScreen&, int, int) { return false; }
