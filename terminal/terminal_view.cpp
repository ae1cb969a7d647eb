#include "terminal/terminal_view.h"

const TerminalCell* TerminalViewLine(const TerminalScreen&, int, int* length) { *length = 0; return nullptr; }
void TerminalViewRow(const TerminalScreen& screen, int, std::vector<TerminalCell>& out) { out.assign(size_t(screen.cols), TerminalCell{}); }
void TerminalSplitRuns(const TerminalCell*, int, std::vector<TerminalRun>& runs) { runs.clear(); }
TerminalRect TerminalCellsRect(int, int, int, int, int) { return {}; }
TerminalRect TerminalCursorRect(const TerminalScreen&, int, int) { return {}; }
bool TerminalThumbRect(const TerminalScreen&, int, int, TerminalRect*) { return false; }
void TerminalGridSize(int, int, int, int, int* cols, int* rows) { *cols = TERM_MIN_COLS; *rows = TERM_MIN_ROWS; }
bool TerminalWheel(TerminalScreen&, int, int*) { return false; }
const char* TerminalKeySequence(unsigned) { return nullptr; }
size_t TerminalCharBytes(char16_t, char16_t*, char*) { return 0; }
