// For test programs marked PREFIX_REGISTRY: they start programs (Torvex.exe and
// the like) that read HKEY_CURRENT_USER themselves, which no redirect of the test
// process reaches. They run only under Wine, in the runner's private prefix: the
// settings key found there is saved before the first test, cleared for the
// tests, and put back exactly after the last one.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_state.h"
#include "test_registry.h"

namespace {

// An in-memory copy of a registry key: its values with their raw type and bytes, and its subkeys
// by name, recursively.
struct KeyTree {
    struct Value {
        std::wstring name;
        DWORD type = 0;
        std::vector<BYTE> data;
    };
    std::vector<Value> values;
    std::vector<std::pair<std::wstring, KeyTree>> children;
};

// False when the key does not exist.
bool ReadTree(HKEY parent, const std::wstring& path, KeyTree& tree) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    // The longest subkey name, longest value name and largest data sizes set the buffer sizes.
    // Name lengths exclude the terminator, hence the +1 below.
    DWORD longestChild = 0, longestName = 0, largestData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longestChild, nullptr, nullptr, &longestName,
                     &largestData, nullptr, nullptr);
    for (DWORD index = 0;; ++index) {
        std::wstring name(longestName + 1, L'\0');
        DWORD nameLength = longestName + 1;
        KeyTree::Value value;
        value.data.resize(largestData);
        DWORD size = largestData;
        // Enumeration stops at the first failure, normally ERROR_NO_MORE_ITEMS after the last
        // value.
        if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &value.type, value.data.data(), &size) !=
            ERROR_SUCCESS) {
            break;
        }
        value.name = name.substr(0, nameLength);
        // Shrunk to the byte count actually returned for this value.
        value.data.resize(size);
        tree.values.push_back(std::move(value));
    }
    for (DWORD index = 0;; ++index) {
        std::wstring name(longestChild + 1, L'\0');
        DWORD nameLength = longestChild + 1;
        if (RegEnumKeyExW(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        name.resize(nameLength);
        KeyTree child;
        // A subkey that cannot be opened is left out of the copy rather than failing it.
        if (ReadTree(key, name, child)) tree.children.emplace_back(name, std::move(child));
    }
    RegCloseKey(key);
    return true;
}

void WriteTree(HKEY parent, const std::wstring& path, const KeyTree& tree) {
    HKEY key = nullptr;
    // Opens the key if it exists or creates it. Values are written back with their saved type and
    // bytes, and subkeys follow depth-first.
    if (RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "could not put the settings key back";
        return;
    }
    for (const KeyTree::Value& value : tree.values) {
        RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
    }
    for (const auto& [name, child] : tree.children) WriteTree(key, name, child);
    RegCloseKey(key);
}

// SetUp runs once before the first test and TearDown once after the last. The key is restored only
// if it existed when SetUp read it.
class PrefixRegistry : public testing::Environment {
public:
    void SetUp() override {
        // Skipping here skips every test of the program. owned_ stays false, so TearDown changes
        // nothing.
        if (!test_registry::RunningUnderWine()) {
            GTEST_SKIP() << "these tests start programs that use the settings of the user running them, so they "
                            "run only under the Wine runner (scripts/test.sh), in its private prefix";
        }
        hadKey_ = ReadTree(HKEY_CURRENT_USER, kSettingsKey, saved_);
        owned_ = true;
        test_registry::internal::SetPrefixKeyOwned(true);
        test_registry::DeleteSettingsKey();
    }
    void TearDown() override {
        if (!owned_) return;
        // Deleted first so that values the tests created do not survive alongside the restored
        // ones.
        test_registry::DeleteSettingsKey();
        if (hadKey_) WriteTree(HKEY_CURRENT_USER, kSettingsKey, saved_);
        test_registry::internal::SetPrefixKeyOwned(false);
        owned_ = false;
    }

private:
    KeyTree saved_;
    bool hadKey_ = false;
    bool owned_ = false;
};

// Registered during static initialization, before RUN_ALL_TESTS. gtest takes ownership of the
// environment object.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new PrefixRegistry);

}  // namespace
