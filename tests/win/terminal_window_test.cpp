// The terminal window under Wine, with the stand-in shell installed where the
// terminal starts powershell.exe (tests/doubles/fake_powershell.cpp): it prints
// "cwd=<folder>" and a coloured prompt, echoes every input byte in hex and runs
// "size", "colors", "lines", "flood" and "exit".
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/palette.h"
#include "host_window.h"
#include "memory_canvas.h"
#include "terminal_probe.h"
#include "test_files.h"
#include "terminal/terminal_inbox.h"
#include "terminal/terminal_session_win.h"
#include "terminal/terminal_window.h"

namespace {

constexpr int kChildId = 3004;

HWND CreateHostWindow()
{
    return CreateTestHostWindow(L"TorvexTermTestHost", L"terminal test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 800, 560);
}

// Dispatches what is queued, for at most half a second: a flooding shell keeps
// the queue from ever running empty.
void PumpOnce()
{
    const ULONGLONG end = GetTickCount64() + 500;
    MSG msg;
    while (GetTickCount64() < end && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The grid cell where `needle` starts, or null.
const TerminalCell* FindCell(const TerminalSession* s, const std::wstring& needle)
{
    std::wstring grid;
    for (const TerminalCell& cell : s->cells) grid += static_cast<wchar_t>(cell.ch);
    const size_t at = grid.find(needle);
    return at == std::wstring::npos ? nullptr : &s->cells[at];
}

// Stands in for the shell's input pipe, so a test sees exactly the bytes sent.
struct InputCapture {
    TerminalSession* session = nullptr;
    HANDLE original = nullptr;
    HANDLE read = nullptr;
    HANDLE write = nullptr;

    explicit InputCapture(HWND terminal) : session(TerminalFromWindow(terminal))
    {
        CreatePipe(&read, &write, nullptr, 1 << 16);
        original = session->inputWrite;
        session->inputWrite = write;
    }
    ~InputCapture()
    {
        if (TerminalFromWindow(session->hwnd) == session) session->inputWrite = original;
        CloseHandle(write);
        CloseHandle(read);
    }
    std::string Take()
    {
        std::string bytes;
        DWORD available = 0;
        while (PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            std::string chunk(available, '\0');
            DWORD got = 0;
            if (!ReadFile(read, chunk.data(), available, &got, nullptr)) break;
            bytes.append(chunk.data(), got);
        }
        return bytes;
    }
};

std::wstring CurrentFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char digits[4];
    for (unsigned char b : bytes) {
        snprintf(digits, sizeof digits, "%02X ", b);
        out += digits;
    }
    return out;
}

void SetClientSize(HWND terminal, int width, int height)
{
    RECT r = {0, 0, width, height};
    AdjustWindowRectEx(&r, GetWindowLongW(terminal, GWL_STYLE), FALSE, GetWindowLongW(terminal, GWL_EXSTYLE));
    MoveWindow(terminal, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
}

// Client size of a terminal that shows exactly `cols` x `rows` cells.
void SetGridSize(HWND terminal, int cols, int rows)
{
    const TerminalSession* s = TerminalFromWindow(terminal);
    SetClientSize(terminal, 8 + cols * s->cellWidth, 4 + rows * s->cellHeight);
}

class TerminalWindowTest : public ::testing::Test {
protected:
    // One host for all tests: under Wine without a window manager every
    // top-level window costs seconds to come and go.
    static void SetUpTestSuite() { host = CreateHostWindow(); }
    static void TearDownTestSuite()
    {
        DestroyWindow(host);
        PumpOnce();
    }
    void SetUp() override { ASSERT_NE(host, nullptr); }
    void TearDown() override
    {
        g_terminalShellOverride = nullptr;
        PumpOnce();
    }

    // The grid stays 80 x 25, the pseudo console's own size (Wine cannot resize it).
    HWND Start(const std::wstring& folder = L"", const std::wstring& command = L"")
    {
        HWND terminal = CreateTerminal(GetModuleHandleW(nullptr), host, kChildId, folder, command);
        if (terminal) SetGridSize(terminal, 80, 25);
        return terminal;
    }
    // A terminal whose shell has printed its first prompt. A loaded machine can
    // take several seconds to start a Wine console process: the bound is generous.
    HWND StartReady(const std::wstring& folder = L"", const std::wstring& command = L"")
    {
        HWND terminal = Start(folder, command);
        EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"> "); }, 30000)) << "no prompt";
        return terminal;
    }

    static HWND host;
};

HWND TerminalWindowTest::host = nullptr;

// Creation and the shell's start ---------------------------------------------

