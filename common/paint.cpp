/*
 * Wraps GDI drawing in single calls: any pen or brush made here is deleted before return, and
 * objects selected into the caller's DC are selected back first. DrawGearOrnament turns the shared
 * gear vertices into a GDI polygon plus a hub circle. OpenOffscreenCanvas and
 * PresentOffscreenCanvas work as a pair: open selects a compatible bitmap into a memory DC, and
 * present copies it to the target, releases everything and zeroes the canvas.
 */
#include "common/paint.h"

#include <vector>

#include "common/gear_geometry.h"

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void OutlineRect(HDC dc, const RECT& rect, int penWidth, COLORREF colour) {
    const HPEN pen = CreatePen(PS_SOLID, penWidth, colour);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    // The stock null brush leaves the interior unpainted, so only the outline is drawn; the stock
    // object is selected out again but not deleted.
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldBrush);
    // The pen is deselected before DeleteObject because a pen still selected into a DC should not
    // be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void FillVerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
    TRIVERTEX vertices[2] = {};
    const COLORREF colours[2] = {top, bottom};
    const POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    for (int i = 0; i < 2; ++i) {
        vertices[i].x = corners[i].x;
        vertices[i].y = corners[i].y;
        // TRIVERTEX channels are 16-bit, so each 8-bit value moves to the high byte: 0xC6 becomes
        // 0xC600.
        vertices[i].Red = static_cast<COLOR16>(GetRValue(colours[i]) << 8);
        vertices[i].Green = static_cast<COLOR16>(GetGValue(colours[i]) << 8);
        vertices[i].Blue = static_cast<COLOR16>(GetBValue(colours[i]) << 8);
    }
    GRADIENT_RECT joined = {0, 1};
    GradientFill(dc, vertices, 2, &joined, 1, GRADIENT_FILL_RECT_V);
}

void DrawTextIn(HDC dc, const std::wstring& text, HFONT font, COLORREF colour, RECT rect, UINT format) {
    const HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    SelectObject(dc, old);
}

void DrawGearOrnament(HDC dc, int cx, int cy, int radius, int teeth, double innerRatio, double startAngle,
                      int penWidth, COLORREF colour) {
    const HPEN pen = CreatePen(PS_SOLID, penWidth, colour);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const std::vector<GearPoint> vertices = GearVertices(cx, cy, radius, teeth, innerRatio, startAngle);
    std::vector<POINT> points;
    points.reserve(vertices.size());
    for (const GearPoint& v : vertices) points.push_back({v.x, v.y});
    // An empty vertex list, from teeth of zero or less, skips the polygon; the hub is still drawn.
    if (!points.empty()) Polygon(dc, points.data(), static_cast<int>(points.size()));
    const int hub = GearHubRadius(radius);
    Ellipse(dc, cx - hub, cy - hub, cx + hub, cy + hub);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

bool OpenOffscreenCanvas(HDC target, int width, int height, OffscreenCanvas* canvas) {
    *canvas = {};
    canvas->dc = CreateCompatibleDC(target);
    if (!canvas->dc) return false;
    canvas->bitmap = CreateCompatibleBitmap(target, width, height);
    if (!canvas->bitmap) {
        // On bitmap failure the memory DC is released and dc is nulled, so a later Present returns
        // at once.
        DeleteDC(canvas->dc);
        canvas->dc = nullptr;
        return false;
    }
    // The bitmap the new DC came with is kept so Present can select it back before deleting ours.
    canvas->oldBitmap = SelectObject(canvas->dc, canvas->bitmap);
    canvas->width = width;
    canvas->height = height;
    return true;
}

void PresentOffscreenCanvas(HDC target, OffscreenCanvas* canvas) {
    if (!canvas->dc) return;
    BitBlt(target, 0, 0, canvas->width, canvas->height, canvas->dc, 0, 0, SRCCOPY);
    SelectObject(canvas->dc, canvas->oldBitmap);
    DeleteObject(canvas->bitmap);
    DeleteDC(canvas->dc);
    *canvas = {};
}
