// The console's steampunk look: background, frame, rivets, gears, headings,
// status strip, owner-drawn buttons and project rows, and hover tracking.
#include <windows.h>

#include <commctrl.h>

#include "account/account.h"
#include "common/paint.h"
#include "common/theme.h"
#include "console/console_state.h"

namespace {

// Console-only colours the shared palette lacks; RGB gives the same layout as ThemeRgb, so both
// kinds mix freely.
constexpr COLORREF kBackgroundTop = RGB(0x22, 0x1A, 0x12);
constexpr COLORREF kBackgroundBottom = RGB(0x12, 0x0D, 0x09);
constexpr COLORREF kCopper = RGB(0xB8, 0x73, 0x33);
constexpr COLORREF kTeal = RGB(0x2A, 0xA1, 0x98);
constexpr COLORREF kEvenRow = RGB(0x21, 0x19, 0x10);
constexpr COLORREF kMarkedRowTop = RGB(0xC6, 0x95, 0x47);
constexpr COLORREF kMarkedRowBottom = RGB(0x9C, 0x6F, 0x33);
constexpr COLORREF kMarkedCommand = RGB(0x14, 0x3A, 0x36);
constexpr COLORREF kMarkedPath = RGB(0x2A, 0x20, 0x15);

struct GradientPair {
    COLORREF top;
    COLORREF bottom;
};

// Normal, hover and pressed looks of the two button variants.
struct ButtonLook {
    GradientPair normal;
    GradientPair hover;
    GradientPair pressed;
    COLORREF border;
    COLORREF text;
};
// Each look's pressed pair is its normal pair reversed, so pressing flips the gradient and the
// button appears pushed in.
const ButtonLook kAccentLook = {{RGB(0xD8, 0xA9, 0x5E), RGB(0x9C, 0x6F, 0x33)},
                                {RGB(0xF0, 0xC2, 0x70), RGB(0xB0, 0x80, 0x3C)},
                                {RGB(0x9C, 0x6F, 0x33), RGB(0xD8, 0xA9, 0x5E)},
                                THEME_BRASS,
                                THEME_INK};
const ButtonLook kPlainLook = {{RGB(0x3A, 0x2C, 0x1B), THEME_UMBER},
                               {RGB(0x4C, 0x3A, 0x24), RGB(0x32, 0x26, 0x18)},
                               {THEME_UMBER, RGB(0x3A, 0x2C, 0x1B)},
                               THEME_BRONZE,
                               THEME_CREAM};

// One heading line; coordinates are device-independent and scaled at draw time, and the font is
// held by address and read when drawn.
struct HeadingText {
    const wchar_t* text;
    HFONT* font;
    COLORREF colour;
    int left, top, rightInset, bottom;  // right edge is W - rightInset
    UINT format;
};

// Measures text in the given font on this DC, restoring the DC's font; rows use it to start each
// column right after the previous text.
int TextWidth(HDC dc, HFONT font, const std::wstring& text) {
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

}  // namespace

// A filled brass disc with a one-pixel bronze rim; pen and brush are deselected before deletion.
void DrawRivet(HDC dc, int cx, int cy, int radius) {
    const HBRUSH brush = CreateSolidBrush(THEME_BRASS);
    const HPEN pen = CreatePen(PS_SOLID, 1, THEME_BRONZE);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, cx - radius, cy - radius, cx + radius, cy + radius);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Every console gear uses inner ratio 0.78, no rotation and a pen two units wide.
void DrawGear(HDC dc, int cx, int cy, int radius, int teeth, COLORREF colour) {
    DrawGearOrnament(dc, cx, cy, radius, teeth, 0.78, 0.0, ConsoleDip(2), colour);
}

// Draws everything the child controls do not cover, back to front: gradient, double frame, rivets,
// gears, headings and status strip. PaintConsole hands it the off-screen DC, so later layers
// overwrite earlier ones without flicker.
void PaintConsoleBackground(HWND console, HDC dc) {
    RECT client;
    GetClientRect(console, &client);
    const int W = client.right;
    const int H = client.bottom;
    const auto D = ConsoleDip;

    FillVerticalGradient(dc, client, kBackgroundTop, kBackgroundBottom);
    // Outer brass frame inset 8 units, inner bronze one inset 12; at 144 DPI D(8) is 12 pixels.
    OutlineRect(dc, {D(8), D(8), W - D(8), H - D(8)}, D(2), THEME_BRASS);
    OutlineRect(dc, {D(12), D(12), W - D(12), H - D(12)}, 1, THEME_BRONZE);

    const POINT rivets[] = {{D(20), D(20)}, {W - D(20), D(20)}, {D(20), H - D(20)}, {W - D(20), H - D(20)}};
    for (const POINT& rivet : rivets) DrawRivet(dc, rivet.x, rivet.y, D(4));

    DrawGear(dc, W - D(52), D(54), D(20), 10, THEME_BRONZE);
    DrawGear(dc, W - D(82), D(72), D(12), 8, kCopper);

    // Right edges are measured from the client's right side, so headings stretch with the width;
    // the last entry is right-aligned on the register heading's row.
    const HeadingText headings[] = {
        {L"\x2699  TORVEX", &g_fontTitle, THEME_BRASS, 28, 22, 28, 62, DT_SINGLELINE | DT_VCENTER},
        {L"STEAMPUNK CONTROL CONSOLE \x00B7 launch any model", &g_fontSubtitle, THEME_MUTED, 30, 58, 28, 80,
         DT_SINGLELINE},
        {L"AGENT COMMAND", &g_fontLabel, THEME_CREAM, 30, 90, 30, 110, DT_SINGLELINE},
        {L"PROJECT REGISTER", &g_fontLabel, THEME_CREAM, 30, 152, 30, 172, DT_SINGLELINE},
        {L"mark one or several \x00B7 double-click launches", &g_fontSubtitle, THEME_MUTED, 30, 154, 30, 172,
         DT_SINGLELINE | DT_RIGHT},
    };
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
    for (const HeadingText& heading : headings) {
        DrawTextIn(dc, heading.text, *heading.font, heading.colour,
                   {D(heading.left), D(heading.top), W - D(heading.rightInset), D(heading.bottom)},
                   heading.format);
    }

    // The strip spans from 38 to 14 units above the bottom; over-long status text is cut with an
    // ellipsis at its end.
    const RECT strip = {D(14), H - D(38), W - D(14), H - D(14)};
    FillSolid(dc, strip, THEME_INK);
    OutlineRect(dc, strip, 1, THEME_BRONZE);
    DrawTextIn(dc, L"\x2022 " + g_statusText, g_fontMono, kTeal,
               {strip.left + D(10), strip.top, strip.right - D(8), strip.bottom},
               DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
}

// Double-buffers the paint: the background goes into a memory bitmap of the client's size and
// reaches the window in one blit. If the canvas cannot be made nothing is drawn, yet EndPaint
// still validates the region.
void PaintConsole(HWND console) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(console, &paint);
    RECT client;
    GetClientRect(console, &client);
    OffscreenCanvas canvas;
    if (OpenOffscreenCanvas(dc, client.right, client.bottom, &canvas)) {
        PaintConsoleBackground(console, canvas.dc);
        PresentOffscreenCanvas(dc, &canvas);
    }
    EndPaint(console, &paint);
}

// Pressed wins over hover, and hover applies only to the button ButtonHoverWndProc recorded. The
// border is inset one pixel, and a pressed caption shifts one unit right and down.
void DrawBrassButton(const DRAWITEMSTRUCT* item, const std::wstring& caption, bool accent) {
    const HDC dc = item->hDC;
    RECT rect = item->rcItem;
    const ButtonLook& look = accent ? kAccentLook : kPlainLook;
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    const GradientPair& pair = pressed ? look.pressed : (item->hwndItem == g_hoveredButton ? look.hover : look.normal);
    FillVerticalGradient(dc, rect, pair.top, pair.bottom);
    OutlineRect(dc, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, ConsoleDip(2), look.border);
    SetBkMode(dc, TRANSPARENT);
    if (pressed) OffsetRect(&rect, ConsoleDip(1), ConsoleDip(1));
    DrawTextIn(dc, caption, g_fontButton, look.text, rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// Paints the Run in Workbench checkbox: the background gradient, an 18-unit box centred
// vertically, a two-stroke check mark when on, and a word-wrapped caption right of the box.
void DrawWorkbenchToggle(const DRAWITEMSTRUCT* item, const std::wstring& caption, bool on) {
    const HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    const auto D = ConsoleDip;
    FillVerticalGradient(dc, r, kBackgroundTop, kBackgroundBottom);

    const int side = D(18);
    const int left = r.left + D(4);
    // For a 48-pixel item at 96 DPI, top is (48 - 18) / 2 = 15 pixels below the item's top.
    const int top = r.top + (r.bottom - r.top - side) / 2;
    const int right = left + side;
    const int bottom = top + side;
    const HBRUSH brush = CreateSolidBrush(on ? kCopper : THEME_PANEL);
    const HPEN pen = CreatePen(PS_SOLID, D(2), THEME_BRONZE);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, left, top, right, bottom);
    if (on) {
        const HPEN checkPen = CreatePen(PS_SOLID, D(2), THEME_INK);
        SelectObject(dc, checkPen);
        MoveToEx(dc, left + D(4), top + side / 2, nullptr);
        LineTo(dc, left + side / 2 - D(1), bottom - D(4));
        LineTo(dc, right - D(3), top + D(4));
        // The frame pen goes back in before the check pen is deleted, so the deleted pen is never
        // left selected.
        SelectObject(dc, pen);
        DeleteObject(checkPen);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);

    SetBkMode(dc, TRANSPARENT);
    DrawTextIn(dc, caption, g_fontLabel, on ? kCopper : THEME_MUTED, {right + D(8), r.top, r.right, r.bottom},
               DT_WORDBREAK | DT_VCENTER);
}

void DrawProjectRow(const DRAWITEMSTRUCT* item) {
    if (static_cast<int>(item->itemID) < 0) return;  // the empty list's focus notice
    const HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    const auto D = ConsoleDip;
    const bool marked = (item->itemState & ODS_SELECTED) != 0;
    // Marked rows get a gradient and a 3-unit teal bar at the left; unmarked rows alternate by
    // index parity, odd ones in the panel colour.
    if (marked) {
        FillVerticalGradient(dc, r, kMarkedRowTop, kMarkedRowBottom);
        FillSolid(dc, {r.left, r.top, r.left + D(3), r.bottom}, kTeal);
    } else {
        FillSolid(dc, r, (item->itemID % 2) ? THEME_PANEL : kEvenRow);
    }

    // An ID past the register's end draws an empty default entry instead of indexing out of range.
    static const ProjectEntry kNoEntry;
    const ProjectEntry& entry = item->itemID < g_projects.size() ? g_projects[item->itemID] : kNoEntry;

    SetBkMode(dc, TRANSPARENT);
    const std::wstring name = FolderDisplayName(entry.path);
    DrawTextIn(dc, name, g_fontLabel, marked ? THEME_INK : THEME_BRASS, {r.left + D(12), r.top, r.right - D(8), r.bottom},
               DT_SINGLELINE | DT_VCENTER);
    const int nameWidth = TextWidth(dc, g_fontLabel, name);

    const std::wstring command = L"\x203A " + entry.command;
    // Columns follow each other: the command starts 10 units after the name's measured width and
    // the path 12 after the command's; the path is shortened in its middle when it does not fit.
    const int commandLeft = r.left + D(12) + D(10) + nameWidth;
    DrawTextIn(dc, command, g_fontMono, marked ? kMarkedCommand : kTeal, {commandLeft, r.top, r.right - D(10), r.bottom},
               DT_SINGLELINE | DT_VCENTER);
    const int commandWidth = TextWidth(dc, g_fontMono, command);

    DrawTextIn(dc, entry.path, g_fontMono, marked ? kMarkedPath : THEME_MUTED,
               {commandLeft + commandWidth + D(12), r.top, r.right - D(10), r.bottom},
               DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS);
}

// Captions are made at draw time, so the launch caption follows the Workbench toggle and the
// account caption the sign-in state.
std::wstring ButtonCaption(int controlId) {
    switch (controlId) {
    case IDC_LAUNCH: return g_runInWorkbench ? L"\x26A1  LAUNCH \x2192 WORKBENCH" : L"\x26A1  LAUNCH SELECTED";
    case IDC_STATUSLINE: return L"STATUSLINE";
    case IDC_OPEN_FOLDER: return L"OPEN FOLDER";
    case IDC_ADD: return L"\x2795  ADD\x2026";
    case IDC_REMOVE: return L"\x2796  REMOVE";
    case IDC_WEBSITE: return L"\xD83C\xDF10  WEBSITE";
    case IDC_SET_CMD: return L"SET CMD";
    case IDC_WORKBENCH_BUTTON: return L"\x2339 WORKBENCH";
    case IDC_RUN_IN_WORKBENCH: return L"Run in\nWorkbench";
    case IDC_SHOW_ACCOUNT:
        return IsSignedIn() ? L"\xD83D\xDC64 " + GetAccountUsername() : std::wstring(L"\xD83D\xDC64 ACCOUNT");
    default: return {};
    }
}

// List items go to DrawProjectRow; the launch button gets the accent look, the toggle its
// checkbox, the other listed buttons the plain look; unknown IDs draw nothing.
void DrawConsoleItem(const DRAWITEMSTRUCT* item) {
    if (item->CtlType == ODT_LISTBOX) {
        DrawProjectRow(item);
        return;
    }
    const int id = static_cast<int>(item->CtlID);
    switch (id) {
    case IDC_LAUNCH: DrawBrassButton(item, ButtonCaption(id), true); break;
    case IDC_RUN_IN_WORKBENCH: DrawWorkbenchToggle(item, ButtonCaption(id), g_runInWorkbench); break;
    case IDC_STATUSLINE:
    case IDC_OPEN_FOLDER:
    case IDC_ADD:
    case IDC_REMOVE:
    case IDC_WEBSITE:
    case IDC_SET_CMD:
    case IDC_WORKBENCH_BUTTON:
    case IDC_SHOW_ACCOUNT: DrawBrassButton(item, ButtonCaption(id), false); break;
    default: break;
    }
}

// The first mouse move over a button makes it the hovered one, repaints it and requests
// WM_MOUSELEAVE; the leave clears the hover only while this button still holds it. Every message
// then goes on to DefSubclassProc.
LRESULT CALLBACK ButtonHoverWndProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR) {
    if (message == WM_MOUSEMOVE && g_hoveredButton != button) {
        g_hoveredButton = button;
        InvalidateRect(button, nullptr, TRUE);
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, button, 0};
        TrackMouseEvent(&track);
    } else if (message == WM_MOUSELEAVE && g_hoveredButton == button) {
        g_hoveredButton = nullptr;
        InvalidateRect(button, nullptr, TRUE);
    }
    return DefSubclassProc(button, message, wParam, lParam);
}
