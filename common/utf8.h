// UTF-8 <-> UTF-16 through the platform's UTF-8 code page conversions.
#pragma once
#include <string>
#include <string_view>

// Invalid input is converted as the platform does (U+FFFD), never refused.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
