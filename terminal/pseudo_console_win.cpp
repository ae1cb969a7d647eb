// The shell on its pseudo console, the reader thread that hands its output to
// the window, and the end of both.
#include <process.h>

#include <string>

#include "common/system_paths.h"
#include "terminal/terminal_inbox.h"
#include "terminal/terminal_session_win.h"

const wchar_t* g_terminalShellOverride = nullptr;

namespace {

// The shell by its full path: a bare name would be looked for in the program's
// folder and the current folder before the system folder.
std::wstring ShellPath()
{
    if (g_terminalShellOverride) return g_terminalShellOverride;
    return SystemPowerShellPath();
}

void CloseAndClear(HANDLE& handle)
{
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

// Runs on a pool thread when the shell's process ends.
void CALLBACK OnShellEnded(void* window, BOOLEAN)
{
    PostMessageW(static_cast<HWND>(window), WM_TERM_SHELL_ENDED, 0, 0);
}

void StopShellWait(TerminalSession* session)
{
    if (!session->shellWait) return;
    // Waits for a callback already running, so none can fire after this.
    UnregisterWaitEx(session->shellWait, INVALID_HANDLE_VALUE);
    session->shellWait = nullptr;
}

}  // namespace

bool StartPseudoConsole(TerminalSession* session, const std::wstring& folder)
{
    if (!CreatePipe(&session->inputRead, &session->inputWrite, nullptr, 0)) return false;
    if (!CreatePipe(&session->outputRead, &session->outputWrite, nullptr, 0)) return false;
    const COORD size = {static_cast<SHORT>(session->cols), static_cast<SHORT>(session->rows)};
    if (FAILED(CreatePseudoConsole(size, session->inputRead, session->outputWrite, 0, &session->pseudoConsole))) {
        session->pseudoConsole = nullptr;
        return false;
    }

    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    auto* list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, listSize));
    if (!list) return false;
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize)) {
        HeapFree(GetProcessHeap(), 0, list);
        return false;
    }
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, session->pseudoConsole,
                              sizeof session->pseudoConsole, nullptr, nullptr);
    startup.lpAttributeList = list;

    const std::wstring shell = ShellPath();
    std::wstring commandLine = L"\"" + shell + L"\" -NoLogo";
    const BOOL started = !shell.empty() &&
        CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                       nullptr, folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo,
                       &session->process);
    DeleteProcThreadAttributeList(list);
    HeapFree(GetProcessHeap(), 0, list);
    if (!started) {
        session->process = {};
        return false;
    }

    // The reader holds the record too; see ReleaseTerminalSession.
    InterlockedIncrement(&session->references);
    session->readerThread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, TerminalReaderThreadProc, session, 0, nullptr));
    if (!session->readerThread) InterlockedDecrement(&session->references);

    RegisterWaitForSingleObject(&session->shellWait, session->process.hProcess, OnShellEnded, session->hwnd,
                                INFINITE, WT_EXECUTEONLYONCE);
    return true;
}

unsigned __stdcall TerminalReaderThreadProc(void* argument)
{
    auto* session = static_cast<TerminalSession*>(argument);
    char buffer[TERM_READ_CHUNK];
    DWORD count = 0;
    while (ReadFile(session->outputRead, buffer, TERM_READ_CHUNK, &count, nullptr) && count > 0) {
        EnterCriticalSection(&session->inboxLock);
        session->inboxDropped += TerminalInboxAppend(session->inbox, buffer, count);
        if (!session->outputPosted && !session->windowGone)
            session->outputPosted = PostMessageW(session->hwnd, WM_TERM_OUTPUT, 0, 0) != FALSE;
        LeaveCriticalSection(&session->inboxLock);
    }
    EnterCriticalSection(&session->inboxLock);
    if (!session->windowGone) PostMessageW(session->hwnd, WM_TERM_EXITED, 0, 0);
    LeaveCriticalSection(&session->inboxLock);
    ReleaseTerminalSession(session);
    return 0;
}

void ReleaseTerminalSession(TerminalSession* session)
{
    if (InterlockedDecrement(&session->references) != 0) return;
    // The reader has stopped touching the record: its handle and lock can go.
    if (session->outputRead) CloseHandle(session->outputRead);
    DeleteCriticalSection(&session->inboxLock);
    delete session;
}

void ClosePseudoConsoleEnds(TerminalSession* session)
{
    StopShellWait(session);
    if (session->pseudoConsole) {
        ClosePseudoConsole(session->pseudoConsole);
        session->pseudoConsole = nullptr;
    }
    CloseAndClear(session->outputWrite);
    CloseAndClear(session->inputRead);
}

void StopPseudoConsole(TerminalSession* session)
{
    EnterCriticalSection(&session->inboxLock);
    session->windowGone = true;
    LeaveCriticalSection(&session->inboxLock);

    StopShellWait(session);
    if (session->pseudoConsole) {
        ClosePseudoConsole(session->pseudoConsole);
        session->pseudoConsole = nullptr;
    }
    if (session->process.hProcess) TerminateProcess(session->process.hProcess, 0);
    CloseAndClear(session->outputWrite);
    CloseAndClear(session->inputRead);

    if (session->readerThread) {
        if (WaitForSingleObject(session->readerThread, TERM_READER_JOIN_MS) != WAIT_OBJECT_0) {
            // Its read has not ended: cancel it. The record stays with the thread
            // (it holds a reference), so nothing is freed under it and this
            // thread waits no longer.
            CancelSynchronousIo(session->readerThread);
        }
        CloseAndClear(session->readerThread);
    }
    if (session->process.hProcess) {
        CloseHandle(session->process.hProcess);
        CloseHandle(session->process.hThread);
        session->process = {};
    }
    CloseAndClear(session->inputWrite);
}
