#include "terminal/utf8_decode.h"

size_t Utf8ToUtf16Units(const unsigned char*, size_t, char16_t*, size_t) { return 0; }
