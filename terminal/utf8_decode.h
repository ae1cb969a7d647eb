// UTF-8 to UTF-16 conversion of one character group (1 to 4 bytes), giving the
// same units as the platform conversion (MultiByteToWideChar, CP_UTF8, no flags):
// invalid input is not rejected but replaced by U+FFFD per maximal subpart.
#pragma once

#include <cstddef>

// Converts `count` bytes into at most `capacity` units. Returns the number of
// units, or 0 when count is 0 or the units do not fit (as the platform fails).
size_t Utf8ToUtf16Units(const unsigned char* bytes, size_t count, char16_t* out,
                        size_t capacity);
