// Opens the Workbench on a demo folder with a known metrics file, then changes
// a few files so the tree shows its highlights, for looking at it.
//   workbench_demo.exe FOLDER READY_FILE [seconds]
// FOLDER is filled with demo files; USERPROFILE is pointed at FOLDER-profile so
// the usage panel reads FOLDER-profile\.claude\torvex\metrics.tsv. Once the
// changes are made, READY_FILE is created; the demo closes after the seconds (15).
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "workbench/workbench.h"
#include "workbench/workbench_state.h"

namespace {

constexpr UINT_PTR kChangeTimer = 101;
constexpr UINT_PTR kReadyTimer = 102;
constexpr UINT_PTR kCloseTimer = 103;
std::wstring g_folder;
std::wstring g_readyFile;

void Write(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void MakeDemoFolder()
{
    CreateDirectoryW(g_folder.c_str(), nullptr);
    for (const wchar_t* sub : {L"\\src", L"\\docs", L"\\build", L"-profile", L"-profile\\.claude", L"-profile\\.claude\\torvex"})
        CreateDirectoryW((g_folder + sub).c_str(), nullptr);
    for (const wchar_t* file : {L"\\README.md", L"\\CMakeLists.txt", L"\\main.cpp", L"\\notes.txt", L"\\old_name.txt", L"\\scratch.log"})
        Write(g_folder + file, "demo\n");
    const long long now = static_cast<long long>(std::time(nullptr));
    const std::string line = "42\t123456\t71\t" + std::to_string(now + 3 * 3600 + 5 * 60 + 30) + "\t88\t" +
                             std::to_string(now + 50 * 3600) + "\t12.34\n";
    Write(g_folder + L"-profile\\.claude\\torvex\\metrics.tsv", line);
}

// Steps the demo on the Workbench's own thread through a window of its own.
LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_TIMER) return DefWindowProcW(window, message, wParam, lParam);
    KillTimer(window, wParam);
    if (wParam == kChangeTimer) {
        Write(g_folder + L"\\main.cpp", "int main() { return 0; }\n");
        Write(g_folder + L"\\added.txt", "new\n");
        DeleteFileW((g_folder + L"\\scratch.log").c_str());
        MoveFileW((g_folder + L"\\old_name.txt").c_str(), (g_folder + L"\\new_name.txt").c_str());
        SetTimer(window, kReadyTimer, 400, nullptr);
    } else if (wParam == kReadyTimer) {
        Write(g_readyFile, "ready\n");
    } else if (wParam == kCloseTimer) {
        if (g_workbenchWnd) DestroyWindow(g_workbenchWnd);
        PostQuitMessage(0);
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    if (__argc < 3) return 2;
    g_folder = __wargv[1];
    g_readyFile = __wargv[2];
    const int seconds = __argc > 3 ? _wtoi(__wargv[3]) : 15;
    MakeDemoFolder();
    _wputenv_s(L"USERPROFILE", (g_folder + L"-profile").c_str());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = DemoProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"TorvexWorkbenchDemo";
    RegisterClassW(&wc);
    const HWND stepper = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);

    OpenWorkbench(instance, nullptr, g_folder, L"", false);
    SetTimer(stepper, kChangeTimer, 2500, nullptr);
    SetTimer(stepper, kCloseTimer, seconds * 1000, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
