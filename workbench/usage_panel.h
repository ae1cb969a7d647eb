// The usage panel: bars fed by the metrics file under the user's profile.
#pragma once
#include <windows.h>

#include <cstdint>

// The first line of the metrics file; negative values stand for missing ones.
struct UsageMetrics {
    bool loaded = false;
    int32_t ctxPercent = -1;
    int64_t ctxExtra = 0;
    int32_t fiveHourPercent = -1;
    int64_t fiveHourResetsAt = 0;
    int32_t sevenDayPercent = -1;
    int64_t sevenDayResetsAt = 0;
    double costUsd = -1.0;
};

// Reads g_metricsPath and replaces g_usage whole.
void LoadUsageMetrics();
// Paints the panel into panel (client coordinates of the Workbench).
void DrawUsagePanel(HDC dc, const RECT& panel);
