// The registry half of SaveAccount, apart from the protection step.
#pragma once
#include <windows.h>

#include <string>

// Writes the protected token as "Token" and the name as "Username" into the
// open settings key. With no blob (the protection failed) or a failed write,
// removes both values instead, so a new name never pairs with an earlier
// account's token; false then.
bool StoreAccountValues(HKEY key, const BYTE* protectedToken, DWORD protectedBytes, const std::wstring& username);
