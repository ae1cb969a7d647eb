// Who is signed in, kept under the settings key: the token protected for the
// current Windows user, the user name in clear, and an optional base URL.
#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "account/account.h"
#include "account/account_store.h"
#include "common/settings_key.h"

// The in-memory sign-in state, written by LoadAccount, SaveAccount and SignOut below; an empty
// token means signed out.
std::wstring g_authToken;
std::wstring g_accountUsername;

namespace {

constexpr const wchar_t* kTokenValue = L"Token";
constexpr const wchar_t* kUsernameValue = L"Username";
constexpr const wchar_t* kApiBaseValue = L"ApiBase";
constexpr DWORD kUsernameBufferBytes = 256;  // 127 characters and the terminator
constexpr DWORD kApiBaseBufferBytes = 1024;  // 511 characters and the terminator

// The token's clear bytes, or false when the blob cannot be unprotected.
bool UnprotectToken(std::vector<BYTE>& blob, std::string& clear) {
    // CryptUnprotectData allocates the clear copy itself; it is zeroed before LocalFree so only
    // the std::string holds the token, and the caller wipes that in turn.
    DATA_BLOB in = {static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB out = {};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) return false;
    clear.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

// The text of a zero-filled buffer up to its first NUL, never beyond its end.
std::wstring TextUpToNul(const wchar_t* units, size_t capacity) {
    // Example: a 128-unit name buffer filled completely with no terminator yields all 128 units
    // rather than a read past the array.
    size_t length = 0;
    while (length < capacity && units[length] != L'\0') ++length;
    return std::wstring(units, length);
}

}  // namespace

bool IsUsableToken(const std::wstring& token) {
    if (token.empty()) return false;
    for (wchar_t c : token) {
        // 0x20 and below are the space and the control characters, 0x7F and above are DEL and
        // everything outside ASCII; so "ab c" and "abé" are both refused.
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return true;
}

void LoadAccount() {
    HKEY key = nullptr;
    // Without the settings key nothing is read and the state stays as it was.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;

    DWORD size = 0;
    // This first query has no buffer and only asks for the size; a zero-length value counts as no
    // token.
    if (RegQueryValueExW(key, kTokenValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size != 0) {
        std::vector<BYTE> blob(size);
        DWORD read = size;
        std::string clear;
        if (RegQueryValueExW(key, kTokenValue, nullptr, nullptr, blob.data(), &read) == ERROR_SUCCESS &&
            UnprotectToken(blob, clear)) {
            const std::wstring token = Utf8ToWide(clear);
            SecureZeroMemory(clear.data(), clear.size());
            // An unusable token is dropped here, so g_authToken keeps its earlier value and the
            // stored blob is left in place.
            if (IsUsableToken(token)) g_authToken = token;
        }
    }

    wchar_t name[kUsernameBufferBytes / sizeof(wchar_t)] = {};
    DWORD nameBytes = kUsernameBufferBytes;
    // A name longer than 127 characters makes this query fail, leaving g_accountUsername
    // unchanged.
    if (RegQueryValueExW(key, kUsernameValue, nullptr, nullptr, reinterpret_cast<BYTE*>(name), &nameBytes) ==
        ERROR_SUCCESS) {
        g_accountUsername = TextUpToNul(name, kUsernameBufferBytes / sizeof(wchar_t));
    }
    RegCloseKey(key);
}

bool StoreAccountValues(HKEY key, const BYTE* protectedToken, DWORD protectedBytes, const std::wstring& username) {
    // The name is written only after the token, so a failure at either step reaches the cleanup
    // below.
    bool stored = protectedToken != nullptr &&
                  RegSetValueExW(key, kTokenValue, 0, REG_BINARY, protectedToken, protectedBytes) == ERROR_SUCCESS;
    if (stored) {
        // The byte count includes the terminator: "ann" is 3 units plus 1, times 2 bytes, giving
        // 8.
        const DWORD nameBytes = static_cast<DWORD>((username.size() + 1) * sizeof(wchar_t));
        stored = RegSetValueExW(key, kUsernameValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(username.c_str()),
                                nameBytes) == ERROR_SUCCESS;
    }
    if (!stored) {
        // Better signed out at the next start than another account's token under this name.
        RegDeleteValueW(key, kTokenValue);
        RegDeleteValueW(key, kUsernameValue);
    }
    return stored;
}

bool SaveAccount(const std::wstring& token, const std::wstring& username) {
    if (!IsUsableToken(token)) return false;
    // Memory is updated before any storage step, so the sign-in holds for this run whatever the
    // registry steps do.
    g_authToken = token;
    g_accountUsername = username;

    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return true;  // signed in for this run only
    }
    std::string clear = WideToUtf8(token);
    DATA_BLOB in = {static_cast<DWORD>(clear.size()), reinterpret_cast<BYTE*>(clear.data())};
    DATA_BLOB out = {};
    if (CryptProtectData(&in, L"torvex", nullptr, nullptr, nullptr, 0, &out)) {
        // On failure StoreAccountValues has already removed both values, so the next LoadAccount
        // finds no token and starts signed out.
        StoreAccountValues(key, out.pbData, out.cbData, username);
        LocalFree(out.pbData);
    } else {
        StoreAccountValues(key, nullptr, 0, username);
    }
    // The UTF-8 copy is wiped on both paths once the blob has been written or given up.
    SecureZeroMemory(clear.data(), clear.size());
    RegCloseKey(key);
    return true;
}

void SignOut() {
    // Memory is cleared first, so the user is signed out for this run even when the key cannot be
    // opened.
    g_authToken.clear();
    g_accountUsername.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, kTokenValue);
    RegDeleteValueW(key, kUsernameValue);
    RegCloseKey(key);
}

bool IsSignedIn() { return !g_authToken.empty(); }

std::wstring GetAccountUsername() { return g_accountUsername; }

std::wstring GetApiBase() {
    std::wstring base = kDefaultApiBase;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return base;
    wchar_t text[kApiBaseBufferBytes / sizeof(wchar_t)] = {};
    DWORD bytes = kApiBaseBufferBytes;
    DWORD type = REG_NONE;
    // Only a non-empty REG_SZ overrides the default; another type, an empty string or a value over
    // 511 characters (the query fails) keeps kDefaultApiBase.
    if (RegQueryValueExW(key, kApiBaseValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) ==
            ERROR_SUCCESS &&
        type == REG_SZ && text[0] != L'\0') {
        base = TextUpToNul(text, kApiBaseBufferBytes / sizeof(wchar_t));
    }
    RegCloseKey(key);
    return base;
}
