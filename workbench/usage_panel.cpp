// Usage panel: the metrics file's bars at the bottom of the tree column.
#include "workbench/usage_panel.h"

#include <string>

#include "common/paint.h"
#include "common/palette.h"
#include "workbench/workbench_state.h"

namespace {

constexpr COLORREF kCostColour = RGB(214, 176, 78);

// The texts are ASCII, so widening is one unit per byte.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Keeps only the low byte of each UTF-16 unit, which matches Widen only for ASCII labels.
std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

int64_t UnixTimeNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Joins the two 32-bit halves into one 64-bit tick count before the epoch shift.
    const ULONGLONG ticks = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return int64_t((ticks - 116444736000000000ULL) / 10000000ULL);  // 100 ns since 1601 -> seconds since 1970
}

}  // namespace

void LoadUsageMetrics()
{
    // Shared for deleting too, so a writer can replace the file by a rename while we read.
    const HANDLE file = CreateFileW(g_metricsPath.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing or unopenable file resets g_usage to its defaults, which are unloaded, so the
    // panel shows the hint text.
    if (file == INVALID_HANDLE_VALUE) {
        g_usage = UsageMetrics{};
        return;
    }
    char text[kMetricsReadLimit];
    DWORD length = 0;
    // A failed read counts as zero bytes. That parses as one empty field, so g_usage ends up
    // unloaded rather than keeping stale values.
    if (!ReadFile(file, text, sizeof text, &length, nullptr)) length = 0;
    CloseHandle(file);
    g_usage = ParseUsageMetrics(std::string_view(text, length));
}

void DrawUsageBarRow(UsageRowCursor& cursor, const wchar_t* label, int32_t percent, int64_t resetsAt)
{
    const HDC dc = cursor.dc;
    // resetsAt 0 yields an empty reset text, so the CTX row shows only its label and percent.
    const std::wstring row = Widen(FormatUsageRowText(Narrow(label), percent, FormatResetText(resetsAt, UnixTimeNow())));
    RECT textRect = {cursor.x, cursor.y, cursor.panel.right - WbDip(6), cursor.y + WbDip(14)};
    SetTextColor(dc, THEME_CREAM);
    DrawTextW(dc, row.c_str(), -1, &textRect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);

    const int top = cursor.y + WbDip(15);
    const RECT trough = {cursor.x, top, cursor.x + cursor.width, top + cursor.barHeight};
    FillSolid(dc, trough, THEME_INK);
    const int fill = UsageBarFill(percent, cursor.width);
    // UsageBarFill returns 0 for a negative percent, so a missing value leaves only the empty
    // trough.
    if (fill > 0) FillSolid(dc, {cursor.x, top, cursor.x + fill, top + cursor.barHeight}, UsageLevelColour(percent));

    // The outline is drawn after the fill, so the border stays visible over the coloured part.
    OutlineRect(dc, trough, 1, THEME_BRONZE);

    cursor.y += cursor.barHeight + cursor.rowGap;
}

void DrawUsagePanel(HDC dc, const RECT& panel)
{
    FillSolid(dc, panel, THEME_PANEL);
    const HPEN pen = CreatePen(PS_SOLID, 1, THEME_BRONZE);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, panel.left, panel.top, nullptr);
    LineTo(dc, panel.right, panel.top);
    SelectObject(dc, oldPen);
    // The pen is deselected before it is deleted, because a GDI object still selected into a DC is
    // not freed.
    DeleteObject(pen);

    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ oldFont = SelectObject(dc, g_workbenchUiFont);
    RECT heading = {panel.left + WbDip(8), panel.top + WbDip(4), panel.right - WbDip(6), panel.top + WbDip(20)};
    SetTextColor(dc, THEME_BRASS);
    DrawTextW(dc, L"ACCOUNT", -1, &heading, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
    // The cost is drawn right-aligned in the same rectangle as the heading, only when loaded and
    // only when FormatCostText gives text.
    if (g_usage.loaded) {
        const std::wstring cost = Widen(FormatCostText(g_usage.costUsd));
        if (!cost.empty()) {
            SetTextColor(dc, kCostColour);
            DrawTextW(dc, cost.c_str(), -1, &heading, DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX);
        }
    }

    // The heading uses the UI font and the rows use the mono font. The font selected at 793 is
    // restored at the end.
    SelectObject(dc, g_workbenchMonoFont);
    if (!g_usage.loaded) {
        RECT body = {panel.left + WbDip(8), panel.top + WbDip(26), panel.right - WbDip(6), panel.bottom - WbDip(4)};
        SetTextColor(dc, THEME_MUTED);
        DrawTextW(dc, L"run claude to populate the bars", -1, &body, DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
    } else {
        // Rows start 26 dips below the panel top and inset 8 dips on each side. Each
        // DrawUsageBarRow call moves the cursor down for the next row.
        UsageRowCursor cursor = {dc, panel.left + WbDip(8), panel.top + WbDip(26), (panel.right - panel.left) - WbDip(16),
                                 WbDip(9), WbDip(20), panel};
        DrawUsageBarRow(cursor, L"CTX", g_usage.ctxPercent, 0);
        DrawUsageBarRow(cursor, L"5H ", g_usage.fiveHourPercent, g_usage.fiveHourResetsAt);
        DrawUsageBarRow(cursor, L"7D ", g_usage.sevenDayPercent, g_usage.sevenDayResetsAt);
    }
    SelectObject(dc, oldFont);
}
