// The JSON reader finds a key only where it stands as a key, decodes escapes,
// and reads nothing at all from a body that is not well-formed JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "account/json_reader.h"

namespace {

using namespace std::string_literals;

// One lookup: the body, the key asked for and the string JsonGetString must return. An empty
// expected value stands for a missing key, a value that is not a string and a malformed body
// alike, so these cases cannot tell any of them from a present empty string.
struct StringCase {
    const char* name;
    std::string body;
    const char* key;
    std::string expected;
};

// The cases fall into three groups: values that must be decoded, members that look like the key
// but are not it, and bodies that must yield nothing as a whole. The nested cases show that the
// search walks into objects and arrays and takes the first member with the key in document order,
// not the outermost one. A key spelled with escapes matches once it is decoded.
const StringCase kStringCases[] = {
    {"plainValue", R"({"token":"abc"})", "token", "abc"},
    {"missingKey", R"({"other":"abc"})", "token", ""},
    {"emptyValue", R"({"token":""})", "token", ""},
    {"keyThatBeginsAlike", R"({"tokens":"x","token":"y"})", "token", "y"},
    {"blanksAndLineBreaks", "{ \"token\" :\r\n\t\"abc\" }", "token", "abc"},
    {"nestedKeyIsFound", R"({"user":{"username":"ada"}})", "username", "ada"},
    {"firstInDocumentOrder", R"({"a":{"name":"inner"},"name":"outer"})", "name", "inner"},
    {"keyInsideArrayOfObjects", R"({"list":[1,{"name":"x"}]})", "name", "x"},
    {"escapedLineBreakIsDecoded", R"({"error":"a\nb"})", "error", "a\nb"},
    {"escapedQuoteAndBackslash", R"({"error":"say \"hi\" \\ now"})", "error", "say \"hi\" \\ now"},
    {"unicodeEscape", R"({"name":"caf\u00e9"})", "name", "caf\xC3\xA9"},
    {"surrogatePair", R"({"name":"\ud83d\ude00"})", "name", "\xF0\x9F\x98\x80"},
    {"rawUtf8", "{\"name\":\"\xE2\x82\xAC\"}", "name", "\xE2\x82\xAC"},
    {"escapedNul", R"({"name":"a\u0000b"})", "name", "a\0b"s},
    {"escapedKeyName", R"({"tok\u0065n":"abc"})", "token", "abc"},
    {"slashEscape", R"({"url":"https:\/\/x"})", "url", "https://x"},
    // The substring reader's faults: every one of these read something.
    {"nullTokenBeforeError", R"({"token":null,"error":"Email not verified"})", "token", ""},
    {"numberValueIsNotAString", R"({"token":5,"x":"next"})", "token", ""},
    {"objectValueIsNotAString", R"({"token":{"a":"b"}})", "token", ""},
    {"arrayValueIsNotAString", R"({"token":["abc"]})", "token", ""},
    {"valueEqualToKeyName", R"({"kind":"token","id":"ABC","token":"real"})", "token", "real"},
    {"valueEqualToKeyNameNoKey", R"({"kind":"token","id":"ABC"})", "token", ""},
    {"keyNameInsideAString", R"({"note":"\"token\":\"fake\"","token":"real"})", "token", "real"},
    {"firstOccurrenceDecidesEvenIfNotString", R"({"token":1,"token":"later"})", "token", ""},
    {"stringInArrayIsNoKey", R"(["token","abc"])", "token", ""},
    // Malformed bodies give nothing, even where the member is readable.
    {"emptyBody", "", "token", ""},
    {"truncated", R"({"token":"abc")", "token", ""},
    {"unterminatedString", R"({"token":"abc)", "token", ""},
    {"trailingGarbage", R"({"token":"abc"} x)", "token", ""},
    {"twoDocuments", R"({"token":"abc"}{})", "token", ""},
    {"singleQuotes", R"({'token':'abc'})", "token", ""},
    {"trailingComma", R"({"token":"abc",})", "token", ""},
    {"rawControlByte", "{\"token\":\"a\tb\"}", "token", ""},
    {"badEscape", R"({"token":"a\qb"})", "token", ""},
    {"loneHighSurrogate", R"({"token":"\ud83d"})", "token", ""},
    {"loneLowSurrogate", R"({"token":"\ude00"})", "token", ""},
    {"invalidUtf8", "{\"token\":\"\xC3\x28\"}", "token", ""},
    {"overlongUtf8", "{\"token\":\"\xC0\xAF\"}", "token", ""},
    {"embeddedNulByte", "{\"token\":\"abc\"}\0 junk"s, "token", ""},
    {"numberOutOfRange", R"({"token":"abc","n":1e999})", "token", ""},
    {"htmlErrorPage", "<html><body>502 Bad Gateway</body></html>", "token", ""},
};

// GoogleTest prints a parameter through a PrintTo overload declared beside its type. Printing only
// the name keeps failure messages short instead of dumping the raw body bytes.
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

class JsonGetStringTable : public testing::TestWithParam<StringCase> {};

TEST_P(JsonGetStringTable, ReadsTheKeysStringValue) {
    const StringCase& c = GetParam();
    EXPECT_EQ(JsonGetString(c.body, c.key), c.expected);
}

