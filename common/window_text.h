// The text of a window as a wide string.
#pragma once
#include <windows.h>

#include <string>

// The whole window text; empty when there is none or it cannot be read.
std::wstring GetWindowString(HWND window);
