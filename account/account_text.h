// Texts of the account window and the usage report, without <windows.h>: the
// stats block, the achievements, the request bodies and the form checks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// An achievement the web service can grant; earned when the "/api/me" answer
// names its id in double quotes anywhere in the body.
struct Achievement {
    const char* id;
    const wchar_t* title;
};
extern const Achievement g_achievements[9];

// The four figures of "/api/me" as the JSON reader returned them.
struct StatsFigures {
    double points = 0;
    double aiTokens = 0;
    double aiCost = 0;
    double sessions = 0;
};

// The stats block for a successful "/api/me" answer: the figures (whole ones
// truncated toward zero and clamped to 64 bits), then the earned achievements
// found in the body (or a hint when there are none). Grows with its figures,
// so even absurd ones are written in full.
std::wstring FormatStatsText(const StatsFigures& figures, std::string_view body);
std::wstring StatsHttpErrorText(uint32_t status);

// The sign-in form's check: the text to show when the fields cannot be sent,
// or null when they can. Blanks count as filled in.
const wchar_t* CredentialsProblem(bool isRegister, std::wstring_view email, std::wstring_view username,
                                  std::wstring_view password);
// Logging in takes the user name field, or the e-mail field when it is empty.
std::wstring_view LoginValue(std::wstring_view email, std::wstring_view username);

// Request bodies, from values already escaped for a JSON string.
std::string LoginBody(std::string_view escapedLogin, std::string_view escapedPassword);
std::string RegisterBody(std::string_view escapedEmail, std::string_view escapedUsername,
                         std::string_view escapedPassword);
constexpr const char* kUsageReportBody = "{\"sessions\":1}";

constexpr const wchar_t* kSignInTitle = L"Torvex \x2014 Sign in / Register";
constexpr const wchar_t* kStatsTitle = L"Torvex Account";
constexpr const wchar_t* kSignedInAsText = L"Signed in as ";
constexpr const wchar_t* kOfflineHintText = L"Works offline \x2014 login is optional.";
constexpr const wchar_t* kRegisterNeedsText = L"email, username & 8+ char password needed";
constexpr const wchar_t* kLoginNeedsText = L"login & password needed";
constexpr const wchar_t* kConnectingText = L"Connecting\x2026";
constexpr const wchar_t* kSignInNetworkErrorText = L"Network error (offline?)";
constexpr const wchar_t* kSignInFailedText = L"Failed";
constexpr const wchar_t* kStatsNetworkErrorText = L"Network error \x2014 are you offline?";
// In place of either network text when the service address would be refused.
constexpr const wchar_t* kServiceNeedsHttpsText = L"The service address (ApiBase) must use https.";
constexpr size_t kMinimumPasswordLength = 8;  // UTF-16 code units, for new accounts
