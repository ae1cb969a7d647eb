// The theme's colours, in the COLORREF layout 0x00BBGGRR, usable without <windows.h>.
#pragma once
#include <cstdint>

// Packs red into the low byte: ThemeRgb(0x12, 0x34, 0x56) is 0x00563412, the value the Windows RGB
// macro gives, so these constants pass straight to GDI as COLORREF.
constexpr uint32_t ThemeRgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}
// The three readers undo ThemeRgb by shifting the wanted byte down and masking it, so
// ThemeGreen(ThemeRgb(r, g, b)) is g.
constexpr uint8_t ThemeRed(uint32_t c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t ThemeGreen(uint32_t c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t ThemeBlue(uint32_t c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

constexpr uint32_t THEME_BRASS = ThemeRgb(0xC6, 0x9C, 0x57);
constexpr uint32_t THEME_BRONZE = ThemeRgb(0x6E, 0x52, 0x28);
constexpr uint32_t THEME_CAPTION = ThemeRgb(0x18, 0x12, 0x0B);
constexpr uint32_t THEME_INK = ThemeRgb(0x0E, 0x0A, 0x07);
constexpr uint32_t THEME_PANEL = ThemeRgb(0x1B, 0x14, 0x0D);
constexpr uint32_t THEME_CREAM = ThemeRgb(0xE9, 0xD8, 0xB5);
constexpr uint32_t THEME_MUTED = ThemeRgb(0x9A, 0x84, 0x60);
constexpr uint32_t THEME_UMBER = ThemeRgb(0x24, 0x1B, 0x11);
constexpr uint32_t THEME_CARET = ThemeRgb(0xFF, 0xE0, 0xA0);
