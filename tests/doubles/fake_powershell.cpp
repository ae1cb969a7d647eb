// Stand-in for powershell.exe in the test prefix.
//
// Shell mode (the arguments are exactly "-NoLogo"): a tiny shell for the
// terminal tests. It prints its working folder and a coloured prompt, echoes
// every input byte as two hex digits, and runs a line's command on CR:
//   size    prints "size=<cols>x<rows>" of its console window
//   colors  prints a few lines in the palette's colours
//   lines   prints 100 numbered lines
//   flood   writes output until it is ended
//   exit    ends with exit code 0
//
// Record mode (any other arguments): appends its whole command line, its
// working folder, its creation time (100 ns units, so records can be put in
// start order) and its arguments as CommandLineToArgvW splits them (each one
// led by U+001E), one line each in UTF-8, to the file named by
// TORVEX_FAKE_PS_LOG (if set), then ends with exit code 0.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

#include "common/utf8.h"

namespace {

std::string CurrentFolderUtf8() {
    wchar_t folder[MAX_PATH * 4] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, folder);
    if (length == 0 || length >= MAX_PATH * 4) return {};
    return WideToUtf8(std::wstring_view(folder, length));
}

// Record mode -----------------------------------------------------------------

// PowerShell splits its command line by the same rules.
std::string ArgumentsUtf8(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments) return "<unsplittable>";
    std::wstring joined;
    for (int i = 1; i < count; ++i) joined += L'\x1E' + std::wstring(arguments[i]);
    LocalFree(arguments);
    return WideToUtf8(joined);
}

int RecordInvocation() {
    wchar_t logPath[MAX_PATH * 4] = {};
    const DWORD length = GetEnvironmentVariableW(L"TORVEX_FAKE_PS_LOG", logPath, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4) return 0;
    const wchar_t* commandLine = GetCommandLineW();
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const unsigned long long createdTime =
        (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    std::string record = WideToUtf8(commandLine) + "\n" + CurrentFolderUtf8() + "\n" +
                         std::to_string(createdTime) + "\n" + ArgumentsUtf8(commandLine) + "\n";
    // Several stand-ins may record at once: append, and retry while another holds the file.
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            Sleep(20);
            continue;
        }
        DWORD written = 0;
        WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        CloseHandle(file);
        break;
    }
    return 0;
}

// Shell mode ------------------------------------------------------------------

HANDLE g_out = INVALID_HANDLE_VALUE;
HANDLE g_in = INVALID_HANDLE_VALUE;

bool Write(const std::string& utf8) {
    if (utf8.empty()) return true;
    const std::wstring wide = Utf8ToWide(utf8);
    DWORD written = 0;
    return WriteConsoleW(g_out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
}

// The echo goes on a line without escape sequences: Wine's console counts their
// bytes as text and would wrap that line early.
void WritePrompt() { Write("\x1b[32mPS\x1b[0m \x1b[33m" + CurrentFolderUtf8() + "\x1b[0m\r\n> "); }

void ReportSize() {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(g_out, &info)) {
        Write("\r\nsize=unknown\r\n");
        return;
    }
    const int cols = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    Write("\r\nsize=" + std::to_string(cols) + "x" + std::to_string(rows) + "\r\n");
}

void PrintColors() {
    Write("\r\n\x1b[31mred text\x1b[0m \x1b[42mgreen back\x1b[0m \x1b[1;34mbold blue\x1b[0m\r\n");
    // On a line of its own: Wine's console counts this sequence's bytes as text.
    Write("\x1b[38;2;255;128;0morange\x1b[0m\r\n");
}

void PrintLines() {
    std::string text = "\r\n";
    for (int line = 1; line <= 100; ++line) text += "line " + std::to_string(line) + "\r\n";
    Write(text);
}

void Flood() {
    for (unsigned long line = 0;; ++line) {
        if (!Write("flood line " + std::to_string(line) + " \x1b[35mmagenta\x1b[0m "
                   "0123456789abcdefghijklmnopqrstuvwxyz\r\n"))
            return;
    }
}

void RunCommand(const std::string& line) {
    if (line == "size") {
        ReportSize();
    } else if (line == "colors") {
        PrintColors();
    } else if (line == "lines") {
        PrintLines();
    } else if (line == "flood") {
        Flood();
    } else if (line == "exit") {
        Write("\r\nbye\r\n");
        ExitProcess(0);
    } else {
        Write("\r\n");
    }
    WritePrompt();
}

void EchoByte(unsigned char byte) {
    char hex[8];
    snprintf(hex, sizeof hex, "%02X ", byte);
    Write(hex);
}

int RunShell() {
    // A pseudo console's child may hold other std handles (Wine hands it the
    // parent's), so open the console itself.
    g_out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    g_in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    if (g_out == INVALID_HANDLE_VALUE || g_in == INVALID_HANDLE_VALUE) return 1;
    SetConsoleMode(g_out, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    // Raw input: no line editing, no echo, Ctrl+C as a character, VT sequences passed through.
    SetConsoleMode(g_in, ENABLE_VIRTUAL_TERMINAL_INPUT);

    Write("cwd=" + CurrentFolderUtf8() + "\r\n");
    WritePrompt();

    std::string line;
    wchar_t high = 0;
    for (;;) {
        wchar_t units[256];
        DWORD count = 0;
        if (!ReadConsoleW(g_in, units, 256, &count, nullptr)) return 0;
        for (DWORD i = 0; i < count; ++i) {
            wchar_t pair[2] = {units[i], 0};
            int length = 1;
            if (units[i] >= 0xD800 && units[i] <= 0xDBFF) {
                high = units[i];
                continue;
            }
            if (units[i] >= 0xDC00 && units[i] <= 0xDFFF && high != 0) {
                pair[0] = high;
                pair[1] = units[i];
                length = 2;
            }
            high = 0;
            const std::string bytes = WideToUtf8(std::wstring_view(pair, static_cast<size_t>(length)));
            for (unsigned char byte : bytes) EchoByte(byte);
            if (bytes == "\r") {
                RunCommand(line);
                line.clear();
            } else {
                line += bytes;
            }
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && lstrcmpW(argv[1], L"-NoLogo") == 0) return RunShell();
    return RecordInvocation();
}
