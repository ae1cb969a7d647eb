// Feeds arbitrary bytes to the terminal core in arbitrary chunks, with resizes,
// clears and wheel scrolling in between, and checks the screen's invariants after
// every step. A second screen gets the same bytes one at a time with the same
// resizes in the same places and must end exactly alike.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "terminal/terminal_screen.h"
#include "terminal/terminal_view.h"

namespace {

// Abort makes the fuzzer keep this input as a crash, and the message names the broken property.
void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckInvariants(const TerminalScreen& s)
{
    Require(s.cols >= 1 && s.rows >= 1, "grid size");
    Require(s.cells.size() == size_t(s.rows) * size_t(s.cols), "cells == rows x cols");
    Require(s.cursorRow >= 0 && s.cursorRow < s.rows, "cursor row");
    // cursorCol may equal cols, one past the last column, while cursorRow must stay inside the
    // grid.
    Require(s.cursorCol >= 0 && s.cursorCol <= s.cols, "cursor column");
    Require(s.scrollback.size() <= size_t(TERM_SCROLLBACK_LINES), "scrollback bound");
    Require(s.pending.size() <= TERM_OSC_LIMIT + 2, "carry-over bound");
    // The recorded progress belongs to an OSC waiting at the front of the carry-over.
    Require(s.pendingScanned <= s.pending.size(), "OSC progress inside the carry-over");
    // Any recorded progress requires the carry-over to begin with ESC ].
    Require(s.pendingScanned == 0 || (s.pending.size() >= 2 && s.pending[0] == '\x1b' && s.pending[1] == ']'),
            "OSC progress only for a waiting OSC");
    // Scrollback lines must never be empty.
    for (const auto& line : s.scrollback) Require(!line.empty(), "scrollback line");
    // The parser only ever stores characters: never a surrogate half, nothing past U+10FFFF.
    for (const TerminalCell& cell : s.cells)
        Require(cell.ch <= 0x10FFFF && (cell.ch < 0xD800 || cell.ch > 0xDFFF), "cell holds a character");
}

void ExerciseView(TerminalScreen& s, FuzzedDataProvider& input)
{
    // Each view pass starts with no leftover wheel remainder.
    int remainder = 0;
    // An int16_t delta covers wheel turns in both directions and of any size up to 32767.
    TerminalWheel(s, input.ConsumeIntegral<int16_t>(), &remainder);
    Require(s.scrollOffset >= 0 && size_t(s.scrollOffset) <= s.scrollback.size(), "scroll offset");
    std::vector<TerminalCell> row;
    std::vector<TerminalRun> runs;
    for (int r = 0; r < s.rows; ++r) {
        TerminalViewRow(s, r, row);
        Require(row.size() == size_t(s.cols), "viewed row width");
        TerminalSplitRuns(row.data(), int(row.size()), runs);
        int covered = 0;
        for (const TerminalRun& run : runs) {
            // Each run must start where the previous one ended, beginning at column 0, and must be
            // non-empty.
            Require(run.col == covered && run.length > 0, "runs tile the row");
            covered += run.length;
        }
        // Each cell paints as one unit, or as a well-formed pair for what lies beyond U+FFFF.
        for (const TerminalCell& cell : row) {
            char16_t units[2];
            int count = TerminalCellUnits(cell.ch, units);
            if (count == 2) {
                Require(units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF,
                        "surrogate pair");
                // Example: U+1F600 splits as D83D DE00; (0x3D << 10) + 0x200 + 0x10000 gives back
                // 0x1F600.
                Require(0x10000 + ((char32_t(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00) == cell.ch,
                        "pair stands for the cell's character");
            } else {
                Require(count == 1 && units[0] == cell.ch, "one unit is the character itself");
            }
        }
        Require(covered == s.cols, "runs cover the row");
    }
    TerminalRect thumb;
    // The thumb is checked only when one is reported for a 640 by 400 area.
    if (TerminalThumbRect(s, 640, 400, &thumb)) Require(thumb.top >= 0 && thumb.bottom <= 400, "thumb inside");
    // Only the chunked screen is viewed, so its offset returns to 0 so that later feeds meet the
    // same state on both screens.
    s.scrollOffset = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    TerminalScreen chunked;
    TerminalScreen bytewise;
    // The starting grid is small; later resizes allow up to 300 by 80.
    int cols = input.ConsumeIntegralInRange(1, 40);
    int rows = input.ConsumeIntegralInRange(1, 12);
    TerminalResizeGrid(chunked, cols, rows);
    TerminalResizeGrid(bytewise, cols, rows);
    while (input.remaining_bytes() > 0) {
        // Resize, clear and view each get one value out of 16; the other 13 values feed bytes.
        int action = input.ConsumeIntegralInRange(0, 15);
        if (action == 0) {
            cols = input.ConsumeIntegralInRange(1, 300);
            rows = input.ConsumeIntegralInRange(1, 80);
            TerminalResizeGrid(chunked, cols, rows);
            TerminalResizeGrid(bytewise, cols, rows);
        } else if (action == 1) {
            TerminalClearScreen(chunked);
            TerminalClearScreen(bytewise);
        } else if (action == 2) {
            // Viewing only reads rows and scrolls, so the bytewise screen does not get this step.
            ExerciseView(chunked, input);
        } else {
            std::vector<char> bytes = input.ConsumeBytes<char>(input.ConsumeIntegralInRange(1, 600));
            TerminalFeed(chunked, bytes.data(), bytes.size());
            // Feeding one byte per call splits every escape and multibyte sequence across calls,
            // which the comparison at the end must survive.
            for (char b : bytes) TerminalFeed(bytewise, &b, 1);
        }
        CheckInvariants(chunked);
        CheckInvariants(bytewise);
    }
    // Both screens had identical resizes and clears, so any difference here comes from how the
    // bytes were split.
    Require(chunked.cells == bytewise.cells, "chunking changed the cells");
    Require(chunked.cursorCol == bytewise.cursorCol && chunked.cursorRow == bytewise.cursorRow,
            "chunking changed the cursor");
    Require(chunked.pending == bytewise.pending, "chunking changed the carry-over");
    Require(chunked.pendingScanned == bytewise.pendingScanned, "chunking changed the OSC progress");
    Require(chunked.scrollback == bytewise.scrollback, "chunking changed the scrollback");
    Require(chunked.fg == bytewise.fg && chunked.bg == bytewise.bg && chunked.bold == bytewise.bold &&
                chunked.fgDefault == bytewise.fgDefault && chunked.bgDefault == bytewise.bgDefault,
            "chunking changed the attributes");
    return 0;
}
