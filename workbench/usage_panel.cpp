// Usage panel: the least the window needs until the panel is built.
#include "workbench/usage_panel.h"

#include "common/palette.h"
#include "workbench/workbench_state.h"

void LoadUsageMetrics() { g_usage = UsageMetrics{}; }

void DrawUsagePanel(HDC dc, const RECT& panel) {
    HBRUSH brush = CreateSolidBrush(THEME_PANEL);
    FillRect(dc, &panel, brush);
    DeleteObject(brush);
}