TEST_F(TerminalWindowTest, StartsTheShellInTheGivenFolderOrTheCurrentOne)
{
    const std::wstring named = MakeTempFolder(L"torvex term \u00fc");
    struct Case {
        std::wstring folder;
        std::wstring expected;
    } cases[] = {{L"", CurrentFolder()}, {named, named}};
    for (const Case& c : cases) {
        HWND terminal = Start(c.folder);
        ASSERT_NE(terminal, nullptr);
        EXPECT_EQ(GetDlgCtrlID(terminal), kChildId);
        EXPECT_TRUE(IsWindowVisible(terminal));
        EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"cwd=" + c.expected); }))
            << "folder " << testing::PrintToString(c.folder) << " screen: " << testing::PrintToString(ScreenText(TerminalFromWindow(terminal)));
        DestroyWindow(terminal);
    }
    RemoveTree(named);
}

TEST_F(TerminalWindowTest, InitialCommandIsTypedAsUtf8AndCarriageReturn)
{
    struct Case {
        std::wstring command;
        std::wstring echo;  // the stand-in's hex echo of what arrived
    } cases[] = {
        {L"size", L"> 73 69 7A 65 0D "},
        {L"\u00e9\u20ac", L"> C3 A9 E2 82 AC 0D "},
        {std::wstring(L"ab\0cd", 5), L"> 61 62 0D "},  // up to the first NUL
    };
    for (const Case& c : cases) {
        HWND terminal = Start(L"", c.command);
        EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, c.echo); }))
            << testing::PrintToString(ScreenText(TerminalFromWindow(terminal)));
        DestroyWindow(terminal);
    }
}

TEST_F(TerminalWindowTest, SizeCommandSeesTheInitialConsoleSize)
{
    HWND terminal = Start(L"", L"size");
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"size=80x25"); }));
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, EmptyInitialCommandWritesNothing)
{
    HWND terminal = StartReady();
    PumpFor(400);
    // Any byte that reached the shell would have been echoed after the prompt.
    const std::wstring text = ScreenText(TerminalFromWindow(terminal));
    EXPECT_NE(text.find(L"> "), std::wstring::npos);
    EXPECT_EQ(text.find(L"0D"), std::wstring::npos) << testing::PrintToString(text);
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, StartFailureShowsTheTextAndNeverWrites)
{
    const std::wstring missingFolder = L"C:\\torvex-no-such-folder\\deeper";
    struct Case {
        const wchar_t* shell;
        std::wstring folder;
    } cases[] = {
        {L"C:\\torvex-no-such-folder\\powershell.exe", L""},  // no shell to be found
        {nullptr, missingFolder},                             // the folder is gone
    };
    for (const Case& c : cases) {
        g_terminalShellOverride = c.shell;
        HWND terminal = Start(c.folder, L"size");
        ASSERT_NE(terminal, nullptr);
        TerminalSession* s = TerminalFromWindow(terminal);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(IsWindowVisible(terminal));
        EXPECT_TRUE(s->exited);
        EXPECT_EQ(s->readerThread, nullptr);
        EXPECT_TRUE(ScreenHas(terminal, L"[failed to start PowerShell]"));
        EXPECT_EQ(s->cursorCol, 0);  // the text ends with its own line break

        if (s->inputWrite) {
            InputCapture capture(terminal);
            TerminalSendLine(terminal, L"dir");
            ClearTerminal(terminal);
            SendMessageW(terminal, WM_KEYDOWN, VK_UP, 0);
            SendMessageW(terminal, WM_CHAR, L'a', 0);
            EXPECT_EQ(capture.Take(), "");
        }
        EXPECT_FALSE(IsTerminalBusy(terminal));
        DestroyWindow(terminal);
        g_terminalShellOverride = nullptr;
    }
}

// Output, busy and exit -------------------------------------------------------

