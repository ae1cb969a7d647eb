/*
 * Runs a TLS test server as a Linux shell script beside Wine and talks to it only through files in
 * a temporary folder and through the server's log. Start writes the canned reply into that folder,
 * picks a free loopback port, starts the script through /bin/sh and polls the log for ACCEPT. Stop
 * creates a stop file, knocks once so a server blocked waiting for a client wakes, and polls for
 * SERVER-ENDED. The destructor stops a running server and deletes the folder. Failures are kept in
 * problem_ and put before the server output that Log returns.
 */
#include "tls_double.h"

#include <winsock2.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/utf8.h"

namespace {

using UnixFileName = char*(CDECL*)(const wchar_t*);
using DosFileName = wchar_t*(CDECL*)(const char*);

// Wine's own path conversions; null outside Wine.
template <typename Function>
Function WineFunction(const char* name) {
    // Looked up by name at run time, so the program also loads outside Wine, where the lookup
    // gives null.
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::string ToUnixPath(const std::filesystem::path& path) {
    const auto convert = WineFunction<UnixFileName>("wine_get_unix_file_name");
    char* unixPath = convert ? convert(path.c_str()) : nullptr;
    if (!unixPath) return {};
    std::string result = unixPath;
    // The Wine conversion returns a string on the process heap, which is freed after copying.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

std::wstring ToDosPath(const char* unixPath) {
    const auto convert = WineFunction<DosFileName>("wine_get_dos_file_name");
    wchar_t* dosPath = convert ? convert(unixPath) : nullptr;
    if (!dosPath) return {};
    std::wstring result = dosPath;
    HeapFree(GetProcessHeap(), 0, dosPath);
    return result;
}

sockaddr_in LoopbackAddress(unsigned short port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A port that was free a moment ago on 127.0.0.1; 0 when none could be had.
unsigned short FreePort() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    unsigned short port = 0;
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = LoopbackAddress(0);
    int length = sizeof address;
    // Binding to port 0 lets the system choose; the chosen port is read back, then the probe is
    // closed to free it for the server.
    if (probe != INVALID_SOCKET && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (probe != INVALID_SOCKET) closesocket(probe);
    WSACleanup();
    return port;
}

// Opens and closes one plain connection: a server still waiting for its one
// client takes it and ends.
void KnockOnce(unsigned short port) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    const SOCKET knock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = LoopbackAddress(port);
    if (knock != INVALID_SOCKET) {
        // The result is not checked: when nothing listens, the knock simply fails.
        connect(knock, reinterpret_cast<sockaddr*>(&address), sizeof address);
        closesocket(knock);
    }
    WSACleanup();
}

}  // namespace

TlsDouble::~TlsDouble() {
    // Skips Stop when not running, so no second knock or wait happens.
    if (running_) Stop();
    std::error_code ignored;
    // The error_code form keeps a folder that cannot be removed from throwing out of the
    // destructor.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool TlsDouble::Start(const std::string& reply) {
    // Non-empty only under Wine, where /bin/sh maps to a DOS path; this doubles as the Wine check.
    const std::wstring shell = ToDosPath("/bin/sh");
    if (shell.empty()) {
        problem_ = "not under Wine: the server runs on the Linux side";
        return false;
    }
    std::error_code error;
    folder_ = std::filesystem::temp_directory_path(error) /
              ("torvex-tls-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()));
    std::filesystem::create_directories(folder_, error);
    // Binary mode keeps the reply's CR LF line ends unchanged in the file.
    std::ofstream(folder_ / "reply.http", std::ios::binary) << reply;
    const std::string unixFolder = ToUnixPath(folder_);
    port_ = FreePort();
    // One check covers the folder, its Unix path and the port.
    if (error || unixFolder.empty() || port_ == 0) {
        problem_ = "no temporary folder or free port for the server";
        return false;
    }
    std::wstring commandLine = L"sh \"" + Utf8ToWide(TORVEX_TLS_SERVER_SCRIPT) + L"\" \"" + Utf8ToWide(unixFolder) +
                               L"\" " + std::to_wstring(port_);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Wine runs a Linux program without a process handle to wait on: the
    // server's log tells how far it got.
    if (!CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        problem_ = "cannot start /bin/sh";
        return false;
    }
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    running_ = true;
    // Waits up to 20 s for ACCEPT; on a time-out Stop still runs, ending a server that started
    // late and keeping its log readable.
    if (WaitForLog("ACCEPT\n", 20000)) return true;
    Stop();
    problem_ = "the server did not start (scripts/setup.sh installs openssl)";
    return false;
}

std::wstring TlsDouble::Url(const std::wstring& path) const {
    return L"https://127.0.0.1:" + std::to_wstring(port_) + path;
}

std::string TlsDouble::Stop() {
    if (running_) {
        running_ = false;
        std::ofstream(folder_ / "stop") << "";
        // Wakes a server blocked waiting for its client so it can see the stop file.
        KnockOnce(port_);
        // On a time-out the log is still returned, with the problem before it.
        if (!WaitForLog("SERVER-ENDED", 20000)) problem_ = "the server did not end";
    }
    return Log();
}

std::string TlsDouble::Log() const { return problem_.empty() ? ServerOutput() : problem_ + "\n" + ServerOutput(); }

std::string TlsDouble::ServerOutput() const {
    std::ifstream file(folder_ / "server.log", std::ios::binary);
    // A missing log file reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool TlsDouble::WaitForLog(const char* marker, unsigned timeoutMs) const {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const std::string log = ServerOutput();
        if (log.find(marker) != std::string::npos) return true;
        // A log showing SERVER-ENDED without the marker fails at once, so a server that ended
        // early costs no full time-out.
        if (log.find("SERVER-ENDED") != std::string::npos || GetTickCount64() > deadline) return false;
        Sleep(20);
    }
}
