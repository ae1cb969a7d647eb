/*
 * Turns the metrics file's first line into a UsageMetrics record and turns its values into the
 * usage panel's texts, colours and bar widths. ParseUsageMetrics cuts the bytes to the read limit
 * and to the first line, then splits them on TAB into seven fields. It converts each non-empty
 * field with the saturating integer parsers or with strtod for the cost. The Format functions and
 * the colour and fill helpers each take one value as the panel holds it and need no call order.
 */
#include "workbench/usage_metrics.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/palette.h"

namespace {

// isspace in the C locale; TAB, CR and LF never reach a field.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Leading blanks, an optional sign, decimal digits up to the first other byte;
// clamped to [low, high] as strtol/strtoll clamp.
int64_t ParseSaturated(std::string_view field, int64_t low, int64_t high)
{
    // Returns 0 when no digit follows the optional blanks and sign, as atol does for "" or "x".
    size_t i = 0;
    while (i < field.size() && IsCSpace(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // Accumulate the magnitude as unsigned, stopping once it passes either bound.
    const uint64_t limit = negative ? uint64_t(0) - uint64_t(low) : uint64_t(high);
    // For a negative field the limit is the magnitude of low, computed in unsigned arithmetic:
    // 2147483648 for int32, one more than high.
    uint64_t magnitude = 0;
    bool over = false;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        const unsigned digit = unsigned(field[i] - '0');
        // Once over, the remaining digits are only skipped, so "99999999999x" still ends at the x.
        if (over) continue;
        // This tests magnitude * 10 + digit > limit without overflowing. With limit 2147483647 and
        // magnitude 214748364, digit 7 passes ((2147483640) / 10 = 214748364) and digit 8 sets
        // over ((2147483639) / 10 = 214748363).
        if (magnitude > (limit - digit) / 10) {
            over = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    // An over-range field takes the bound on its side, so "-99999999999" gives low.
    if (over) return negative ? low : high;
    // Negation wraps in unsigned arithmetic, so a magnitude of 2147483648 with a minus sign gives
    // -2147483648 without signed overflow.
    return negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
}

}  // namespace

int32_t MetricsFieldToInt32(std::string_view field)
{
    // ParseSaturated has already clamped the value to int32's range, so this narrowing cast never
    // changes it.
    return int32_t(ParseSaturated(field, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t MetricsFieldToInt64(std::string_view field)
{
    return ParseSaturated(field, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

double MetricsFieldToDouble(std::string_view field)
{
    // strtod needs a terminated copy; a field is at most kMetricsReadLimit bytes.
    const std::string copy(field);
    // strtod returns 0.0 when the field holds no number. It follows the C locale's decimal point
    // and also accepts forms such as "inf" and "nan", which FormatCostText then clamps or drops.
    return std::strtod(copy.c_str(), nullptr);
}

UsageMetrics ParseUsageMetrics(std::string_view bytes)
{
    if (bytes.size() > kMetricsReadLimit) bytes = bytes.substr(0, kMetricsReadLimit);
    // The first line: up to the first CR or LF.
    const size_t end = bytes.find_first_of("\r\n");
    if (end != std::string_view::npos) bytes = bytes.substr(0, end);

    std::string_view fields[kMetricsFieldCount];
    int count = 0;
    size_t start = 0;
    // An eighth or later field is never read. The seventh field then ends at the seventh TAB. A
    // line without a TAB gives one field and stays unloaded.
    while (count < kMetricsFieldCount) {
        const size_t tab = bytes.find('\t', start);
        fields[count++] = bytes.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }

    UsageMetrics m;
    // A line of six TABs gives seven empty fields, so it counts as loaded with every column at its
    // default.
    if (count < kMetricsFieldCount) return m;
    m.loaded = true;
    if (!fields[0].empty()) m.ctxPercent = MetricsFieldToInt32(fields[0]);
    if (!fields[1].empty()) m.ctxExtra = MetricsFieldToInt64(fields[1]);
    if (!fields[2].empty()) m.fiveHourPercent = MetricsFieldToInt32(fields[2]);
    if (!fields[3].empty()) m.fiveHourResetsAt = MetricsFieldToInt64(fields[3]);
    if (!fields[4].empty()) m.sevenDayPercent = MetricsFieldToInt32(fields[4]);
    if (!fields[5].empty()) m.sevenDayResetsAt = MetricsFieldToInt64(fields[5]);
    if (!fields[6].empty()) m.costUsd = MetricsFieldToDouble(fields[6]);
    return m;
}

std::string FormatCostText(double costUsd)
{
    // NaN fails every comparison, so the negated test drops NaN as well as negative costs.
    if (!(costUsd >= 0)) return {};  // negative or NaN: no cost
    if (costUsd > kMaxShownCost) costUsd = kMaxShownCost;
    char text[32];
    // The clamp bounds the text at "$999999999.99", 13 bytes, well inside the buffer.
    std::snprintf(text, sizeof text, "$%.2f", costUsd);
    return text;
}

std::string FormatResetText(int64_t resetsAt, int64_t now)
{
    if (resetsAt <= 0) return {};
    if (now < 0) now = 0;
    // A reset time already past gives 0 seconds, shown as "0h00m".
    const int64_t seconds = resetsAt > now ? resetsAt - now : 0;
    const int64_t hours = seconds / 3600;
    char text[48];
    // For example, 11100 s is 3 h with (11100 - 10800) / 60 = 5 min, giving "3h05m". 100000 s is
    // 27 h, giving "1d3h".
    if (hours < 24)
        std::snprintf(text, sizeof text, "%" PRId64 "h%02" PRId64 "m", hours, (seconds - hours * 3600) / 60);
    else
        std::snprintf(text, sizeof text, "%" PRId64 "d%" PRId64 "h", hours / 24, hours % 24);
    return text;
}

std::string FormatUsageRowText(std::string_view label, int32_t percent, std::string_view resetText)
{
    std::string text(label);
    if (percent < 0) return text + "  --";
    char number[16];
    // For the label "5H " and 42 this adds " 42%  ", giving "5H  42%  " followed by the reset
    // text.
    std::snprintf(number, sizeof number, " %" PRId32 "%%  ", percent);
    return text + number + std::string(resetText);
}

uint32_t UsageLevelColour(int32_t percent)
{
    // From 85 up the bar is red, from 60 up amber, and below 60 green.
    if (percent >= 85) return ThemeRgb(205, 49, 49);
    if (percent >= 60) return ThemeRgb(214, 176, 78);
    return ThemeRgb(78, 201, 106);
}

int UsageBarFill(int32_t percent, int width)
{
    if (percent < 0 || width <= 0) return 0;
    if (percent > 100) return width;
    // The product is computed in 64 bits so that a large width cannot overflow. For example, 42%
    // of 200 px fills 84 px, and the division rounds down.
    return int(int64_t(percent) * width / 100);
}