TEST_F(TerminalWindowTest, ColouredOutputReachesTheGridInItsColours)
{
    HWND terminal = Start(L"", L"colors");
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"orange"); }))
        << testing::PrintToString(ScreenText(TerminalFromWindow(terminal)));
    const TerminalSession* s = TerminalFromWindow(terminal);
    struct Case {
        const wchar_t* text;
        bool fgDefault;
        uint32_t fg;
        bool bgDefault;
        uint32_t bg;
    } cases[] = {
        {L"red text", false, g_terminalPalette[1], true, 0},
        {L"green back", true, 0, false, g_terminalPalette[2]},
        {L"orange", false, ThemeRgb(255, 128, 0), true, 0},
    };
    for (const Case& c : cases) {
        const TerminalCell* cell = FindCell(s, c.text);
        ASSERT_NE(cell, nullptr) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(cell->fgDefault, c.fgDefault) << testing::PrintToString(std::wstring(c.text));
        if (!c.fgDefault) {
            EXPECT_EQ(cell->fg, c.fg) << testing::PrintToString(std::wstring(c.text));
        }
        EXPECT_EQ(cell->bgDefault, c.bgDefault) << testing::PrintToString(std::wstring(c.text));
        if (!c.bgDefault) {
            EXPECT_EQ(cell->bg, c.bg) << testing::PrintToString(std::wstring(c.text));
        }
    }
    const TerminalCell* prompt = FindCell(s, L"PS");
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->fgDefault);
    EXPECT_EQ(prompt->fg, g_terminalPalette[2]);
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, BusyFor600MsAfterOutputAndNeverOnceExited)
{
    HWND terminal = Start();
    EXPECT_FALSE(IsTerminalBusy(terminal));  // nothing delivered yet
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"> "); }));
    EXPECT_TRUE(IsTerminalBusy(terminal));
    PumpFor(750);
    EXPECT_FALSE(IsTerminalBusy(terminal));

    // A hand-over that finds the inbox empty is no output.
    TerminalSession* s = TerminalFromWindow(terminal);
    const uint64_t before = s->lastOutputTick;
    ValidateRect(terminal, nullptr);
    SendMessageW(terminal, WM_TERM_OUTPUT, 0, 0);
    EXPECT_EQ(s->lastOutputTick, before);
    EXPECT_FALSE(GetUpdateRect(terminal, nullptr, FALSE));  // no repaint either
    EXPECT_FALSE(IsTerminalBusy(terminal));

    TerminalSendLine(terminal, L"exit");
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"[process exited]"); }));
    s->lastOutputTick = GetTickCount64();  // even with fresh output
    EXPECT_FALSE(IsTerminalBusy(terminal));
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, ShellThatExitsShowsTheNoticeAfterItsLastOutput)
{
    HWND terminal = StartReady();
    TerminalSendLine(terminal, L"exit");
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"[process exited]"); }))
        << testing::PrintToString(ScreenText(TerminalFromWindow(terminal)));
    TerminalSession* s = TerminalFromWindow(terminal);
    EXPECT_TRUE(s->exited);
    const std::wstring text = ScreenText(s);
    EXPECT_LT(text.find(L"bye"), text.find(L"[process exited]"));
    EXPECT_EQ(text.find(L"[process exited]"), text.rfind(L"[process exited]"));  // shown once
    // The reader has ended, and nothing more is written.
    EXPECT_EQ(WaitForSingleObject(s->readerThread, 2000), WAIT_OBJECT_0);
    InputCapture capture(terminal);
    TerminalSendLine(terminal, L"size");
    SendMessageW(terminal, WM_CHAR, L'x', 0);
    EXPECT_EQ(capture.Take(), "");
    DestroyWindow(terminal);
}

// Input -----------------------------------------------------------------------

TEST_F(TerminalWindowTest, SendLineWritesTextAndCarriageReturnAndFocuses)
{
    HWND terminal = StartReady();
    struct Case {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"", "\r"},
        {L"dir", "dir\r"},
        {L"caf\u00e9 \U0001F600", "caf\xC3\xA9 \xF0\x9F\x98\x80\r"},
        {std::wstring(L"a\0b", 3), std::string("a\0b\r", 4)},  // the whole text
    };
    InputCapture capture(terminal);
    for (const Case& c : cases) {
        SetFocus(host);
        TerminalSendLine(terminal, c.text);
        EXPECT_EQ(Hex(capture.Take()), Hex(c.bytes)) << testing::PrintToString(c.text);
        EXPECT_EQ(GetFocus(), terminal);
    }
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, SendLineReachesTheShell)
{
    HWND terminal = StartReady();
    TerminalSendLine(terminal, L"size");
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"73 69 7A 65 0D "); }));
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"size=80x"); }));
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, SendLineOnExitedTerminalWritesNothingButFocuses)
{
    HWND terminal = StartReady();
    TerminalSendLine(terminal, L"exit");
    ASSERT_TRUE(PumpUntil([&] { return TerminalFromWindow(terminal)->exited; }));
    InputCapture capture(terminal);
    SetFocus(host);
    TerminalSendLine(terminal, L"dir");
    EXPECT_EQ(capture.Take(), "");
    EXPECT_EQ(GetFocus(), terminal);
    DestroyWindow(terminal);
}

