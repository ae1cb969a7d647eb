// The service's answers are read with a real JSON parser (RapidJSON's SAX
// reader): a key counts only where it stands as a key, and a body that is not
// well-formed JSON, in valid UTF-8, gives nothing at all.
#include "account/json_reader.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// RapidJSON validates the raw bytes but not what \u escapes decode to.
bool IsValidUtf8(const char* text, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned min = 0;
        unsigned codepoint = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, min = 0x80, codepoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, min = 0x800, codepoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, min = 0x10000, codepoint = lead & 0x07;
        } else {
            return false;
        }
        if (length - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            codepoint = (codepoint << 6) | (p[i + k] & 0x3F);
        }
        if (codepoint < min || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Finds the value of the first member named `key`, then reads on to the end so
// that a malformed body is known as such.
struct MemberFinder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MemberFinder> {
    enum class Kind { None, String, Number, Other };

    std::string_view key;
    bool nextIsTarget = false;
    bool found = false;
    Kind kind = Kind::None;
    std::string text;
    double number = 0;

    bool Value(Kind valueKind) {
        if (nextIsTarget) {
            nextIsTarget = false;
            found = true;
            kind = valueKind;
        }
        return true;
    }
    bool Null() { return Value(Kind::Other); }
    bool Bool(bool) { return Value(Kind::Other); }
    bool Int(int v) { return Num(v); }
    bool Uint(unsigned v) { return Num(v); }
    bool Int64(int64_t v) { return Num(static_cast<double>(v)); }
    bool Uint64(uint64_t v) { return Num(static_cast<double>(v)); }
    bool Double(double v) { return Num(v); }
    bool Num(double v) {
        if (nextIsTarget) number = v;
        return Value(Kind::Number);
    }
    bool String(const char* s, rapidjson::SizeType length, bool) {
        if (!IsValidUtf8(s, length)) return false;
        if (nextIsTarget) text.assign(s, length);
        return Value(Kind::String);
    }
    bool StartObject() { return Value(Kind::Other); }
    bool StartArray() { return Value(Kind::Other); }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        if (!IsValidUtf8(s, length)) return false;
        if (!found && std::string_view(s, length) == key) nextIsTarget = true;
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return true; }
    bool EndArray(rapidjson::SizeType) { return true; }
};

// The finder after reading the whole body; its kind is None when the body is
// malformed or has no such member.
MemberFinder FindMember(std::string_view body, std::string_view key) {
    MemberFinder finder;
    finder.key = key;
    // A NUL byte can stand nowhere in JSON text, and the parser would take it
    // for the end of the input.
    if (body.empty() || std::memchr(body.data(), '\0', body.size()) != nullptr) return finder;
    rapidjson::MemoryStream stream(body.data(), body.size());
    rapidjson::Reader reader;
    // Iterative: deep nesting costs heap, not stack.
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(stream, finder);
    if (result.IsError()) finder.kind = MemberFinder::Kind::None;
    return finder;
}

}  // namespace

std::string JsonGetString(std::string_view body, std::string_view key) {
    MemberFinder finder = FindMember(body, key);
    return finder.kind == MemberFinder::Kind::String ? std::move(finder.text) : std::string();
}

double JsonGetNumber(std::string_view body, std::string_view key) {
    const MemberFinder finder = FindMember(body, key);
    if (finder.kind != MemberFinder::Kind::Number || !std::isfinite(finder.number)) return 0;
    return finder.number;
}

std::string JsonEscapeUtf8(std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (byte < 0x20) {
            escaped += "\\u00";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

int64_t JsonNumberToInt64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double; everything at or beyond it is clamped.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}
