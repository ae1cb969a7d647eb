// Shared theme helpers of the windows: device-independent units and dark captions.
#pragma once
#include <windows.h>

#include "common/palette.h"

// A layout value in device-independent units, scaled to the given DPI.
inline int DIP(int value, int dpi) { return MulDiv(value, dpi, 96); }
// The height of a font of the given points at the given DPI.
inline int FontHeightForPoints(int points, int dpi) { return -MulDiv(points, dpi, 72); }

// Dark mode, caption colour, caption text colour and border colour through the
// desktop window manager; results are ignored (older systems lack some of them).
void ApplyDarkCaption(HWND window);
