// Redirects HKEY_CURRENT_USER of the test program to a fresh private key before
// any test runs, and removes that key at the end. Linked into every Windows test
// program that is not marked PREFIX_REGISTRY.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "test_registry.h"

namespace {

constexpr const wchar_t* kPrivateRootsKey = L"Software\\Torvex Tests";

// Plain values only, set by the static initializer below.
wchar_t g_privateRootPath[128] = {};
const char* g_setupFailure = nullptr;

bool ProcessHasEnded(DWORD processId) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Keys left by test programs that were ended before they could remove their own.
void RemoveStalePrivateRoots() {
    HKEY roots = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPrivateRootsKey, 0, KEY_READ, &roots) != ERROR_SUCCESS) return;
    std::vector<std::wstring> stale;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(roots, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const DWORD processId = static_cast<DWORD>(wcstoul(name, nullptr, 10));
        if (processId != 0 && processId != GetCurrentProcessId() && ProcessHasEnded(processId)) {
            stale.push_back(name);
        }
    }
    for (const std::wstring& key : stale) {
        RegDeleteTreeW(roots, key.c_str());
        RegDeleteKeyW(roots, key.c_str());
    }
    RegCloseKey(roots);
}

bool RedirectCurrentUser() {
    RemoveStalePrivateRoots();
    swprintf(g_privateRootPath, 128, L"%ls\\%lu-%llu", kPrivateRootsKey, GetCurrentProcessId(),
             static_cast<unsigned long long>(GetTickCount64()));
    HKEY root = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, g_privateRootPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &root, nullptr) != ERROR_SUCCESS) {
        g_setupFailure = "could not create the private key that stands for HKEY_CURRENT_USER";
        return false;
    }
    if (RegOverridePredefKey(HKEY_CURRENT_USER, root) != ERROR_SUCCESS) {
        g_setupFailure = "RegOverridePredefKey could not redirect HKEY_CURRENT_USER";
        RegCloseKey(root);
        return false;
    }
    test_registry::internal::SetPrivateCurrentUser(root);
    // Trust nothing: HKEY_CURRENT_USER must now lead to the private key.
    const std::wstring current = test_registry::CurrentUserRoot();
    if (current.empty() || current != test_registry::KeyPath(root) || current == test_registry::UsersRealRoot()) {
        g_setupFailure = "HKEY_CURRENT_USER still leads to the user's own registry after the redirect";
        return false;
    }
    return true;
}

const bool g_redirected = RedirectCurrentUser();

class PrivateRegistry : public testing::Environment {
public:
    void SetUp() override {
        // A fatal failure here runs no test at all.
        if (!g_redirected) FAIL() << "no test runs: " << g_setupFailure;
    }
    void TearDown() override {
        const HKEY root = test_registry::PrivateCurrentUser();
        if (!root) return;
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        test_registry::internal::SetPrivateCurrentUser(nullptr);
        RegCloseKey(root);
        RegDeleteTreeW(HKEY_CURRENT_USER, g_privateRootPath);
        RegDeleteKeyW(HKEY_CURRENT_USER, g_privateRootPath);
        RegDeleteKeyW(HKEY_CURRENT_USER, kPrivateRootsKey);  // only while no other program's key is in it
    }
};

testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new PrivateRegistry);

}  // namespace
