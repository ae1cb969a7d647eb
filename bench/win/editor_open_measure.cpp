// Opening a 16 MiB C++ file in the editor (OpenFileInEditor: whole read, lexer,
// full colouring, first paint) against Scintilla loading the same bytes itself
// with SCI_SETTEXT, followed by the same lexer setup, and alone. Each way runs in a child
// process of its own, so the memory figures do not share a heap; prints the
// median time and the private bytes added, and ours / Scintilla's as ratios.
//   editor_open_measure.exe            (runs the three ways and prints the table)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "workbench/editor_host.h"
#include "workbench/editor_lexers.h"
#include "workbench/editor_scintilla.h"
#include "workbench/workbench_state.h"

namespace {

// 16 * 1024 * 1024 = 16,777,216 bytes; each round checks the editor holds exactly this many.
constexpr size_t kFileBytes = 16u * 1024 * 1024;
// With five rounds the sorted times put the median at index 2.
constexpr int kRounds = 5;

std::string SourceText()
{
    const std::string block =
        "// Counts the words of each line.\r\n"
        "static int CountWords(const std::string& line, int limit = 1000)\r\n"
        "{\r\n"
        "    int count = 0; /* words */\r\n"
        "    for (size_t i = 0; i < line.size(); ++i) if (line[i] == ' ') ++count;\r\n"
        "    return count < limit ? count : limit; // \"clamped\" 0x7f\r\n"
        "}\r\n";
    std::string text;
    text.reserve(kFileBytes);
    while (text.size() + block.size() <= kFileBytes) text += block;
    text.append(kFileBytes - text.size(), '\n');
    return text;
}

// Committed private memory, summed region by region (Wine reports no PrivateUsage).
size_t PrivateBytes()
{
    // Walks the address space from address zero region by region until VirtualQuery fails past the
    // last region.
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* address = nullptr;
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    }
    return total;
}

double Now()
{
    LARGE_INTEGER frequency{}, counter{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    // Milliseconds from the performance counter; only differences between two calls are used.
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

std::string ReadAll(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::string bytes(size_t(size.QuadPart), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(file);
    return bytes;
}

// Drains queued messages so painting and window teardown from earlier steps happen outside the
// measured span.
void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// One way of loading, in this process: prints "milliseconds private-bytes".
int RunOneWay(const std::wstring& way, const std::wstring& path)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    Scintilla_RegisterClasses(instance);
    std::vector<double> times;
    size_t added = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A fresh host and editor window each round, with the globals pointed at them and the path
        // and dirty flag cleared, so every round starts from the same state.
        HWND host = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700,
                                    nullptr, nullptr, instance, nullptr);
        g_workbenchWnd = host;
        g_editorWnd = CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE, 0, 0, 980, 660, host,
                                      nullptr, instance, nullptr);
        g_openFilePath.clear();
        g_editorDirty = false;
        ApplyBaseEditorStyle();
        Pump();
        const size_t before = PrivateBytes();
        const double start = Now();
        if (way == L"ours") {
            OpenFileInEditor(path);
        } else {
            const std::string bytes = ReadAll(path);
            Sci::SetText(g_editorWnd, bytes.c_str());
            // The same lexer, keywords, colours and full colouring as ours.
            if (way == L"settext-lexed") ApplyLexerForFile(path);
            Sci::EmptyUndoBuffer(g_editorWnd);
            Sci::SetSavePoint(g_editorWnd);
        }
        // Forces the first paint now, so it falls inside the timed span.
        UpdateWindow(g_editorWnd);
        times.push_back(Now() - start);
        // Memory is taken from the first round alone; times come from all five.
        if (round == 0) added = PrivateBytes() - before;
        // A wrong length ends the child with 1 and no output, so the parent's parse fails.
        if (Sci::GetLength(g_editorWnd) != intptr_t(kFileBytes)) return 1;
        DestroyWindow(host);
        Pump();
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %zu\n", times[kRounds / 2], added);
    return 0;
}

bool RunChild(const std::wstring& way, const std::wstring& path, double& ms, double& bytes)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    // The read end is kept out of the child, and the write end is closed in the parent below, so
    // ReadFile sees end of file once the child exits.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + way + L" \"" + path + L"\"";
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    std::string output;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got) output.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);
    // Expects the child's single line, "milliseconds private-bytes".
    return std::sscanf(output.c_str(), "%lf %lf", &ms, &bytes) == 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Two arguments mean this process is a child running one way.
    if (argc == 3) return RunOneWay(argv[1], argv[2]);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"torvex-editor-measure.cpp";
    {
        const std::string text = SourceText();
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(file, text.data(), DWORD(text.size()), &wrote, nullptr);
        CloseHandle(file);
    }
    // The order matters: index 0 is ours, and the ratios below divide it by indexes 1 and 2.
    const wchar_t* ways[] = {L"ours", L"settext-lexed", L"settext"};
    double ms[3] = {}, bytes[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!RunChild(ways[i], path, ms[i], bytes[i])) {
            std::fprintf(stderr, "measure: %ls failed\n", ways[i]);
            return 1;
        }
        std::printf("%-14ls %9.1f ms %9.1f MiB added\n", ways[i], ms[i], bytes[i] / 1048576.0);
    }
    // Above 1 means ours is slower or larger: 300 ms against 200 ms prints 1.50.
    std::printf("ours / SCI_SETTEXT with the cpp lexer:  time %.2f  memory %.2f\n", ms[0] / ms[1],
                bytes[0] / bytes[1]);
    std::printf("ours / SCI_SETTEXT without a lexer:     time %.2f  memory %.2f\n", ms[0] / ms[2],
                bytes[0] / bytes[2]);
    DeleteFileW(path.c_str());
    return 0;
}
