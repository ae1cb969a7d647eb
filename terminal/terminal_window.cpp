// The "TorvexTerm" window: creation, message dispatch, the hand-over of the
// reader's output, the four operations and the teardown.
#include "terminal/terminal_window.h"

#include <cwchar>

#include "common/theme.h"
#include "common/utf8.h"
#include "terminal/terminal_session_win.h"

namespace {

// Set after the first registration, so later terminals reuse the class.
bool g_terminalClassRegistered = false;
const wchar_t kTerminalClass[] = L"TorvexTerm";

// Both notices are fed through the parser like shell output; CRLF puts them on a fresh line.
constexpr char kFailedText[] = "\r\n[failed to start PowerShell]\r\n";
constexpr char kExitedText[] = "\r\n[process exited]\r\n";

LRESULT CALLBACK TerminalWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterTerminalClass(HINSTANCE instance)
{
    if (g_terminalClassRegistered) return;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TerminalWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = kTerminalClass;
    RegisterClassExW(&wc);
    g_terminalClassRegistered = true;
}

void Invalidate(TerminalSession* session) { InvalidateRect(session->hwnd, nullptr, FALSE); }

// Takes everything the reader has left in the inbox and parses it.
void DrainInbox(TerminalSession* session)
{
    std::string bytes;
    EnterCriticalSection(&session->inboxLock);
    // The inbox is swapped out under the lock and parsed outside it. Clearing outputPosted lets
    // the reader post again once it appends.
    bytes.swap(session->inbox);
    session->outputPosted = false;
    LeaveCriticalSection(&session->inboxLock);
    if (bytes.empty()) return;
    // IsTerminalBusy reads this stamp.
    session->lastOutputTick = GetTickCount64();
    TerminalFeed(*session, bytes.data(), bytes.size());
    // New output snaps the view back to the live screen.
    session->scrollOffset = 0;
    Invalidate(session);
}

void OnTerminalExited(TerminalSession* session)
{
    // Output the reader left behind goes on the screen before the notice.
    DrainInbox(session);
    // The reader's end and the shell's end can both lead here; the flag makes the notice appear
    // once.
    if (session->exited) return;
    session->exited = true;
    TerminalFeed(*session, kExitedText, sizeof kExitedText - 1);
    Invalidate(session);
}

void MeasureFont(TerminalSession* session)
{
    HDC dc = GetDC(session->hwnd);
    HGDIOBJ oldFont = SelectObject(dc, session->font);
    TEXTMETRICW metrics = {};
    if (GetTextMetricsW(dc, &metrics)) {
        // Falls back to 8x16 when the font reports metrics that are not positive.
        session->cellWidth = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 8;
        session->cellHeight = metrics.tmHeight + metrics.tmExternalLeading > 0
                                  ? metrics.tmHeight + metrics.tmExternalLeading
                                  : 16;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(session->hwnd, dc);
}

void DestroyTerminal(HWND window, TerminalSession* session)
{
    StopPseudoConsole(session);
    if (session->font) DeleteObject(session->font);
    session->font = nullptr;
    // The pointer is cleared so later messages fall to DefWindowProcW. The window's hold is then
    // dropped, and the record is freed once the reader's hold is gone too.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ReleaseTerminalSession(session);
}

LRESULT CALLBACK TerminalWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TerminalSession* session = TerminalFromWindow(window);
    // Messages sent before SetWindowLongPtrW attaches the record, such as those during
    // CreateWindowExW, take the default path.
    if (!session) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        DestroyTerminal(window, session);
        return 0;
    case WM_SIZE:
        ResizeTerminal(session);
        Invalidate(session);
        return 0;
    case WM_SETFOCUS:
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintTerminal(session, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Skips background erasing; PaintTerminal fills the whole client area itself.
        return 1;
    case WM_GETDLGCODE:
        // Asks a dialog parent to hand arrows, Tab and every other key to the terminal.
        return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        OnTerminalKeyDown(session, wParam);
        return 0;
    case WM_CHAR:
        OnTerminalChar(session, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        OnTerminalWheel(session, wParam);
        return 0;
    case WM_TERM_OUTPUT:
        DrainInbox(session);
        return 0;
    case WM_TERM_EXITED:
        OnTerminalExited(session);
        return 0;
    case WM_TERM_SHELL_ENDED:
        // The pseudo console outlives its shell; closing it lets the reader
        // deliver the shell's last output and then report the end.
        ClosePseudoConsoleEnds(session);
        // With no reader thread, nothing will post WM_TERM_EXITED, so the end is reported here.
        if (!session->readerThread) OnTerminalExited(session);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

TerminalSession* TerminalFromWindow(HWND window)
{
    if (!window) return nullptr;
    return reinterpret_cast<TerminalSession*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool WriteShellInput(TerminalSession* session, const char* bytes, size_t count)
{
    // Any input attempt snaps the view to the live screen, even one that is refused.
    session->scrollOffset = 0;
    if (!session->inputWrite || session->exited) return false;
    if (count == 0) return true;
    DWORD written = 0;
    // A short write counts as failure.
    return WriteFile(session->inputWrite, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
}

HWND CreateTerminal(HINSTANCE instance, HWND parent, int childId, const std::wstring& folder,
                    const std::wstring& command)
{
    RegisterTerminalClass(instance);
    auto* session = new TerminalSession;
    // The record starts with one reference, the window's. The lock is initialised before the
    // window exists.
    InitializeCriticalSection(&session->inboxLock);
    session->font = CreateFontW(FontHeightForPoints(10, GetDpiForSystem()), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                FIXED_PITCH, L"Consolas");

    HWND window = CreateWindowExW(WS_EX_CLIENTEDGE, kTerminalClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                  parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(childId)), instance,
                                  nullptr);
    if (!window) {
        // Attached to nothing, the record would never be freed.
        if (session->font) DeleteObject(session->font);
        ReleaseTerminalSession(session);
        return nullptr;
    }
    session->hwnd = window;
    // From here TerminalWndProc finds the record and handles this window's messages.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(session));

    MeasureFont(session);
    session->cols = 80;
    session->rows = 25;
    // Cells are measured before the first grid. The grid starts at 80x25 until ResizeTerminal fits
    // it to the window.
    TerminalClearScreen(*session);

    if (!StartPseudoConsole(session, folder)) {
        TerminalFeed(*session, kFailedText, sizeof kFailedText - 1);
        // Marking the session exited makes WriteShellInput refuse all later input and hides the
        // cursor.
        session->exited = true;
    } else if (!command.empty()) {
        // The command goes to the shell as one typed line ending in CR; wcslen cuts it at any
        // embedded null.
        const std::string bytes = WideToUtf8(std::wstring_view(command.c_str(), wcslen(command.c_str()))) + '\r';
        WriteShellInput(session, bytes.data(), bytes.size());
    }
    return window;
}

bool TerminalSendLine(HWND terminal, const std::wstring& text)
{
    TerminalSession* session = TerminalFromWindow(terminal);
    if (!session) return false;
    // CR ends the line as Enter would; focus moves to the terminal whether or not the write
    // succeeds.
    const std::string bytes = WideToUtf8(text + L'\r');
    const bool sent = WriteShellInput(session, bytes.data(), bytes.size());
    SetFocus(terminal);
    return sent;
}

bool IsTerminalBusy(HWND terminal)
{
    const TerminalSession* session = TerminalFromWindow(terminal);
    // Before any output, lastOutputTick is 0, so the terminal is not busy.
    return session && !session->exited && session->lastOutputTick != 0 &&
           GetTickCount64() - session->lastOutputTick < TERM_BUSY_MS;
}

void ClearTerminal(HWND terminal)
{
    TerminalSession* session = TerminalFromWindow(terminal);
    if (!session) return;
    TerminalClearScreen(*session);
    Invalidate(session);
    const char formFeed = 0x0C;
    // The grid is blanked locally at once, and a form feed goes to the shell as input; if the
    // shell has ended, only the local clear happens.
    WriteShellInput(session, &formFeed, 1);
}