// The chat line empties only when the shell took the line, so the send tells:
// all of it written to a running shell, or not.
TEST_F(TerminalWindowTest, SendLineSaysWhetherARunningShellTookAllOfIt)
{
    HWND terminal = StartReady();
    {
        InputCapture capture(terminal);
        EXPECT_TRUE(TerminalSendLine(terminal, L"dir"));
        EXPECT_EQ(capture.Take(), "dir\r");
        // A write that fails: nothing reads the pipe any more.
        CloseHandle(capture.read);
        capture.read = nullptr;
        EXPECT_FALSE(TerminalSendLine(terminal, L"dir"));
    }
    EXPECT_FALSE(TerminalSendLine(host, L"dir"));  // a window without a terminal
    TerminalSendLine(terminal, L"exit");
    ASSERT_TRUE(PumpUntil([&] { return TerminalFromWindow(terminal)->exited; }));
    EXPECT_FALSE(TerminalSendLine(terminal, L"dir"));
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, OperationsOnAWindowWithoutRecordDoNothing)
{
    HWND terminal = StartReady();
    SetFocus(host);
    // The host carries no record.
    TerminalSendLine(host, L"dir");
    ClearTerminal(host);
    EXPECT_FALSE(IsTerminalBusy(host));
    EXPECT_FALSE(IsTerminalBusy(nullptr));
    TerminalSendLine(nullptr, L"dir");
    ClearTerminal(nullptr);
    EXPECT_EQ(GetFocus(), host);
    DestroyWindow(terminal);
    // A destroyed terminal neither.
    EXPECT_FALSE(IsTerminalBusy(terminal));
}

TEST_F(TerminalWindowTest, KeysAndCharactersSendTheirBytes)
{
    HWND terminal = StartReady();
    InputCapture capture(terminal);
    struct Key {
        WPARAM vk;
        std::string bytes;
    } keys[] = {
        {VK_UP, "\x1b[A"},    {VK_DOWN, "\x1b[B"},  {VK_RIGHT, "\x1b[C"}, {VK_LEFT, "\x1b[D"},
        {VK_HOME, "\x1b[H"},  {VK_END, "\x1b[F"},   {VK_DELETE, "\x1b[3~"},
        {VK_PRIOR, "\x1b[5~"}, {VK_NEXT, "\x1b[6~"}, {VK_INSERT, ""},      {VK_F1, ""},
        {VK_SHIFT, ""},       {'A', ""},
    };
    for (const Key& k : keys) {
        EXPECT_EQ(SendMessageW(terminal, WM_KEYDOWN, k.vk, 0), 0);
        EXPECT_EQ(Hex(capture.Take()), Hex(k.bytes)) << "virtual key " << k.vk;
    }
    // Modifiers are not looked at: Shift+Up sends what Up sends.
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = 0x80;
    SetKeyboardState(state);
    SendMessageW(terminal, WM_KEYDOWN, VK_UP, 0);
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
    EXPECT_EQ(capture.Take(), "\x1b[A");

    struct Char {
        std::vector<wchar_t> units;
        std::string bytes;
    } chars[] = {
        {{0x08}, "\x7f"},
        {{L'a'}, "a"},
        {{0x0D}, "\r"},
        {{0x03}, "\x03"},
        {{0xE9}, "\xC3\xA9"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // a pair arrives as two messages
        {{0xDE00}, ""},                          // lone low half
        {{0xD83D, L'b'}, "b"},                   // lone high half
    };
    for (const Char& c : chars) {
        for (wchar_t unit : c.units) EXPECT_EQ(SendMessageW(terminal, WM_CHAR, unit, 0), 0);
        EXPECT_EQ(Hex(capture.Take()), Hex(c.bytes)) << "first unit " << static_cast<unsigned>(c.units[0]);
    }
    EXPECT_EQ(SendMessageW(terminal, WM_GETDLGCODE, 0, 0), 0x87);
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, TypedCharactersReachTheShell)
{
    HWND terminal = StartReady();
    // Sent the way the message loop delivers typing.
    PostMessageW(terminal, WM_CHAR, L'q', 0);
    PostMessageW(terminal, WM_CHAR, 0xE9, 0);
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"71 C3 A9 "); }))
        << testing::PrintToString(ScreenText(TerminalFromWindow(terminal)));
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, ClickAndFocusGiveTheTerminalTheKeyboard)
{
    HWND terminal = StartReady();
    SetFocus(host);
    SendMessageW(terminal, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(GetFocus(), terminal);
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, WheelScrollsThreeLinesPerNotchAndOutputReturnsToLive)
{
    HWND terminal = Start(L"", L"lines");
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"line 100"); }));
    PumpUntil([&] { return ScreenHas(terminal, L"> "); }, 2000);
    TerminalSession* s = TerminalFromWindow(terminal);
    const int history = static_cast<int>(s->scrollback.size());
    ASSERT_GT(history, 60);

    struct Step {
        int delta;
        int offset;
    } steps[] = {
        {120, 3}, {240, 9}, {60, 9}, {60, 12},  // two half notches make one
        {-120, 9}, {-1200, 0}, {-120, 0},       // stops at the live screen
    };
    for (const Step& step : steps) {
        SendMessageW(terminal, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(step.delta))), 0);
        EXPECT_EQ(s->scrollOffset, step.offset) << "after delta " << step.delta;
    }
    SendMessageW(terminal, WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 200), 0);
    EXPECT_EQ(s->scrollOffset, history);  // stops at the oldest line

    // Output brings the view back to the live screen.
    PostMessageW(terminal, WM_CHAR, L'z', 0);
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"7A "); }));
    EXPECT_EQ(s->scrollOffset, 0);

    // Clearing keeps the history reachable.
    ClearTerminal(terminal);
    SendMessageW(terminal, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(s->scrollOffset, 3);
    DestroyWindow(terminal);
}

