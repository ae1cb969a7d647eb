// Raw values of the settings key, written and read as the tests need them:
// any type, any bytes, terminated or not.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings_key.h"

namespace registry_values {

inline void WriteValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}

inline void WriteUnits(const wchar_t* name, DWORD type, const std::wstring& units) {
    WriteValue(name, type, units.data(), static_cast<DWORD>(units.size() * sizeof(wchar_t)));
}

// The stored bytes of a value, and its type; false when it does not exist.
// RegQueryValueExW, unlike RegGetValueW, adds no terminators of its own.
inline bool ReadValue(const wchar_t* name, std::vector<BYTE>& bytes, DWORD& type) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        bytes.assign(size, 0);
        status = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
        bytes.resize(size);
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// A stored string value (its type and raw units) and the text the program
// should take from it.
struct StringValueCase {
    const char* name;
    DWORD type;
    std::wstring units;
    std::wstring expected;
};

}  // namespace registry_values
