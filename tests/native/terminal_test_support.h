// Small helpers shared by the terminal core's tests.
#pragma once
#include <string>

#include "terminal/terminal_screen.h"

// A blank screen of the given size.
inline TerminalScreen MakeScreen(int cols, int rows)
{
    TerminalScreen screen;
    screen.cols = cols;
    screen.rows = rows;
    TerminalClearScreen(screen);
    return screen;
}

inline void Feed(TerminalScreen& screen, const std::string& bytes)
{
    TerminalFeed(screen, bytes.data(), bytes.size());
}
