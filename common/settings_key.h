// The per-user settings key under HKEY_CURRENT_USER, shared by the console's
// values and the account values.
#pragma once

constexpr const wchar_t* kSettingsKey = L"Software\\Torvex";
