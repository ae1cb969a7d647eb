// The sign-in state in the registry: the token only in protected form, what a
// restart restores, and what damaged or odd values do.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account/account.h"
#include "account/account_store.h"
#include "common/settings_key.h"
#include "registry_values.h"

namespace {

using namespace registry_values;
using namespace std::string_literals;

// Removes the whole settings key under the current user, so a test starts with no stored token,
// name or API base.
void DeleteSettingsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }

// A byte search that shows the token's clear text appears in the stored blob in neither UTF-8 nor
// UTF-16 form.
bool Contains(const std::vector<BYTE>& haystack, const void* needle, size_t length) {
    const BYTE* begin = static_cast<const BYTE*>(needle);
    return std::search(haystack.begin(), haystack.end(), begin, begin + length) != haystack.end();
}

// Protects bytes with the Data Protection API for the current user with no extra entropy, giving
// blobs that tests can write in place of a saved token. An empty vector means protection failed.
std::vector<BYTE> Protect(const std::string& clear) {
    DATA_BLOB in = {static_cast<DWORD>(clear.size()), reinterpret_cast<BYTE*>(const_cast<char*>(clear.data()))};
    DATA_BLOB out = {};
    if (!CryptProtectData(&in, L"torvex", nullptr, nullptr, nullptr, 0, &out)) return {};
    std::vector<BYTE> blob(out.pbData, out.pbData + out.cbData);
    // CryptProtectData allocates the output buffer, and LocalFree releases it once it has been
    // copied.
    LocalFree(out.pbData);
    return blob;
}

// A fresh start of the program: empty globals, then LoadAccount.
void Restart() {
    g_authToken.clear();
    g_accountUsername.clear();
    LoadAccount();
}

// Wipes the key and the globals both before and after each test, because the registry outlives the
// process and the globals outlive a test.
class AccountState : public testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        g_authToken.clear();
        g_accountUsername.clear();
    }
    void TearDown() override {
        DeleteSettingsKey();
        g_authToken.clear();
        g_accountUsername.clear();
    }
};

TEST_F(AccountState, FirstStartIsSignedOutWithTheDefaultBase) {
    Restart();
    EXPECT_FALSE(IsSignedIn());
    EXPECT_EQ(GetAccountUsername(), L"");
    EXPECT_EQ(GetApiBase(), kDefaultApiBase);
    // The default base must be an https URL with no trailing slash.
    EXPECT_EQ(std::wstring(kDefaultApiBase).rfind(L"https://", 0), 0u);
    EXPECT_NE(std::wstring(kDefaultApiBase).back(), L'/');
}