// Size ------------------------------------------------------------------------

TEST_F(TerminalWindowTest, ResizeFitsTheGridToTheClientArea)
{
    HWND terminal = StartReady();
    TerminalSession* s = TerminalFromWindow(terminal);
    s->cellWidth = 8;
    s->cellHeight = 16;
    struct Case {
        int width, height, cols, rows;
    } cases[] = {{648, 404, 80, 25}, {0, 0, 8, 2}, {1000, 500, 124, 31}};
    for (const Case& c : cases) {
        SetClientSize(terminal, c.width, c.height);
        RECT client;
        GetClientRect(terminal, &client);
        if (c.width > 0) {
            ASSERT_EQ(client.right, c.width);
        }
        EXPECT_EQ(s->cols, c.cols);
        EXPECT_EQ(s->rows, c.rows);
        EXPECT_EQ(s->cells.size(), size_t(c.cols) * size_t(c.rows));
        EXPECT_LE(s->cursorRow, s->rows - 1);
        EXPECT_LE(s->cursorCol, s->cols);
    }
    DestroyWindow(terminal);
}

// Whether this platform's pseudo console can be resized at all (Wine 8 cannot).
bool PseudoConsoleResizes()
{
    HANDLE inRead, inWrite, outRead, outWrite;
    CreatePipe(&inRead, &inWrite, nullptr, 0);
    CreatePipe(&outRead, &outWrite, nullptr, 0);
    HPCON console = nullptr;
    bool resizes = false;
    if (SUCCEEDED(CreatePseudoConsole({80, 25}, inRead, outWrite, 0, &console))) {
        resizes = ResizePseudoConsole(console, {90, 30}) != E_NOTIMPL;
        ClosePseudoConsole(console);
    }
    for (HANDLE h : {inRead, inWrite, outRead, outWrite}) CloseHandle(h);
    return resizes;
}

TEST_F(TerminalWindowTest, ResizeReachesThePseudoConsole)
{
    if (!PseudoConsoleResizes()) GTEST_SKIP() << "this platform's ResizePseudoConsole is not implemented (Wine 8)";
    HWND terminal = StartReady();
    TerminalSession* s = TerminalFromWindow(terminal);
    s->cellWidth = 8;
    s->cellHeight = 16;
    SetClientSize(terminal, 8 + 100 * 8, 4 + 30 * 16);
    ASSERT_EQ(s->cols, 100);
    TerminalSendLine(terminal, L"size");
    EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"size=100x30"); }));
    DestroyWindow(terminal);
}

// Painting --------------------------------------------------------------------

TEST_F(TerminalWindowTest, PaintDrawsBackgroundRunsCursorAndThumb)
{
    // No shell: nothing changes the screen while the test sets it up.
    g_terminalShellOverride = L"C:\\torvex-no-such-folder\\powershell.exe";
    HWND terminal = Start();
    TerminalSession* s = TerminalFromWindow(terminal);
    s->exited = false;
    s->cellWidth = 8;
    s->cellHeight = 16;
    SetClientSize(terminal, 648, 404);
    TerminalClearScreen(*s);
    const uint32_t runColour = ThemeRgb(1, 120, 3);
    for (int c = 10; c < 15; ++c) {
        TerminalCell& cell = s->cells[size_t(2 * s->cols + c)];
        cell.bgDefault = false;
        cell.bg = runColour;
    }
    s->cursorCol = 30;
    s->cursorRow = 5;

    MemoryCanvas canvas(648, 404);
    PaintTerminal(s, canvas.dc);
    EXPECT_EQ(canvas.At(1, 1), TERM_DEFAULT_BG);
    EXPECT_EQ(canvas.At(640, 400), TERM_DEFAULT_BG);
    // The run's background: columns 10..14 of row 2.
    EXPECT_EQ(canvas.At(4 + 10 * 8, 2 + 2 * 16), runColour);
    EXPECT_EQ(canvas.At(4 + 15 * 8 - 1, 2 + 3 * 16 - 1), runColour);
    EXPECT_EQ(canvas.At(4 + 15 * 8, 2 + 2 * 16 + 8), TERM_DEFAULT_BG);
    // The cursor bar: 2 pixels wide at the cursor cell's left edge.
    EXPECT_EQ(canvas.At(4 + 30 * 8, 2 + 5 * 16 + 8), THEME_CARET);
    EXPECT_EQ(canvas.At(4 + 30 * 8 + 1, 2 + 5 * 16 + 8), THEME_CARET);
    EXPECT_NE(canvas.At(4 + 30 * 8 + 2, 2 + 5 * 16 + 8), THEME_CARET);
    EXPECT_NE(canvas.At(646, 2), THEME_BRASS);  // live: no thumb

    // Scrolled all the way back: the thumb touches the top, the cursor is hidden.
    s->scrollback.assign(100, std::vector<TerminalCell>(80));
    s->scrollOffset = 100;
    PaintTerminal(s, canvas.dc);
    EXPECT_EQ(canvas.At(646, 1), THEME_BRASS);
    EXPECT_EQ(canvas.At(644, 20), THEME_BRASS);  // at least 20 pixels tall
    EXPECT_NE(canvas.At(643, 1), THEME_BRASS);   // 4 pixels wide
    EXPECT_EQ(canvas.At(4 + 30 * 8, 2 + 5 * 16 + 8), TERM_DEFAULT_BG);

    // An exited terminal shows no cursor.
    s->scrollOffset = 0;
    s->exited = true;
    PaintTerminal(s, canvas.dc);
    EXPECT_EQ(canvas.At(4 + 30 * 8, 2 + 5 * 16 + 8), TERM_DEFAULT_BG);
    DestroyWindow(terminal);
}

