/*
 * Colours a window's frame through the desktop window manager: it asks for immersive dark mode,
 * then sets the theme's caption, caption text and border colours.
 */
#include "common/theme.h"

#include <dwmapi.h>

namespace {
// Window-manager attribute numbers; older SDK headers lack some of the names.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr DWORD kDwmBorderColor = 34;
constexpr DWORD kDwmCaptionColor = 35;
constexpr DWORD kDwmTextColor = 36;
}  // namespace

void ApplyDarkCaption(HWND window) {
    const DWORD dark = TRUE;
    // Palette values already use the COLORREF layout, so each is passed as a DWORD unchanged.
    const DWORD caption = THEME_CAPTION;
    const DWORD text = THEME_BRASS;
    const DWORD border = THEME_BRONZE;
    DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof dark);
    DwmSetWindowAttribute(window, kDwmCaptionColor, &caption, sizeof caption);
    DwmSetWindowAttribute(window, kDwmTextColor, &text, sizeof text);
    DwmSetWindowAttribute(window, kDwmBorderColor, &border, sizeof border);
}
