#include "terminal/utf8_decode.h"

#include <cstdint>

namespace {

// Allowed range of the second byte for each lead byte that can start a well-formed
// sequence; the later continuation bytes are always 80..BF. Excluding overlongs,
// surrogates and code points above U+10FFFF this way makes every invalid sequence
// end at its maximal subpart, which becomes one U+FFFD.
struct LeadInfo {
    int length;  // 0: the byte can start nothing
    unsigned char secondLow;
    unsigned char secondHigh;
};

LeadInfo Lead(unsigned char b)
{
    if (b < 0x80) return {1, 0, 0};
    if (b < 0xC2) return {0, 0, 0};
    if (b < 0xE0) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b < 0xF0) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b < 0xF4) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

size_t Utf8ToUtf16Units(const unsigned char* bytes, size_t count, char16_t* out,
                        size_t capacity)
{
    size_t written = 0;
    auto emit = [&](char16_t unit) {
        if (written < capacity) out[written] = unit;
        ++written;
    };
    size_t i = 0;
    while (i < count) {
        unsigned char b = bytes[i];
        LeadInfo lead = Lead(b);
        if (lead.length == 1) {
            emit(b);
            ++i;
            continue;
        }
        if (lead.length == 0) {
            emit(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = b & (0x7F >> lead.length);
        size_t taken = 1;
        bool complete = true;
        for (int k = 1; k < lead.length; ++k) {
            unsigned char lo = k == 1 ? lead.secondLow : 0x80;
            unsigned char hi = k == 1 ? lead.secondHigh : 0xBF;
            if (i + taken >= count || bytes[i + taken] < lo || bytes[i + taken] > hi) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
        }
        i += taken;
        if (!complete) {
            emit(0xFFFD);
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            emit(char16_t(0xD800 + (cp >> 10)));
            emit(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            emit(char16_t(cp));
        }
    }
    return written <= capacity ? written : 0;
}
