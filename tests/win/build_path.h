// Paths the build passes to the tests, as the test programs see them.
#pragma once
#include <string>

// A path on the build machine as a Windows path: under Wine the Unix root is
// drive Z:, and a Windows path stays as it is.
inline std::wstring WindowsPathOfBuildFile(std::wstring path) {
    if (!path.empty() && path[0] == L'/') {
        for (wchar_t& c : path) {
            if (c == L'/') c = L'\\';
        }
        path = L"Z:" + path;
    }
    return path;
}
