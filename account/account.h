// The account client: sign-in state kept in the registry, requests to the web
// service and the JSON it answers with. User-interface thread unless noted.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "account/json_reader.h"
#include "common/utf8.h"  // Utf8ToWide, WideToUtf8: the account client's text conversions

// --- Account state ---------------------------------------------------------

// The bearer token of the signed-in user (empty: signed out) and the user's
// name as shown (may be empty while signed in).
extern std::wstring g_authToken;
extern std::wstring g_accountUsername;

// The service's base URL when the "ApiBase" setting does not name one.
constexpr const wchar_t* kDefaultApiBase = L"https://torvex.app";

// Restores the state from the registry; a token that cannot be unprotected, or
// that is not a usable token, leaves the user signed out (the value stays).
void LoadAccount();
// Signs in with the token and user name and stores both (the token protected
// for the current Windows user). Refuses a token that IsUsableToken rejects:
// then nothing changes and the result is false, which the caller treats as a
// failed sign-in.
bool SaveAccount(const std::wstring& token, const std::wstring& username);
// Empties the state and removes the stored "Token" and "Username".
void SignOut();
bool IsSignedIn();
std::wstring GetAccountUsername();
// The base URL for the next request, read from the registry on every call.
std::wstring GetApiBase();
// A token that may go into an Authorization header: non-empty printable ASCII
// without blanks or control characters.
bool IsUsableToken(const std::wstring& token);

// --- Requests ---------------------------------------------------------------
// Synchronous; any thread. True exactly when a whole response arrived (any HTTP
// status); false leaves status and body untouched. Only https URLs are used,
// except plain http to the local machine; redirects are not followed; a
// non-empty token must pass IsUsableToken; bodies over 1 MiB are refused.

// Whether the requests refuse this URL for its scheme (neither https nor plain
// http to this machine, or none that is known), so that a caller can name that
// cause rather than a network failure. False for other faults of form, such as
// a host or path too long.
bool UrlNeedsHttps(const std::wstring& url);

bool HttpGet(const std::wstring& url, const std::wstring& token, DWORD& status, std::string& body);
bool HttpPost(const std::wstring& url, const std::string& body, const std::wstring& token, DWORD& status,
              std::string& response);

// UTF-16 text as UTF-8, escaped for use between the double quotes of a JSON string.
std::string JsonEscape(const std::wstring& text);

// --- Account window and usage report -----------------------------------------

// Modal: returns when the account window is gone.
void ShowAccountWindow(HINSTANCE instance, HWND owner);
// Fire-and-forget usage report after a launch; does nothing while signed out.
void StartUsagePing();
