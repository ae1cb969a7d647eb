/*
 * Checks how a metrics file of tab-separated fields becomes the usage panel's texts.
 * ParseUsageMetrics reads at most kMetricsReadLimit bytes of the first line into a UsageMetrics
 * value, and its loaded flag says whether seven fields were found. The Format* helpers turn its
 * percents, reset times and cost into row and cost strings, while UsageLevelColour and
 * UsageBarFill pick a row's colour and bar length. TextsOf chains parsing and formatting so the
 * table test can compare whole texts. The later tests pin the field conversions, read limit, reset
 * spans, colour bounds and cost rounding one by one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "common/palette.h"
#include "workbench/usage_metrics.h"

namespace {

// These are the three colours UsageLevelColour returns; the cases below put the bounds at 60
// (green below, amber from it) and 85 (red from it).
constexpr uint32_t kRed = ThemeRgb(205, 49, 49);
constexpr uint32_t kAmber = ThemeRgb(214, 176, 78);
constexpr uint32_t kGreen = ThemeRgb(78, 201, 106);
// A fixed "now" keeps every reset text stable, and the cases write reset times as offsets from it.
constexpr int64_t kNow = 1700000000;

// The panel's three row texts and the cost text of a metrics file, as painted at kNow.
struct PanelTexts {
    // False when ParseUsageMetrics did not load the file; TextsOf then leaves all four strings
    // empty.
    bool loaded;
    std::string ctx, fiveHour, sevenDay, cost;
};

// The context row is formatted with a reset time of 0, which FormatResetText turns into an empty
// string, so its text is always the label and percent with two trailing blanks and no countdown.
PanelTexts TextsOf(const std::string& file)
{
    const UsageMetrics m = ParseUsageMetrics(file);
    if (!m.loaded) return {false, "", "", "", ""};
    return {true, FormatUsageRowText("CTX", m.ctxPercent, FormatResetText(0, kNow)),
            FormatUsageRowText("5H ", m.fiveHourPercent, FormatResetText(m.fiveHourResetsAt, kNow)),
            FormatUsageRowText("7D ", m.sevenDayPercent, FormatResetText(m.sevenDayResetsAt, kNow)),
            FormatCostText(m.costUsd)};
}

// Joins exactly seven fields with tabs and adds no line end, so each case appends "\n", "\r\n" or
// nothing itself.
std::string Line(const std::string& c0, const std::string& c1, const std::string& c2, const std::string& c3,
                 const std::string& c4, const std::string& c5, const std::string& c6)
{
    return c0 + "\t" + c1 + "\t" + c2 + "\t" + c3 + "\t" + c4 + "\t" + c5 + "\t" + c6;
}

// 3 h 5 min 30 s ahead has its seconds cut, not rounded, giving "3h05m"; 50 h ahead is past a day,
// so it shows as 2 days and 2 hours, "2d2h".
const std::string kIn3h05m30 = std::to_string(kNow + 3 * 3600 + 5 * 60 + 30);
const std::string kIn50h = std::to_string(kNow + 50 * 3600);

TEST(UsageMetrics, FileLinesBecomePanelTexts)
{
    // Field order is context percent, a context value the panel never shows, 5-hour percent and
    // reset time, 7-day percent and reset time, then cost in dollars.
    const std::string example = Line("42", "123456", "17", kIn3h05m30, "63", kIn50h, "1.5");
    // An empty or negative percent shows "--" and drops its reset text, and an empty reset time
    // gives no countdown. A number is read from the start of a field up to the first unusable
    // character, so "12abc" is 12 and " -5" is a negative percent, and a UTF-8 byte order mark
    // spoils only column 0. In "huge numbers", 99999999999 saturates to the int32 maximum, while
    // -99999999999 saturates to the minimum and so reads as "--".
    struct Case {
        const char* what;
        std::string file;
        PanelTexts want;
    } cases[] = {
        {"the worked example", example + "\n", {true, "CTX 42%  ", "5H  17%  3h05m", "7D  63%  2d2h", "$1.50"}},
        {"no line end", example, {true, "CTX 42%  ", "5H  17%  3h05m", "7D  63%  2d2h", "$1.50"}},
        {"CRLF reads like LF", example + "\r\nignored\tline", {true, "CTX 42%  ", "5H  17%  3h05m", "7D  63%  2d2h", "$1.50"}},
        {"later lines ignored", example + "\n1\t2\t3\t4\t5\t6\t7\n", {true, "CTX 42%  ", "5H  17%  3h05m", "7D  63%  2d2h", "$1.50"}},
        {"eight fields read like seven", example + "\textra\n", {true, "CTX 42%  ", "5H  17%  3h05m", "7D  63%  2d2h", "$1.50"}},
        {"six fields: placeholder", "42\t1\t17\t0\t63\t0\n", {false, "", "", "", ""}},
        {"seven fields cut by a CR: placeholder", "42\t1\t17\r\t0\t63\t0\t1\n", {false, "", "", "", ""}},
        {"empty file", "", {false, "", "", "", ""}},
        {"six empty tabs: all defaults", "\t\t\t\t\t\t", {true, "CTX  --", "5H   --", "7D   --", ""}},
        {"empty 5-hour column", Line("42", "", "", kIn3h05m30, "63", "", "0"), {true, "CTX 42%  ", "5H   --", "7D  63%  ", "$0.00"}},
        {"empty cost: no cost", Line("1", "", "2", "", "3", "", ""), {true, "CTX 1%  ", "5H  2%  ", "7D  3%  ", ""}},
        {"cost -1: no cost", Line("1", "", "2", "", "3", "", "-1"), {true, "CTX 1%  ", "5H  2%  ", "7D  3%  ", ""}},
        {"BOM makes column 0 read 0", "\xEF\xBB\xBF" + Line("42", "", "2", "", "3", "", "1"), {true, "CTX 0%  ", "5H  2%  ", "7D  3%  ", "$1.00"}},
        {"garbage reads 0", Line("abc", "x", "12abc", "soon", " -5", "", "cheap"), {true, "CTX 0%  ", "5H  12%  ", "7D   --", "$0.00"}},
        {"blanks and plus sign", Line("  +7", "", "\v9", "", "\f 3", "", " 2.25"), {true, "CTX 7%  ", "5H  9%  ", "7D  3%  ", "$2.25"}},
        {"past reset shows 0h00m", Line("1", "", "2", "1", "3", std::to_string(kNow - 1), "1"), {true, "CTX 1%  ", "5H  2%  0h00m", "7D  3%  0h00m", "$1.00"}},
        {"huge numbers saturate", Line("99999999999", "99999999999999999999999", "-99999999999", "99999999999999999999999", "150", "99999999999999999999999", "1e300"),
         {true, "CTX 2147483647%  ", "5H   --", "7D  150%  106751991147624d17h", "$999999999.99"}},
        {"infinite cost is clamped", Line("1", "", "2", "", "3", "", "1e999"), {true, "CTX 1%  ", "5H  2%  ", "7D  3%  ", "$999999999.99"}},
    };
    // SCOPED_TRACE puts the case's label on every failure reported inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PanelTexts got = TextsOf(c.file);
        EXPECT_EQ(got.loaded, c.want.loaded);
        EXPECT_EQ(got.ctx, c.want.ctx);
        EXPECT_EQ(got.fiveHour, c.want.fiveHour);
        EXPECT_EQ(got.sevenDay, c.want.sevenDay);
        EXPECT_EQ(got.cost, c.want.cost);
    }
}

TEST(UsageMetrics, KeepsRawValuesAndDefaults)
{
    // Empty fields take defaults rather than failing the line: -1 for a percent and 0 for a reset
    // time. A negative reset time such as -3 is kept as given.
    const UsageMetrics m = ParseUsageMetrics(Line("42", "123456", "", "-3", "63", "", "0.004"));
    EXPECT_TRUE(m.loaded);
    EXPECT_EQ(m.ctxPercent, 42);
    EXPECT_EQ(m.ctxExtra, 123456);
    EXPECT_EQ(m.fiveHourPercent, -1);
    EXPECT_EQ(m.fiveHourResetsAt, -3);
    EXPECT_EQ(m.sevenDayPercent, 63);
    EXPECT_EQ(m.sevenDayResetsAt, 0);
    // The cost is kept unrounded and rounded only when formatted, so 0.004 shows as "$0.00".
    EXPECT_DOUBLE_EQ(m.costUsd, 0.004);
    EXPECT_EQ(FormatCostText(m.costUsd), "$0.00");

    // Three fields are too few, so loaded stays false and the values keep their defaults, -1 for
    // both the context percent and the cost.
    const UsageMetrics none = ParseUsageMetrics("1\t2\t3");
    EXPECT_FALSE(none.loaded);
    EXPECT_EQ(none.ctxPercent, -1);
    EXPECT_DOUBLE_EQ(none.costUsd, -1.0);
}

// Only the first 511 bytes count: a seventh field that starts past them is missing,
// and one that straddles the cut keeps what came before it.
TEST(UsageMetrics, ReadsAtMost511Bytes)
{
    // Five numbers and five tabs, so the sixth field starts right after them.
    const std::string six = "1\t2\t3\t4\t5\t";
    // The spaces push the "7" to the last kept byte and the tab after it to index
    // kMetricsReadLimit, the first byte dropped. The kept text then ends inside the sixth field,
    // and the seventh never starts.
    std::string padded = six + std::string(kMetricsReadLimit - six.size() - 1, ' ') + "7\t9";
    ASSERT_EQ(padded.find("\t9"), kMetricsReadLimit);
    EXPECT_FALSE(ParseUsageMetrics(padded).loaded);

    // Here the seventh field starts two bytes before the limit, so only "12" of "12345" is read
    // and the cost is 12.
    std::string straddling = six + "6\t" + std::string(kMetricsReadLimit - six.size() - 4, ' ') + "12345";
    const UsageMetrics m = ParseUsageMetrics(straddling);
    EXPECT_TRUE(m.loaded);
    EXPECT_DOUBLE_EQ(m.costUsd, 12.0);
}

// The conversions read decimal text only. Values past a type's range stop at its minimum or
// maximum, and leading zeros are fine. A sign must touch the digits. "0x1F" gives 0 because only
// its leading 0 is read, and a comma ends a decimal, so "1,5" is 1.
TEST(UsageMetrics, FieldConversionsFollowTheCLibraryAndSaturate)
{
    EXPECT_EQ(MetricsFieldToInt32("2147483647"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(MetricsFieldToInt32("2147483648"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(MetricsFieldToInt32("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(MetricsFieldToInt32("-2147483649"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(MetricsFieldToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(MetricsFieldToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(MetricsFieldToInt64("-9223372036854775809"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(MetricsFieldToInt64("000000000000000000000000042"), 42);
    EXPECT_EQ(MetricsFieldToInt32("- 5"), 0);
    EXPECT_EQ(MetricsFieldToInt32("--5"), 0);
    EXPECT_EQ(MetricsFieldToInt32("0x1F"), 0);
    EXPECT_DOUBLE_EQ(MetricsFieldToDouble("1,5"), 1.0);
}

// A reset time of 0 or below means none and gives "", while a time already due or under a minute
// away gives "0h00m". Spans under a day show hours and minutes, longer ones days and hours. The
// span from -1000 to the int64 maximum is wider than int64 can hold, yet it gives the same text as
// the span from 0.
TEST(UsageMetrics, ResetTextsStayBounded)
{
    struct Case {
        int64_t resetsAt, now;
        const char* want;
    } cases[] = {
        {0, kNow, ""},
        {-5, kNow, ""},
        {kNow, kNow, "0h00m"},
        {kNow + 59, kNow, "0h00m"},
        {kNow + 23 * 3600 + 59 * 60 + 59, kNow, "23h59m"},
        {kNow + 24 * 3600, kNow, "1d0h"},
        {kNow + 50 * 3600, kNow, "2d2h"},
        {std::numeric_limits<int64_t>::max(), 0, "106751991167300d15h"},
        {std::numeric_limits<int64_t>::max(), -1000, "106751991167300d15h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resetsAt);
        EXPECT_EQ(FormatResetText(c.resetsAt, c.now), c.want);
    }
}

// Bar fill is percent × width / 100, kept within 0..width. So 59 of 200 gives 118, while 150 and
// the int32 maximum both fill all 200 without overflow.
TEST(UsageMetrics, LevelColoursAndBarFill)
{
    struct Case {
        int32_t percent;
        uint32_t colour;
        int fillOf200;
    } cases[] = {
        {0, kGreen, 0}, {59, kGreen, 118}, {60, kAmber, 120}, {84, kAmber, 168}, {85, kRed, 170},
        {100, kRed, 200}, {150, kRed, 200}, {std::numeric_limits<int32_t>::max(), kRed, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(UsageLevelColour(c.percent), c.colour);
        EXPECT_EQ(UsageBarFill(c.percent, 200), c.fillOf200);
    }
    // Negative percents and a zero width give an empty bar.
    EXPECT_EQ(UsageBarFill(-1, 200), 0);
    EXPECT_EQ(UsageBarFill(std::numeric_limits<int32_t>::min(), 200), 0);
    EXPECT_EQ(UsageBarFill(50, 0), 0);
    // The row text does not clamp: 150 shows as "150%" though the bar stops at full.
    EXPECT_EQ(FormatUsageRowText("5H ", 150, ""), "5H  150%  ");
    // Any negative percent shows "--" and its reset text is dropped.
    EXPECT_EQ(FormatUsageRowText("5H ", std::numeric_limits<int32_t>::min(), "x"), "5H   --");
}

// Costs show with two decimals, rounded to nearest, and anything above kMaxShownCost, infinity
// included, shows as that maximum. Negative values, NaN and minus infinity give "" for no cost.
TEST(UsageMetrics, CostTexts)
{
    EXPECT_EQ(FormatCostText(0.0), "$0.00");
    EXPECT_EQ(FormatCostText(1.005), "$1.00");  // binary 1.005 lies just below
    EXPECT_EQ(FormatCostText(12345.678), "$12345.68");
    EXPECT_EQ(FormatCostText(kMaxShownCost), "$999999999.99");
    EXPECT_EQ(FormatCostText(1e300), "$999999999.99");
    EXPECT_EQ(FormatCostText(std::numeric_limits<double>::infinity()), "$999999999.99");
    EXPECT_EQ(FormatCostText(-0.01), "");
    EXPECT_EQ(FormatCostText(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(FormatCostText(-std::numeric_limits<double>::infinity()), "");
}

}  // namespace