// Paints `text` as one run from (x, y) in `font` the way the terminal does, for comparisons.
void PaintReference(MemoryCanvas& canvas, HFONT font, int x, int y, const std::wstring& text)
{
    const RECT all = {0, 0, canvas.width, canvas.height};
    HBRUSH background = CreateSolidBrush(TERM_DEFAULT_BG);
    FillRect(canvas.dc, &all, background);
    DeleteObject(background);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, TERM_DEFAULT_FG);
    TextOutW(canvas.dc, x, y, text.data(), static_cast<int>(text.size()));
    SelectObject(canvas.dc, old);
}

bool SamePixels(const MemoryCanvas& a, const MemoryCanvas& b)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

TEST_F(TerminalWindowTest, PaintWritesACharacterBeyondU0000FFFFAsItsSurrogatePair)
{
    g_terminalShellOverride = L"C:\\torvex-no-such-folder\\powershell.exe";
    HWND terminal = Start();
    TerminalSession* s = TerminalFromWindow(terminal);
    // A large font without smoothing, so the comparison is exact. Windows draws
    // the character itself (from a fallback font where this one lacks it); Wine's
    // GDI draws each half of the pair as a missing glyph, and a lone high half as
    // one, which still tells the two apart.
    HFONT font = CreateFontW(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"DejaVu Sans");
    ASSERT_NE(font, nullptr);
    HFONT own = s->font;
    s->font = font;
    s->exited = true;  // no cursor bar over the text
    s->cellWidth = 40;
    s->cellHeight = 40;
    SetClientSize(terminal, 8 + 8 * 40, 4 + 2 * 40);  // the smallest grid, 8 x 2
    ASSERT_EQ(s->cols, 8);
    TerminalClearScreen(*s);
    const std::string emoji = "\r\n\xf0\x9f\x98\x80";  // U+1F600 into row 1, column 0
    TerminalFeed(*s, emoji.data(), emoji.size());
    ASSERT_EQ(s->cells[8].ch, U'\U0001F600');

    MemoryCanvas painted(8 + 8 * 40, 4 + 2 * 40);
    PaintTerminal(s, painted.dc);
    MemoryCanvas pair(painted.width, painted.height);
    PaintReference(pair, font, 4, 2 + 40, L"\U0001F600       ");
    MemoryCanvas highHalf(painted.width, painted.height);
    PaintReference(highHalf, font, 4, 2 + 40, std::wstring(1, wchar_t(0xD83D)) + L"       ");
    s->font = own;
    DeleteObject(font);

    int inked = 0;
    for (int y = 0; y < painted.height; ++y)
        for (int x = 0; x < painted.width; ++x) inked += painted.At(x, y) != TERM_DEFAULT_BG;
    EXPECT_GT(inked, 0);
    EXPECT_TRUE(SamePixels(painted, pair)) << "the cell is not drawn as its surrogate pair";
    if (SamePixels(pair, highHalf)) {
        DestroyWindow(terminal);
        GTEST_SKIP() << "this platform draws U+1F600 and a lone high surrogate alike in DejaVu Sans";
    }
    EXPECT_FALSE(SamePixels(painted, highHalf));
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, ExitedShellLeavesNoCursorOnScreen)
{
    HWND terminal = StartReady();
    TerminalSendLine(terminal, L"exit");
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"[process exited]"); }));
    TerminalSession* s = TerminalFromWindow(terminal);
    RECT area;
    GetClientRect(terminal, &area);
    MemoryCanvas canvas(area.right, area.bottom);
    PaintTerminal(s, canvas.dc);
    RECT client;
    GetClientRect(terminal, &client);
    int caret = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) caret += canvas.At(x, y) == THEME_CARET;
    EXPECT_EQ(caret, 0);
    DestroyWindow(terminal);
}

