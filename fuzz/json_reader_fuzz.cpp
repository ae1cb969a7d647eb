// Reads arbitrary bodies with the JSON reader under a key taken from the input.
// Beyond not crashing: every string it accepts is valid UTF-8 that comes back
// unchanged through JsonEscapeUtf8 (as a value and as a key), nesting the body
// deeper finds the same string, and trailing bytes make the body unreadable.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "account/json_reader.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string key = provider.ConsumeRandomLengthString(24);
    const std::string body = provider.ConsumeRemainingBytesAsString();

    const double number = JsonGetNumber(body, key);
    Require(std::isfinite(number), "numbers are finite");
    (void)JsonNumberToInt64(number);
    (void)JsonNumberToInt64(number * 1e10);

    const std::string value = JsonGetString(body, key);
    if (value.empty()) return 0;
    Require(number == 0, "a value is a string or a number, not both");

    const std::string escapedKey = JsonEscapeUtf8(key);
    const std::string escapedValue = JsonEscapeUtf8(value);
    Require(JsonGetString("{\"v\":\"" + escapedValue + "\"}", "v") == value, "value round trip");
    Require(JsonGetString("{\"" + escapedKey + "\":\"" + escapedValue + "\"}", key) == value, "key round trip");
    Require(JsonGetString("[" + body + "]", key) == value, "same string one level deeper");
    Require(JsonGetString(body + " x", key).empty(), "trailing bytes make the body unreadable");
    return 0;
}
