// The terminal's face: painting, following the window's size, keys, characters
// and the wheel. The arithmetic lives in terminal_view; this file draws and sends.
#include <cstring>
#include <vector>

#include "common/paint.h"
#include "common/palette.h"
#include "terminal/terminal_session_win.h"
#include "terminal/terminal_view.h"

namespace {

void FillCells(HDC dc, const TerminalRect& rect, uint32_t colour)
{
    // Passes the rectangle's edges to FillSolid in left, top, right, bottom order.
    FillSolid(dc, {rect.left, rect.top, rect.right, rect.bottom}, colour);
}

}  // namespace

void PaintTerminal(TerminalSession* session, HDC target)
{
    RECT client = {};
    GetClientRect(session->hwnd, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // A zero or negative client size draws nothing.
    if (width <= 0 || height <= 0) return;

    OffscreenCanvas canvas;
    if (!OpenOffscreenCanvas(target, width, height, &canvas)) return;
    const HDC memory = canvas.dc;
    // Drawing goes offscreen and is presented once; the whole area starts in the default
    // background, so default-bg runs need no fill of their own.
    FillSolid(memory, {0, 0, width, height}, TERM_DEFAULT_BG);
    HGDIOBJ oldFont = SelectObject(memory, session->font);
    SetBkMode(memory, TRANSPARENT);

    std::vector<TerminalCell> row;
    std::vector<TerminalRun> runs;
    std::vector<wchar_t> text;
    for (int r = 0; r < session->rows; ++r) {
        // Each row comes from TerminalViewRow, so it is exactly cols cells wide and already
        // follows scrollOffset.
        TerminalViewRow(*session, r, row);
        TerminalSplitRuns(row.data(), static_cast<int>(row.size()), runs);
        for (const TerminalRun& run : runs) {
            const TerminalCell& first = row[static_cast<size_t>(run.col)];
            const TerminalRect cells =
                TerminalCellsRect(run.col, r, run.length, session->cellWidth, session->cellHeight);
            // Only runs with an explicit background are filled; default ones keep the canvas
            // colour.
            if (!first.bgDefault) FillCells(memory, cells, first.bg);
            SetTextColor(memory, first.fgDefault ? TERM_DEFAULT_FG : first.fg);
            text.resize(static_cast<size_t>(run.length));
            for (int i = 0; i < run.length; ++i) text[static_cast<size_t>(i)] = row[static_cast<size_t>(run.col + i)].ch;
            // One TextOutW call per run, each cell giving a single UTF-16 unit.
            TextOutW(memory, cells.left, cells.top, text.data(), run.length);
        }
    }

    // The cursor bar shows only while the shell runs and the live screen is in view.
    if (!session->exited && session->scrollOffset == 0)
        FillCells(memory, TerminalCursorRect(*session, session->cellWidth, session->cellHeight), THEME_CARET);
    TerminalRect thumb;
    if (TerminalThumbRect(*session, width, height, &thumb)) FillCells(memory, thumb, THEME_BRASS);

    SelectObject(memory, oldFont);
    PresentOffscreenCanvas(target, &canvas);
}

void ResizeTerminal(TerminalSession* session)
{
    RECT client = {};
    GetClientRect(session->hwnd, &client);
    int cols = 0;
    int rows = 0;
    TerminalGridSize(client.right - client.left, client.bottom - client.top, session->cellWidth,
                     session->cellHeight, &cols, &rows);
    // When the grid size is unchanged, the pseudo console is not resized either.
    if (!TerminalResizeGrid(*session, cols, rows)) return;
    // A session whose shell failed to start has no pseudo console, but its grid still follows the
    // window.
    if (session->pseudoConsole)
        ResizePseudoConsole(session->pseudoConsole, {static_cast<SHORT>(cols), static_cast<SHORT>(rows)});
}

void OnTerminalKeyDown(TerminalSession* session, WPARAM virtualKey)
{
    const char* bytes = TerminalKeySequence(static_cast<unsigned>(virtualKey));
    if (!bytes) return;
    WriteShellInput(session, bytes, strlen(bytes));
}

void OnTerminalChar(TerminalSession* session, WPARAM unit)
{
    char bytes[4];
    // The low 16 bits of wParam are the unit. The held high lives in the session, so a pair split
    // across two messages still joins.
    const size_t count = TerminalCharBytes(static_cast<char16_t>(unit & 0xFFFF), &session->heldHigh, bytes);
    if (count > 0) WriteShellInput(session, bytes, count);
}

void OnTerminalWheel(TerminalSession* session, WPARAM wParam)
{
    // Repaints even when the offset did not move.
    TerminalWheel(*session, GET_WHEEL_DELTA_WPARAM(wParam), &session->wheelRemainder);
    InvalidateRect(session->hwnd, nullptr, FALSE);
}
