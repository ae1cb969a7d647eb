/*
 * Builds the account window's texts without the platform headers: the stats block from the four
 * figures and the raw /api/me body, the HTTP error line, the sign-in form check and the login and
 * register JSON bodies. Numbers go through std::to_chars, so the output does not depend on the
 * locale, and every formatted byte is ASCII so it widens unit by unit. Achievements are found by a
 * substring search for each quoted id rather than by parsing the JSON. The request bodies take
 * values their caller has already escaped and add only member names, quotes, commas and braces.
 */
#include "account/account_text.h"

#include <charconv>

#include "account/json_reader.h"

// Listed in display order: FormatStatsText shows earned titles in this order, whatever order the
// body names them in.
const Achievement g_achievements[9] = {
    {"first_run", L"First Ignition"}, {"tokens_1m", L"Million Tokens"}, {"tokens_10m", L"Ten Million"},
    {"tokens_100m", L"Hundred Million"}, {"points_1k", L"Apprentice"}, {"points_10k", L"Engineer"},
    {"points_100k", L"Grandmaster"}, {"sessions_50", L"Regular"}, {"sessions_500", L"Machinist"},
};

namespace {

// ASCII only: every byte that reaches here comes from the formatters below.
void AppendAscii(std::wstring& out, std::string_view text) { out.append(text.begin(), text.end()); }

void AppendInteger(std::wstring& out, int64_t value) {
    // 24 bytes hold any int64_t; the longest text, the minimum, is 20 characters with its sign.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    AppendAscii(out, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

// Fixed notation with two decimals and a full stop whatever the locale. A
// finite double has at most 309 integer digits, so the buffer always fits.
void AppendCost(std::wstring& out, double cost) {
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, cost, std::chars_format::fixed, 2);
    // On a failure nothing is appended, so the line ends in "$"; 3.14159 gives "3.14".
    if (result.ec != std::errc()) return;
    AppendAscii(out, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

bool BodyNamesId(std::string_view body, const char* id) {
    // The quotes keep an id from matching inside a longer word: "first_run" in quotes is not found
    // in a body that only has "first_runner" in quotes.
    const std::string quoted = std::string("\"") + id + "\"";
    return body.find(quoted) != std::string_view::npos;
}

// Adds no escaping of its own, so the value must arrive escaped, for example from JsonEscape.
void AppendJsonMember(std::string& out, const char* name, std::string_view escapedValue) {
    out += '"';
    out += name;
    out += "\":\"";
    out += escapedValue;
    out += '"';
}

}  // namespace

std::wstring FormatStatsText(const StatsFigures& figures, std::string_view body) {
    std::wstring text = L"Points:    ";
    AppendInteger(text, JsonNumberToInt64(figures.points));
    text += L"\r\nTokens:    ";
    AppendInteger(text, JsonNumberToInt64(figures.aiTokens));
    text += L"\r\nSpent:     $";
    AppendCost(text, figures.aiCost);
    text += L"\r\nSessions:  ";
    AppendInteger(text, JsonNumberToInt64(figures.sessions));
    text += L"\r\n\r\nAchievements:\r\n";
    bool any = false;
    for (const Achievement& achievement : g_achievements) {
        if (!BodyNamesId(body, achievement.id)) continue;
        text += L"   - ";
        text += achievement.title;
        text += L"\r\n";
        any = true;
    }
    if (!any) text += L"   (none yet - launch agents to earn points)\r\n";
    return text;
}

std::wstring StatsHttpErrorText(uint32_t status) {
    return L"Could not load stats (HTTP " + std::to_wstring(status) + L").";
}

const wchar_t* CredentialsProblem(bool isRegister, std::wstring_view email, std::wstring_view username,
                                  std::wstring_view password) {
    if (isRegister) {
        // Registering needs all three fields and a password of at least kMinimumPasswordLength
        // units; a 7-unit password is refused with kRegisterNeedsText.
        if (email.empty() || username.empty() || password.size() < kMinimumPasswordLength) {
            return kRegisterNeedsText;
        }
        return nullptr;
    }
    // Logging in needs only a non-empty login value and password, with no minimum length.
    if (LoginValue(email, username).empty() || password.empty()) return kLoginNeedsText;
    return nullptr;
}

std::wstring_view LoginValue(std::wstring_view email, std::wstring_view username) {
    return username.empty() ? email : username;
}

std::string LoginBody(std::string_view escapedLogin, std::string_view escapedPassword) {
    // Example: login "ann" and password "pw" give {"login":"ann","password":"pw"}.
    std::string body = "{";
    AppendJsonMember(body, "login", escapedLogin);
    body += ',';
    AppendJsonMember(body, "password", escapedPassword);
    return body + "}";
}

std::string RegisterBody(std::string_view escapedEmail, std::string_view escapedUsername,
                         std::string_view escapedPassword) {
    std::string body = "{";
    AppendJsonMember(body, "email", escapedEmail);
    body += ',';
    AppendJsonMember(body, "username", escapedUsername);
    body += ',';
    AppendJsonMember(body, "password", escapedPassword);
    return body + "}";
}