// Flooding and teardown -------------------------------------------------------

TEST_F(TerminalWindowTest, FloodWhileTheWindowIsHeldPostsOneMessageAndStaysBounded)
{
    HWND terminal = Start(L"", L"flood");
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"flood line"); }));
    TerminalSession* s = TerminalFromWindow(terminal);
    // Hold this thread as a modal request would, long enough for megabytes.
    Sleep(3000);
    MSG msg;
    int outputMessages = 0;
    while (PeekMessageW(&msg, terminal, WM_TERM_OUTPUT, WM_TERM_OUTPUT, PM_REMOVE)) ++outputMessages;
    EXPECT_LE(outputMessages, 1);
    EnterCriticalSection(&s->inboxLock);
    const size_t held = s->inbox.size();
    const uint64_t dropped = s->inboxDropped;
    LeaveCriticalSection(&s->inboxLock);
    EXPECT_LE(held, TERM_INBOX_LIMIT);
    printf("[ flood ] inbox %zu bytes after 3 s held, %llu bytes dropped, %d output message(s) queued\n", held,
           static_cast<unsigned long long>(dropped), outputMessages);
    // The window still drains what is left once it runs again.
    PostMessageW(terminal, WM_TERM_OUTPUT, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return IsTerminalBusy(terminal); }));
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, OutputBeyondTheInboxBoundKeepsTheNewestLines)
{
    HWND terminal = StartReady();
    TerminalSession* s = TerminalFromWindow(terminal);
    // Straight into the output pipe, faster than any console would write, while
    // this thread is held and cannot drain.
    const HANDLE self = GetCurrentProcess();
    HANDLE write = nullptr;
    ASSERT_TRUE(DuplicateHandle(self, s->outputWrite, self, &write, 0, FALSE, DUPLICATE_SAME_ACCESS));
    std::string block;
    int line = 0;
    size_t sent = 0;
    while (sent < 3 * TERM_INBOX_LIMIT / 2) {
        block.clear();
        while (block.size() < 60000) block += "\x1b[36mbulk line " + std::to_string(++line) + "\x1b[0m filler filler\r\n";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(write, block.data(), static_cast<DWORD>(block.size()), &written, nullptr));
        sent += written;
    }
    CloseHandle(write);
    // The reader is at most one pipe buffer behind.
    size_t held = 0;
    uint64_t dropped = 0;
    for (int i = 0; i < 200; ++i) {
        EnterCriticalSection(&s->inboxLock);
        held = s->inbox.size();
        dropped = s->inboxDropped;
        LeaveCriticalSection(&s->inboxLock);
        if (held + dropped >= sent) break;
        Sleep(10);
    }
    EXPECT_LE(held, TERM_INBOX_LIMIT);
    EXPECT_GT(dropped, 0u);
    MSG msg;
    int outputMessages = 0;
    while (PeekMessageW(&msg, terminal, WM_TERM_OUTPUT, WM_TERM_OUTPUT, PM_REMOVE)) ++outputMessages;
    EXPECT_EQ(outputMessages, 1);

    // Drained, the screen ends with the newest line and its colour.
    SendMessageW(terminal, WM_TERM_OUTPUT, 0, 0);
    const std::wstring last = L"bulk line " + std::to_wstring(line) + L" ";
    const TerminalCell* cell = FindCell(s, last);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->fgDefault);
    EXPECT_EQ(cell->fg, g_terminalPalette[6]);
    DestroyWindow(terminal);
}