// The generator uses each case's name as the test name, so every name in the table must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, JsonGetStringTable, testing::ValuesIn(kStringCases),
                         [](const testing::TestParamInfo<StringCase>& info) { return info.param.name; });

struct NumberCase {
    const char* name;
    std::string body;
    const char* key;
    double expected;
};

// Numbers follow the string rule: a value at the key that is not a valid JSON number, or any fault
// in the body, reads as 0. A missing key and a real zero therefore look the same. Literals beyond
// double range, such as 1e999 or a one followed by 400 zeros, must give 0 rather than infinity.
const NumberCase kNumberCases[] = {
    {"integer", R"({"points":1234})", "points", 1234},
    {"negative", R"({"points":-17})", "points", -17},
    {"fraction", R"({"ai_cost":12.345})", "ai_cost", 12.345},
    {"exponent", R"({"n":1e3})", "n", 1000},
    {"blankBeforeValue", R"({"n": 42})", "n", 42},
    {"lineBreakBeforeValue", "{\"n\":\n42}", "n", 42},
    {"beyond64Bits", R"({"n":18446744073709551616})", "n", 18446744073709551616.0},
    {"large", R"({"n":1e300})", "n", 1e300},
    {"nested", R"({"stats":{"sessions":7}})", "sessions", 7},
    {"missing", R"({"points":1})", "sessions", 0},
    {"quotedNumber", R"({"n":"42"})", "n", 0},
    {"nullValue", R"({"n":null})", "n", 0},
    {"trueValue", R"({"n":true})", "n", 0},
    {"valueEqualToKeyName", R"({"kind":"n","m":5})", "n", 0},
    {"beyondDoubleRange", R"({"n":1e999})", "n", 0},
    {"hugeInteger", "{\"n\":1" + std::string(400, '0') + "}", "n", 0},
    {"nanLiteral", R"({"n":NaN})", "n", 0},
    {"infinityLiteral", R"({"n":Infinity})", "n", 0},
    {"leadingPlus", R"({"n":+1})", "n", 0},
    {"leadingZero", R"({"n":01})", "n", 0},
    {"dangling", R"({"n":1-2})", "n", 0},
    {"malformedElsewhere", R"({"n":5,)", "n", 0},
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class JsonGetNumberTable : public testing::TestWithParam<NumberCase> {};

TEST_P(JsonGetNumberTable, ReadsTheKeysNumber) {
    const NumberCase& c = GetParam();
    // Exact equality is required, so the reader must round each number to the same double that the
    // matching C++ literal gives.
    EXPECT_EQ(JsonGetNumber(c.body, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonGetNumberTable, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// The conversion drops the fraction toward zero and saturates at the int64 limits. Infinities map
// to the matching limit and NaN maps to 0.
TEST(JsonNumberToInt64, TruncatesTowardZeroAndClamps) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // A double cannot hold 9007199254740993.0, so that literal is already 9007199254740992 (2 to
    // the 53rd) before the call. 2 to the 63rd, 9223372036854775808, is one past the int64 maximum
    // and must clamp, while the double just below it converts exactly.
    const struct {
        double value;
        int64_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0, 0},
        {9007199254740993.0, 9007199254740992},
        {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
        {9223372036854775808.0, kMax},
        {1e300, kMax},
        {-9223372036854775808.0, kMin},
        {-1e300, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonNumberToInt64(c.value), c.expected) << c.value;
}

// Only the double quote, the backslash and bytes below 0x20 change. A line feed gets its short
// escape, and every other control byte, carriage return and tab included, gets a lowercase u00XX
// escape. DEL, the slash and multi-byte UTF-8 pass through untouched.
TEST(JsonEscapeUtf8, EscapesQuotesBackslashesAndEveryControlByte) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"line\nbreak", "line\\nbreak"},
        {"cr\rtab\t", "cr\\u000dtab\\u0009"},
        {"\x01\x1f"s, "\\u0001\\u001f"},
        {"nul\0end"s, "nul\\u0000end"},
        {"del\x7f", "del\x7f"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"/slash/", "/slash/"},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonEscapeUtf8(c.text), c.expected) << c.text;
}

// A body built from the escaped text must read back as every ASCII byte, NUL and multi-byte UTF-8
// unchanged, so the writer and the reader agree on each escape.
TEST(JsonEscapeUtf8, EveryByteRoundTripsThroughTheReader) {
    std::string all;
    for (int b = 1; b < 0x80; ++b) all += static_cast<char>(b);
    // The s suffix keeps the NUL byte; a plain literal would end the appended text at it.
    all += "\0\xC3\xA9\xF0\x9F\x98\x80"s;
    const std::string body = "{\"v\":\"" + JsonEscapeUtf8(all) + "\"}";
    EXPECT_EQ(JsonGetString(body, "v"), all);
}

// 200000 arrays are nested around the object. Removing the last closing bracket leaves one array
// unclosed, so the whole body becomes malformed and the same lookup must return empty.
TEST(JsonReader, DeepNestingIsReadWithoutExhaustingTheStack) {
    const int depth = 200000;
    std::string body = std::string(depth, '[') + R"({"token":"deep"})" + std::string(depth, ']');
    EXPECT_EQ(JsonGetString(body, "token"), "deep");
    body.pop_back();
    EXPECT_EQ(JsonGetString(body, "token"), "");
}

}  // namespace
