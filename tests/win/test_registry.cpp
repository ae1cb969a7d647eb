#include "test_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "console/console_state.h"

namespace test_registry {

namespace {

// Plain values only: the redirect is set up by a static initializer of another
// file, which may run before this file's dynamic initializers.
HKEY g_privateCurrentUser = nullptr;
bool g_prefixKeyOwned = false;

using NtQueryKeyFunction = LONG(WINAPI*)(HANDLE key, int infoClass, void* info, ULONG length, ULONG* resultLength);
using RtlOpenCurrentUserFunction = LONG(WINAPI*)(ACCESS_MASK access, HANDLE* key);
constexpr int kKeyNameInformation = 3;

template <typename Function>
Function NtdllFunction(const char* name) {
    // Through void*: the exports have their own types, not FARPROC's.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

std::string Narrow(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                            nullptr);
    }
    return narrow;
}

}  // namespace

bool RunningUnderWine() { return NtdllFunction<FARPROC>("wine_get_version") != nullptr; }

std::wstring KeyPath(HKEY key) {
    const auto query = NtdllFunction<NtQueryKeyFunction>("NtQueryKey");
    if (!query) return {};
    // KEY_NAME_INFORMATION: a byte length, then the name.
    alignas(ULONG) BYTE buffer[4096] = {};
    ULONG length = 0;
    if (query(key, kKeyNameInformation, buffer, sizeof buffer - sizeof(wchar_t), &length) != 0) return {};
    ULONG nameBytes = 0;
    memcpy(&nameBytes, buffer, sizeof nameBytes);
    nameBytes = std::min<ULONG>(nameBytes, sizeof buffer - sizeof(ULONG));
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer + sizeof(ULONG)), nameBytes / sizeof(wchar_t));
}

HKEY OpenUsersRealRoot(REGSAM access) {
    // The kernel's own opening of the user's hive, which no redirect reaches.
    const auto open = NtdllFunction<RtlOpenCurrentUserFunction>("RtlOpenCurrentUser");
    HANDLE key = nullptr;
    if (!open || open(access, &key) != 0) return nullptr;
    return static_cast<HKEY>(key);
}

std::wstring UsersRealRoot() {
    const HKEY root = OpenUsersRealRoot(KEY_READ);
    if (!root) return {};
    std::wstring path = KeyPath(root);
    RegCloseKey(root);
    return path;
}

std::wstring CurrentUserRoot() {
    // HKEY_CURRENT_USER itself is a pseudo handle without a name: ask for a
    // child, created when a fresh private key lacks it.
    HKEY software = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                        &software, nullptr) != ERROR_SUCCESS) {
        return {};
    }
    std::wstring path = KeyPath(software);
    RegCloseKey(software);
    constexpr std::wstring_view kChild = L"\\Software";
    if (path.size() <= kChild.size()) return {};
    path.resize(path.size() - kChild.size());
    return path;
}

HKEY PrivateCurrentUser() { return g_privateCurrentUser; }

void RedirectCurrentUser(HKEY key) {
    const LSTATUS status = RegOverridePredefKey(HKEY_CURRENT_USER, key ? key : g_privateCurrentUser);
    EXPECT_EQ(status, ERROR_SUCCESS) << "could not redirect HKEY_CURRENT_USER";
}

std::wstring RefusalToDeleteSettings() {
    const std::wstring real = UsersRealRoot();
    const std::wstring current = CurrentUserRoot();
    if (real.empty() || current.empty()) {
        return L"cannot tell where HKEY_CURRENT_USER leads; refusing to delete HKEY_CURRENT_USER\\" +
               std::wstring(kSettingsKey);
    }
    if (CompareStringOrdinal(real.c_str(), -1, current.c_str(), -1, TRUE) != CSTR_EQUAL) return {};
    // The Wine runner's private prefix, whose key was saved before the tests
    // and is put back after them.
    if (g_prefixKeyOwned && RunningUnderWine()) return {};
    return L"refusing to delete HKEY_CURRENT_USER\\" + std::wstring(kSettingsKey) + L" (" + real + L"\\" +
           kSettingsKey + L"): it is the real settings key of the user running the tests; Windows test programs "
           L"must run on their private HKEY_CURRENT_USER (tests/win/test_registry.h)";
}

void DeleteSettingsKey() {
    const std::wstring refusal = RefusalToDeleteSettings();
    if (!refusal.empty()) {
        ADD_FAILURE() << Narrow(refusal);
        return;
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
}

namespace internal {
void SetPrivateCurrentUser(HKEY key) { g_privateCurrentUser = key; }
void SetPrefixKeyOwned(bool owned) { g_prefixKeyOwned = owned; }
}  // namespace internal

}  // namespace test_registry