TEST_F(AccountState, SavedTokenIsStoredProtectedAndRestoredAfterARestart) {
    // The token mixes letters with characters such as ".-~+/=" that IsUsableToken accepts.
    const std::wstring token = L"tok_3f9a.Zq-~+/=";
    ASSERT_TRUE(SaveAccount(token, L"ada"));
    EXPECT_TRUE(IsSignedIn());
    EXPECT_EQ(g_authToken, token);
    EXPECT_EQ(GetAccountUsername(), L"ada");

    std::vector<BYTE> blob;
    DWORD type = 0;
    ASSERT_TRUE(ReadValue(L"Token", blob, type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    const std::string narrow = WideToUtf8(token);
    // Both the UTF-8 and the UTF-16 byte forms must be absent, so no plain copy of the token sits
    // in the value.
    EXPECT_FALSE(Contains(blob, narrow.data(), narrow.size()));
    EXPECT_FALSE(Contains(blob, token.data(), token.size() * sizeof(wchar_t)));
    DATA_BLOB in = {static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB out = {};
    // Unprotecting with no entropy gives back the token's UTF-8 bytes, so that is the form the
    // program protects.
    ASSERT_TRUE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.pbData), out.cbData), narrow);
    LocalFree(out.pbData);

    std::vector<BYTE> name;
    ASSERT_TRUE(ReadValue(L"Username", name, type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // That is 4 UTF-16 units × 2 bytes.
    EXPECT_EQ(name.size(), 8u);  // "ada" and its terminator

    Restart();
    EXPECT_EQ(g_authToken, token);
    EXPECT_EQ(GetAccountUsername(), L"ada");
}

TEST_F(AccountState, UnreadableTokenValuesLeaveTheUserSignedOutAndTheValueInPlace) {
    // A real blob to damage: flipping bits of its last byte, or cutting its last four bytes, makes
    // it unreadable.
    const std::vector<BYTE> good = Protect("good-token");
    ASSERT_FALSE(good.empty());
    std::vector<BYTE> damaged = good;
    damaged[damaged.size() - 1] ^= 0x5A;  // within the blob's signature
    const std::vector<BYTE> truncated(good.begin(), good.end() - 4);
    const struct {
        const char* name;
        DWORD type;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"damagedBlob", REG_BINARY, damaged},
        {"truncatedBlob", REG_BINARY, truncated},
        {"notABlob", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"emptyValue", REG_BINARY, {}},
        {"textValue", REG_SZ, {'a', 0, 'b', 0, 0, 0}},
        // Protected, but not a token that may go into a header.
        {"lineBreakInToken", REG_BINARY, Protect("abc\r\nX-Injected: 1")},
        {"blankInToken", REG_BINARY, Protect("abc def")},
        {"nonAsciiToken", REG_BINARY, Protect("caf\xC3\xA9")},
        {"emptyToken", REG_BINARY, Protect("")},
    };
    // In each case the token fails to load, yet the name still loads. The value is left byte for
    // byte with its type, neither deleted nor rewritten.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteSettingsKey();
        WriteValue(L"Token", c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        // The explicit NUL in the string makes the written name carry its terminator.
        WriteUnits(L"Username", REG_SZ, L"ada\0"s);
        Restart();
        EXPECT_FALSE(IsSignedIn());
        EXPECT_EQ(GetAccountUsername(), L"ada");
        std::vector<BYTE> stored;
        DWORD type = 0;
        ASSERT_TRUE(ReadValue(L"Token", stored, type));
        EXPECT_EQ(stored, c.bytes);
        EXPECT_EQ(type, c.type);
    }
    // A later sign-in replaces the value.
    ASSERT_TRUE(SaveAccount(L"fresh", L"bob"));
    // SaveAccount overwrote the rejected value, so the new token and name load.
    Restart();
    EXPECT_EQ(g_authToken, L"fresh");
    EXPECT_EQ(GetAccountUsername(), L"bob");
}

// 127 units plus a terminator are restored. 128 units are stored as 129 units, 258 bytes, and kept
// in memory for this run, but they read back empty. The token still loads, so the user stays
// signed in with no name.
TEST_F(AccountState, UserNamesUpTo127CharactersAreRestored) {
    const std::wstring name127(127, L'n');
    ASSERT_TRUE(SaveAccount(L"t1", name127));
    Restart();
    EXPECT_EQ(GetAccountUsername(), name127);

    const std::wstring name128(128, L'm');
    ASSERT_TRUE(SaveAccount(L"t2", name128));
    EXPECT_EQ(GetAccountUsername(), name128);  // for this run
    std::vector<BYTE> stored;
    DWORD type = 0;
    ASSERT_TRUE(ReadValue(L"Username", stored, type));
    EXPECT_EQ(stored.size(), 258u);
    Restart();
    EXPECT_TRUE(IsSignedIn());
    EXPECT_EQ(GetAccountUsername(), L"");

    // An unterminated name that fills the buffer is not read beyond it. (The
    // registry adds a terminator to a REG_SZ write when the unit after the
    // counted ones is NUL, so the written text goes on past the count.)
    const std::wstring unterminated(129, L'x');
    // Writes 256 bytes, 128 units with no terminator among them; the restored name is exactly
    // those 128 units.
    WriteValue(L"Username", REG_SZ, unterminated.data(), 128 * sizeof(wchar_t));
    Restart();
    EXPECT_EQ(GetAccountUsername(), std::wstring(128, L'x'));
}

TEST_F(AccountState, AFailedProtectionLeavesNoNewNameBesideAnOldToken) {
    ASSERT_TRUE(SaveAccount(L"alice-token", L"alice"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
    // Called with no protected blob, StoreAccountValues fails. Afterwards neither alice's token
    // nor any Username value remains, so the old token is never paired with bob's name.
    EXPECT_FALSE(StoreAccountValues(key, nullptr, 0, L"bob"));  // bob's token could not be protected
    RegCloseKey(key);
    std::vector<BYTE> bytes;
    DWORD type = 0;
    EXPECT_FALSE(ReadValue(L"Token", bytes, type));
    EXPECT_FALSE(ReadValue(L"Username", bytes, type));
    Restart();
    EXPECT_FALSE(IsSignedIn());
    EXPECT_EQ(GetAccountUsername(), L"");
}

// Each refused token (empty, or holding a blank, CR LF, a tab, non-ASCII text, an embedded NUL or
// DEL) makes SaveAccount return false. The globals and the stored blob stay unchanged.
TEST_F(AccountState, UnusableTokensAreRefusedAndChangeNothing) {
    ASSERT_TRUE(SaveAccount(L"kept", L"ada"));
    std::vector<BYTE> before;
    DWORD type = 0;
    ASSERT_TRUE(ReadValue(L"Token", before, type));
    const std::wstring refused[] = {L"", L"a b", L"abc\r\nX-Injected: 1", L"ab\tc", L"caf\u00e9", L"a\u0000b"s,
                                    L"\x7f"};
    for (const std::wstring& token : refused) {
        EXPECT_FALSE(SaveAccount(token, L"eve"));
        EXPECT_EQ(g_authToken, L"kept");
        EXPECT_EQ(GetAccountUsername(), L"ada");
    }
    std::vector<BYTE> after;
    ASSERT_TRUE(ReadValue(L"Token", after, type));
    EXPECT_EQ(after, before);
    // Printable ASCII punctuation such as this is accepted.
    EXPECT_TRUE(IsUsableToken(L"!~azAZ09._-+/="));
}

// SignOut deletes only Token and Username. Other values such as WebsiteUrl and ApiBase stay, and
// ApiBase is still used after a restart.
TEST_F(AccountState, SignOutRemovesTheAccountValuesOnly) {
    WriteUnits(L"ApiBase", REG_SZ, L"https://example.test\0"s);
    WriteUnits(L"WebsiteUrl", REG_SZ, L"https://site.test/\0"s);
    ASSERT_TRUE(SaveAccount(L"tok", L"ada"));
    SignOut();
    EXPECT_FALSE(IsSignedIn());
    EXPECT_EQ(GetAccountUsername(), L"");
    std::vector<BYTE> bytes;
    DWORD type = 0;
    EXPECT_FALSE(ReadValue(L"Token", bytes, type));
    EXPECT_FALSE(ReadValue(L"Username", bytes, type));
    EXPECT_TRUE(ReadValue(L"WebsiteUrl", bytes, type));
    Restart();
    EXPECT_FALSE(IsSignedIn());
    EXPECT_EQ(GetApiBase(), L"https://example.test");
}

// Only a non-empty REG_SZ value of at most 511 units replaces the default: 8 + 503 = 511 passes
// and 512 does not. A missing terminator is accepted and a trailing slash is kept as stored, while
// REG_EXPAND_SZ and REG_BINARY values are ignored.
TEST_F(AccountState, ApiBaseReplacesTheDefaultOnlyWhenUsable) {
    const StringValueCase cases[] = {
        {"plain", REG_SZ, L"https://example.test\0"s, L"https://example.test"},
        {"trailingSlashKept", REG_SZ, L"https://example.test/\0"s, L"https://example.test/"},
        {"unterminated", REG_SZ, L"https://example.test"s, L"https://example.test"},
        {"empty", REG_SZ, L"\0"s, kDefaultApiBase},
        {"expandSz", REG_EXPAND_SZ, L"https://example.test\0"s, kDefaultApiBase},
        {"binary", REG_BINARY, L"https://example.test\0"s, kDefaultApiBase},
        {"longest", REG_SZ, L"https://" + std::wstring(503, L'h') + L'\0', L"https://" + std::wstring(503, L'h')},
        {"tooLong", REG_SZ, L"https://" + std::wstring(504, L'h') + L'\0', kDefaultApiBase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteSettingsKey();
        WriteUnits(L"ApiBase", c.type, c.units);
        EXPECT_EQ(GetApiBase(), c.expected);
    }
    // Read again on every call: a change takes effect at once.
    WriteUnits(L"ApiBase", REG_SZ, L"https://changed.test\0"s);
    // GetApiBase reads the registry on each call, so the new value shows without a restart.
    EXPECT_EQ(GetApiBase(), L"https://changed.test");
}

TEST(JsonEscape, ConvertsToUtf8AndEscapes) {
    EXPECT_EQ(JsonEscape(L"a\"b\\c\nd\re\u00e9"), "a\\\"b\\\\c\\nd\\u000de\xC3\xA9");
    EXPECT_EQ(JsonEscape(L""), "");
    // A lone surrogate becomes U+FFFD, so the body stays valid UTF-8.
    EXPECT_EQ(JsonEscape(L"x\xD800y"), "x\xEF\xBF\xBDy");
}

}  // namespace
