// The portable UTF-8 group conversion against the platform's own conversion, over
// every 1-, 2- and 3-byte group, every 4-byte group of edge bytes and a large
// deterministic sample of further 4-byte groups, valid and invalid.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "terminal/utf8_decode.h"

namespace {

std::string Hex(const unsigned char* bytes, int count)
{
    std::string text;
    char part[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(part, sizeof part, "%02X ", bytes[i]);
        text += part;
    }
    return text;
}

// Compares both conversions of one group with ample room and with the room for
// two units that the parser gives; counts the mismatches and reports the first few.
struct Comparer {
    int mismatches = 0;

    void Check(const unsigned char* bytes, int count)
    {
        for (int capacity : {8, 2}) {
            wchar_t platform[8] = {};
            char16_t ours[8] = {};
            int expected = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes),
                                               count, platform, capacity);
            int got = int(Utf8ToUtf16Units(bytes, size_t(count), ours, size_t(capacity)));
            bool same = expected == got;
            for (int i = 0; same && i < got; ++i) same = char16_t(platform[i]) == ours[i];
            if (!same && ++mismatches <= 10) {
                ADD_FAILURE() << "group " << Hex(bytes, count) << "room " << capacity
                              << ": platform " << expected << " units, ours " << got
                              << " (first units " << std::hex << unsigned(platform[0]) << " "
                              << unsigned(ours[0]) << ")";
            }
        }
    }
};

// Byte values at the edges of every UTF-8 class.
const unsigned char kEdges[] = {0x00, 0x0A, 0x1B, 0x20, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                                0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1,
                                0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
constexpr int kEdgeCount = int(sizeof kEdges);

}  // namespace

TEST(Utf8GroupConversion, MatchesPlatformForEveryOneTwoAndThreeByteGroup)
{
    Comparer comparer;
    unsigned char group[3];
    for (int a = 0; a < 256; ++a) {
        group[0] = static_cast<unsigned char>(a);
        comparer.Check(group, 1);
        for (int b = 0; b < 256; ++b) {
            group[1] = static_cast<unsigned char>(b);
            comparer.Check(group, 2);
            for (int c = 0; c < 256; ++c) {
                group[2] = static_cast<unsigned char>(c);
                comparer.Check(group, 3);
            }
        }
    }
    EXPECT_EQ(comparer.mismatches, 0);
}

TEST(Utf8GroupConversion, MatchesPlatformForEdgeByteFourByteGroups)
{
    Comparer comparer;
    unsigned char group[4];
    for (int a = 0; a < kEdgeCount; ++a)
        for (int b = 0; b < kEdgeCount; ++b)
            for (int c = 0; c < kEdgeCount; ++c) {
                group[0] = kEdges[a];
                group[1] = kEdges[b];
                group[2] = kEdges[c];
                for (int d = 0; d < kEdgeCount; ++d) {
                    group[3] = kEdges[d];
                    comparer.Check(group, 4);
                }
            }
    EXPECT_EQ(comparer.mismatches, 0);
}

TEST(Utf8GroupConversion, MatchesPlatformForSampledFourByteGroups)
{
    // A fixed-seed generator that favours lead and continuation bytes, so most
    // groups are valid or nearly so.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    auto byte = [&](bool lead) -> unsigned char {
        uint32_t r = next();
        switch (r % 4) {
        case 0: return static_cast<unsigned char>(r >> 8);
        case 1: return static_cast<unsigned char>(0x80 | ((r >> 8) & 0x3F));
        default: return static_cast<unsigned char>(lead ? 0xC0 | ((r >> 8) & 0x3F)
                                                        : 0x80 | ((r >> 8) & 0x3F));
        }
    };
    Comparer comparer;
    unsigned char group[4];
    for (int i = 0; i < 4000000; ++i) {
        group[0] = byte(true);
        for (int k = 1; k < 4; ++k) group[k] = byte(false);
        comparer.Check(group, 4);
    }
    EXPECT_EQ(comparer.mismatches, 0);
}
