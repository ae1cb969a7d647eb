// The tests' settings are never the settings of the user who runs them: a test
// program's HKEY_CURRENT_USER is a private key, deleting the settings key is
// refused wherever it would be the user's own, and the shell tests start is the
// stand-in.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/system_paths.h"
#include "console/console_state.h"
#include "test_registry.h"

namespace {

using test_registry::KeyPath;

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

TEST(TestRegistry, SettingsKeyIsInThePrivateKeyNeverTheUsers) {
    const HKEY privateRoot = test_registry::PrivateCurrentUser();
    ASSERT_NE(privateRoot, nullptr);
    const std::wstring real = Lower(test_registry::UsersRealRoot());
    ASSERT_FALSE(real.empty());

    HKEY settings = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    const std::wstring path = Lower(KeyPath(settings));
    EXPECT_EQ(path, Lower(KeyPath(privateRoot)) + L"\\software\\torvex");
    EXPECT_NE(path, real + L"\\software\\torvex");

    // A value written through HKEY_CURRENT_USER lands in the private key only.
    const std::wstring marker = L"TestRegistryMarker" + std::to_wstring(GetCurrentProcessId());
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(settings, marker.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
    RegCloseKey(settings);
    const HKEY realRoot = test_registry::OpenUsersRealRoot(KEY_READ);
    ASSERT_NE(realRoot, nullptr);
    DWORD size = 0;
    EXPECT_NE(RegGetValueW(realRoot, kSettingsKey, marker.c_str(), RRF_RT_ANY, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    RegCloseKey(realRoot);
    test_registry::DeleteSettingsKey();
    EXPECT_NE(RegOpenKeyExW(privateRoot, kSettingsKey, 0, KEY_READ, &settings), ERROR_SUCCESS);
}

// With the redirect lifted, HKEY_CURRENT_USER is the user's own again: the
// settings key must then be refused, and nothing deleted.
TEST(TestRegistry, DeletingTheUsersRealSettingsKeyIsRefused) {
    ASSERT_TRUE(test_registry::RefusalToDeleteSettings().empty());
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
    const std::wstring refusal = test_registry::RefusalToDeleteSettings();
    test_registry::RedirectCurrentUser(nullptr);
    EXPECT_NE(refusal.find(L"real settings key"), std::wstring::npos) << refusal.size();
    EXPECT_NE(Lower(refusal).find(Lower(test_registry::UsersRealRoot())), std::wstring::npos);
    EXPECT_TRUE(test_registry::RefusalToDeleteSettings().empty());
}

TEST(TestRegistry, TheShellTestsStartIsTheStandIn) {
    const std::wstring shell = SystemPowerShellPath();
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_NE(Lower(shell).find(L"tests\\doubles\\powershell.exe"), std::wstring::npos);
    EXPECT_EQ(Lower(shell).find(Lower(system)), std::wstring::npos);
    EXPECT_NE(GetFileAttributesW(shell.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