TEST_F(TerminalWindowTest, DestroyWhileFloodingEndsShellAndLeavesNothingBehind)
{
    auto floodAndDestroy = [&](double* milliseconds) {
        HWND terminal = Start(L"", L"flood");
        EXPECT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"flood line"); }));
        TerminalSession* s = TerminalFromWindow(terminal);
        HANDLE shell = nullptr;
        DuplicateHandle(GetCurrentProcess(), s->process.hProcess, GetCurrentProcess(), &shell, SYNCHRONIZE, FALSE,
                        0);
        const auto start = std::chrono::steady_clock::now();
        DestroyWindow(terminal);
        *milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(TerminalFromWindow(terminal), nullptr);
        EXPECT_EQ(WaitForSingleObject(shell, 5000), WAIT_OBJECT_0) << "the shell still runs";
        CloseHandle(shell);
        // Messages still queued for the gone window have no effect.
        PumpOnce();
    };
    double ms = 0;
    floodAndDestroy(&ms);  // warms up the thread pool and GDI
    PumpFor(200);
    const DWORD handlesBefore = HandleCount();
    const int threadsBefore = ThreadCount();

    constexpr int kRounds = 25;
    double worst = 0;
    double total = 0;
    for (int i = 0; i < kRounds; ++i) {
        floodAndDestroy(&ms);
        worst = std::max(worst, ms);
        total += ms;
        // A hang, not a speed check: the join is bounded.
        EXPECT_LT(ms, TERM_READER_JOIN_MS + 1000.0);
    }
    // Pool threads of the shell's exit wait come and go on their own; give them a moment.
    PumpUntil([&] { return ThreadCount() <= threadsBefore && HandleCount() <= handlesBefore; }, 5000);
    const DWORD handlesAfter = HandleCount();
    const int threadsAfter = ThreadCount();
    printf("[ teardown ] %d rounds while flooding: mean %.1f ms, worst %.1f ms; handles %lu -> %lu, threads %d -> %d\n",
           kRounds, total / kRounds, worst, static_cast<unsigned long>(handlesBefore),
           static_cast<unsigned long>(handlesAfter), threadsBefore, threadsAfter);
    // A leak per terminal would show once per round.
    EXPECT_LE(handlesAfter, handlesBefore + 2);
    EXPECT_LE(threadsAfter, threadsBefore + 2);
}

TEST_F(TerminalWindowTest, DestroyWithAStuckReaderReturnsWithinTheBoundAndLeavesTheRecordToIt)
{
    HWND terminal = StartReady();
    TerminalSession* s = TerminalFromWindow(terminal);
    // A second write end of the output pipe keeps the reader's read open after
    // the teardown has closed the terminal's own copies.
    const HANDLE self = GetCurrentProcess();
    HANDLE extraWrite = nullptr;
    HANDLE reader = nullptr;
    ASSERT_TRUE(DuplicateHandle(self, s->outputWrite, self, &extraWrite, 0, FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_TRUE(DuplicateHandle(self, s->readerThread, self, &reader, SYNCHRONIZE, FALSE, 0));

    const auto start = std::chrono::steady_clock::now();
    DestroyWindow(terminal);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(TerminalFromWindow(terminal), nullptr);
    EXPECT_LT(ms, TERM_READER_JOIN_MS + 1000.0);

    // Where cancelling the read works the reader is gone at once. Otherwise
    // (Wine 8) it still holds the record: output reaching it now must neither
    // be posted nor touch freed memory, and the end of the pipe lets it go.
    const bool cancelled = WaitForSingleObject(reader, 1000) == WAIT_OBJECT_0;
    if (!cancelled) {
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(extraWrite, "late output\r\n", 13, &written, nullptr));
    }
    CloseHandle(extraWrite);
    EXPECT_EQ(WaitForSingleObject(reader, 5000), WAIT_OBJECT_0) << "the reader never ended";
    CloseHandle(reader);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TERM_OUTPUT, WM_TERM_SHELL_ENDED, PM_REMOVE));
    printf("[ stuck reader ] destroy returned after %.0f ms; read %s\n", ms,
           cancelled ? "cancelled" : "not cancellable here, ended with its pipe");
}

TEST_F(TerminalWindowTest, DestroyingTheParentTearsTheTerminalDown)
{
    HWND parent = CreateHostWindow();
    HWND terminal = CreateTerminal(GetModuleHandleW(nullptr), parent, kChildId, L"", L"flood");
    ASSERT_TRUE(PumpUntil([&] { return ScreenHas(terminal, L"flood line"); }));
    HANDLE shell = nullptr;
    DuplicateHandle(GetCurrentProcess(), TerminalFromWindow(terminal)->process.hProcess, GetCurrentProcess(), &shell,
                    SYNCHRONIZE, FALSE, 0);
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(terminal));
    EXPECT_EQ(WaitForSingleObject(shell, 5000), WAIT_OBJECT_0);
    CloseHandle(shell);
}

TEST_F(TerminalWindowTest, WindowThatCannotBeCreatedReturnsNull)
{
    // A child window needs a parent; a handle that is no window refuses it.
    HWND bogus = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffe0));
    const DWORD handlesBefore = HandleCount();
    EXPECT_EQ(CreateTerminal(GetModuleHandleW(nullptr), bogus, kChildId, L"", L"size"), nullptr);
    EXPECT_LE(HandleCount(), handlesBefore);
}

}  // namespace
