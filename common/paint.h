// GDI drawing helpers shared by the console, the terminal and the Workbench:
// fills, outlines, gradients, text, the gear ornament and an off-screen canvas
// for double-buffered painting. Every pen and brush lives for one call.
#pragma once
#include <windows.h>

#include <string>

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
// A hollow rectangle with a solid pen of penWidth pixels.
void OutlineRect(HDC dc, const RECT& rect, int penWidth, COLORREF colour);
// Top colour at the top edge, bottom colour at the bottom edge.
void FillVerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
// DrawTextW in the given font and colour; the previous font is selected back.
void DrawTextIn(HDC dc, const std::wstring& text, HFONT font, COLORREF colour, RECT rect, UINT format);
// The gear ornament (see gear_geometry.h) drawn hollow with a hub circle.
void DrawGearOrnament(HDC dc, int cx, int cy, int radius, int teeth, double innerRatio, double startAngle,
                      int penWidth, COLORREF colour);

// A memory bitmap the size of the target's area; Present copies it to the
// target at (0, 0) and releases it. A failed creation leaves dc null.
struct OffscreenCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    int width = 0;
    int height = 0;
};
bool OpenOffscreenCanvas(HDC target, int width, int height, OffscreenCanvas* canvas);
void PresentOffscreenCanvas(HDC target, OffscreenCanvas* canvas);
