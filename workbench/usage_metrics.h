// The metrics file's first line and the texts of the usage panel, without <windows.h>.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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

// At most this many bytes of the file are read, with one read from its start.
constexpr size_t kMetricsReadLimit = 511;
constexpr int kMetricsFieldCount = 7;

// Parses the first line of bytes (cut at kMetricsReadLimit): TAB-separated fields,
// at least seven, read as atol (32-bit, saturating), atoll (64-bit) and atof do.
// Empty fields keep their column's default; fewer than seven fields: not loaded.
UsageMetrics ParseUsageMetrics(std::string_view bytes);

// The C library's atol/atoll rules on a field that holds no NUL, saturating at the
// type's range as the platform's conversions do.
int32_t MetricsFieldToInt32(std::string_view field);
int64_t MetricsFieldToInt64(std::string_view field);
double MetricsFieldToDouble(std::string_view field);

// Largest cost shown; larger ones (and infinity) are shown as this value.
constexpr double kMaxShownCost = 999999999.99;
// "$%.2f" of the cost clamped to kMaxShownCost; empty for a missing cost (negative or NaN).
std::string FormatCostText(double costUsd);

// The time left until resetsAt (Unix seconds) at now: "%dh%02dm" below a day,
// "%dd%dh" from a day on, "0h00m" when past; empty when resetsAt is 0 or less.
std::string FormatResetText(int64_t resetsAt, int64_t now);
// "LBL  --" for a negative percent, else "LBL 42%  3h05m".
std::string FormatUsageRowText(std::string_view label, int32_t percent, std::string_view resetText);

// Level colour (COLORREF layout) of a bar; only for a percent of 0 or more.
uint32_t UsageLevelColour(int32_t percent);
// Filled width of a bar of the given width: none for a negative percent, full above 100.
int UsageBarFill(int32_t percent, int width);
