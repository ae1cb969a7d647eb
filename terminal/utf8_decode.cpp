#include "terminal/utf8_decode.h"

#include <cstdint>

namespace {

// Continuation bytes a lead byte announces; 0 for bytes that lead nothing.
int FollowingBytes(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one sequence whose lead byte is bytes[0] (at least 0x80). Sets *used to
// the bytes it consumed and returns the code point, or ~0 for one U+FFFD.
// The platform's rules, which the terminal must reproduce unit for unit:
// - a sequence cut short by the end of the input swallows the rest of the input;
// - a bad continuation byte ends the sequence before it;
// - an overlong form or a surrogate ends it at the first continuation byte, which
//   goes with it; a code point above U+10FFFF ends it before the second one.
uint32_t DecodeSequence(const unsigned char* bytes, size_t count, size_t* used)
{
    unsigned char lead = bytes[0];
    int following = FollowingBytes(lead);
    *used = 1;
    if (following == 0) return ~0u;
    if (size_t(following) + 1 > count) {
        *used = count;
        return ~0u;
    }
    uint32_t cp = lead & (0x7F >> (following + 1));
    for (int k = 1; k <= following; ++k) {
        unsigned char b = bytes[k];
        if (!IsContinuation(b)) return ~0u;
        cp = (cp << 6) | (b & 0x3F);
        int left = following - k;  // continuation bytes still to come
        if (left == 2 && cp < 0x10) {  // overlong 4-byte form
            *used = size_t(k) + 1;
            return ~0u;
        }
        if (left == 1) {
            if (cp >= (0x110000 >> 6)) return ~0u;  // above U+10FFFF
            *used = size_t(k) + 1;
            if (cp < 0x20) return ~0u;                                  // overlong 3-byte form
            if (cp >= (0xD800 >> 6) && cp <= (0xDFFF >> 6)) return ~0u;  // surrogate
            continue;
        }
        *used = size_t(k) + 1;
    }
    if (cp < 0x80) return ~0u;
    return cp;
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
        if (bytes[i] < 0x80) {
            emit(bytes[i]);
            ++i;
            continue;
        }
        size_t used = 0;
        uint32_t cp = DecodeSequence(bytes + i, count - i, &used);
        i += used;
        if (cp == ~0u) {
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
