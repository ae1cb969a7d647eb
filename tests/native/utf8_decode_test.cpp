// The UTF-8 group conversion on its own: the platform's unit counts for valid,
// invalid and cut groups, and its failure when the units do not fit. (The
// comparison with the platform itself runs under Wine.)
#include <gtest/gtest.h>

#include <string>

#include "terminal/utf8_decode.h"

namespace {

struct Case {
    std::string bytes;
    std::u16string units;  // with ample room
};

const Case kCases[] = {
    {"A", u"A"},
    {"\x7f", u"\x7f"},
    {"\xc3\xa9", u"\u00e9"},
    {"\xe4\xb8\xad", u"\u4e2d"},
    {"\xf0\x9f\x98\x80", u"\U0001F600"},
    {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
    {"\x80", u"\ufffd"},
    {"\x80" "A", u"\ufffdA"},
    {"\xc0\xaf", u"\ufffd\ufffd"},          // C0 and C1 lead nothing
    {"\xe0\x80\xaf", u"\ufffd\ufffd"},      // overlong: the first continuation goes with it
    {"\xed\xa0\x80", u"\ufffd\ufffd"},      // surrogate: likewise
    {"\xf0\x8f\xbf\xbf", u"\ufffd\ufffd\ufffd"},
    {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd"},  // above U+10FFFF: the second continuation is left
    {"\xf5\x80", u"\ufffd\ufffd"},
    {"\xe9" "AB", u"\ufffdAB"},             // a bad continuation ends the sequence before it
    {"\xe4\xb8", u"\ufffd"},                // cut by the end: one unit for the rest
    {"\xf1\xbf" "v", u"\ufffd"},            // ... even an ASCII byte inside the announced length
    {"\xeb\x82\xf4" "D", u"\ufffd\ufffd"},
};

TEST(Utf8ToUtf16Units, PlatformUnitsForValidAndInvalidGroups)
{
    for (const Case& c : kCases) {
        char16_t out[8] = {};
        size_t n = Utf8ToUtf16Units(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                    c.bytes.size(), out, 8);
        EXPECT_EQ(std::u16string(out, n), c.units) << c.bytes.size() << " bytes from " << int(uint8_t(c.bytes[0]));
    }
}

TEST(Utf8ToUtf16Units, FailsWhenTheUnitsDoNotFitOrNothingIsGiven)
{
    const unsigned char three[] = {0xE9, 'A', 'B'};
    char16_t out[2] = {};
    EXPECT_EQ(Utf8ToUtf16Units(three, 3, out, 2), 0u);
    const unsigned char pair[] = {0xF0, 0x9F, 0x98, 0x80};
    EXPECT_EQ(Utf8ToUtf16Units(pair, 4, out, 2), 2u);
    EXPECT_EQ(Utf8ToUtf16Units(pair, 4, out, 1), 0u);
    EXPECT_EQ(Utf8ToUtf16Units(pair, 0, out, 2), 0u);
}

}  // namespace
