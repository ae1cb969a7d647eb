// The terminal's state record and the operations its window files share.
// Private to the terminal (and its tests).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "terminal/terminal_screen.h"

constexpr DWORD TERM_READ_CHUNK = 4096;
constexpr uint64_t TERM_BUSY_MS = 600;
constexpr DWORD TERM_READER_JOIN_MS = 3000;
constexpr UINT WM_TERM_OUTPUT = WM_APP + 11;
constexpr UINT WM_TERM_EXITED = WM_APP + 12;
// Posted by the wait on the shell's process when the shell ends by itself.
constexpr UINT WM_TERM_SHELL_ENDED = WM_APP + 13;

struct TerminalSession : TerminalScreen {
    HWND hwnd = nullptr;
    HPCON pseudoConsole = nullptr;
    HANDLE inputWrite = nullptr;
    HANDLE outputRead = nullptr;
    HANDLE inputRead = nullptr;
    HANDLE outputWrite = nullptr;
    PROCESS_INFORMATION process = {};
    HANDLE readerThread = nullptr;
    HFONT font = nullptr;
    int cellWidth = 8;
    int cellHeight = 16;
    CRITICAL_SECTION inboxLock = {};
    std::string inbox;
    bool exited = false;
    uint64_t lastOutputTick = 0;

    // Under inboxLock: a WM_TERM_OUTPUT is queued and will drain the inbox, so
    // the reader posts again only after that drain (a flood cannot fill the queue).
    bool outputPosted = false;
    // Under inboxLock: teardown has begun; the reader posts nothing more.
    bool windowGone = false;
    // Under inboxLock: bytes the inbox bound has dropped (a flood while the window was held).
    uint64_t inboxDropped = 0;
    // The window and the reader each hold one; the last to let go frees the record.
    volatile LONG references = 1;
    // Wait registered on the shell's process, so a shell that ends by itself is noticed.
    HANDLE shellWait = nullptr;
    // Wheel delta short of a notch, kept for the next wheel message.
    int wheelRemainder = 0;
    // High surrogate of a character whose low half has not arrived yet.
    char16_t heldHigh = 0;
};

// The record of a terminal window, or null.
TerminalSession* TerminalFromWindow(HWND window);

// Tests point this at a missing file to see a start failure; null in the program.
extern const wchar_t* g_terminalShellOverride;

bool StartPseudoConsole(TerminalSession* session, const std::wstring& folder);
unsigned __stdcall TerminalReaderThreadProc(void* session);
// Drops one hold on the record; the last one frees it and its reader-side handles.
void ReleaseTerminalSession(TerminalSession* session);
// Ends the pseudo console and the shell and joins the reader, within the bound.
void StopPseudoConsole(TerminalSession* session);
// Closes the pseudo console and the terminal's ends of its pipes, so the reader
// drains what the shell left and reports the end of the output.
void ClosePseudoConsoleEnds(TerminalSession* session);

// The one way input reaches the shell. True when every byte was written to a
// running shell; false when the shell has ended or the write failed.
bool WriteShellInput(TerminalSession* session, const char* bytes, size_t count);

void PaintTerminal(TerminalSession* session, HDC target);
void ResizeTerminal(TerminalSession* session);
void OnTerminalKeyDown(TerminalSession* session, WPARAM virtualKey);
void OnTerminalChar(TerminalSession* session, WPARAM unit);
void OnTerminalWheel(TerminalSession* session, WPARAM wParam);
