// Reading the web service's JSON answers and escaping text for the request
// bodies the callers write by hand. Platform-neutral: bytes in, bytes out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The string value of the first member named `key`, at any depth, in document
// order, with escapes decoded (UTF-8). Empty when the body is not well-formed
// JSON, the key is absent, or its value is not a string.
std::string JsonGetString(std::string_view body, std::string_view key);

// The number value of the first member named `key`, found as above; 0 when the
// body is not well-formed, the key is absent or its value is not a number.
// Numbers beyond the range of a double make the body malformed.
double JsonGetNumber(std::string_view body, std::string_view key);

// UTF-8 text escaped for use between the double quotes of a JSON string: '"'
// and '\' get a backslash, a line feed becomes \n, every other byte below 0x20
// becomes \u00XX; all other bytes pass unchanged.
std::string JsonEscapeUtf8(std::string_view utf8);

// A figure read with JsonGetNumber as a whole number: truncated toward zero and
// clamped to the 64-bit range (NaN gives 0), so no value reaches an
// out-of-range conversion.
int64_t JsonNumberToInt64(double value);
