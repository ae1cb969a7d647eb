// A 32-bit top-down memory bitmap for painting tests.
#pragma once
#include <windows.h>

#include <cstdint>

// Owns a memory DC with a DIB section selected into it. pixels points straight at the section's
// bits, one uint32_t per pixel, with width as the row stride. Copying is deleted because the
// destructor frees the GDI objects.
struct MemoryCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    MemoryCanvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height makes the rows top-down, so row y from the top starts at pixels[y *
        // width].
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // The screen DC is needed only to create the compatible DC, so it is released at once.
        ReleaseDC(nullptr, screen);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryCanvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    // The pixel at (x, y) as a COLORREF.
    COLORREF At(int x, int y) const {
        // Flushes queued GDI drawing so the bits are up to date before they are read. x and y must
        // lie inside the canvas, because no bounds are checked.
        GdiFlush();
        const uint32_t bgra = pixels[y * width + x];
        // Blue sits in the low byte, so the channels are reordered for RGB. For example,
        // 0x00FF8000 gives RGB(255, 128, 0).
        return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
    }
};
