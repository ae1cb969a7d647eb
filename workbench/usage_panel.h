// The usage panel: bars fed by the metrics file under the user's profile.
#pragma once
#include <windows.h>

#include <cstdint>

#include "workbench/usage_metrics.h"

// Where one paint of the panel has got to: the next row starts at (x, y).
struct UsageRowCursor {
    HDC dc;
    int x;
    int y;
    int width;
    int barHeight;
    int rowGap;
    RECT panel;
};

// Reads the first line of g_metricsPath and replaces g_usage whole.
void LoadUsageMetrics();
// Paints the panel into panel (client coordinates of the Workbench).
void DrawUsagePanel(HDC dc, const RECT& panel);
// Paints one row (label, percent, time left until resetsAt) and advances the cursor.
void DrawUsageBarRow(UsageRowCursor& cursor, const wchar_t* label, int32_t percent, int64_t resetsAt);
