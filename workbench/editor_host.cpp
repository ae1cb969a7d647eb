// The source editor host: Scintilla in the dark theme, Lexilla lexers by file
// name, open, save, the dirty flag and the find box.
#include "workbench/editor_host.h"

#include <commctrl.h>

#include <ILexer.h>
#include <Lexilla.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/theme.h"
#include "common/utf8.h"
#include "workbench/editor_files.h"
#include "workbench/editor_lexers.h"
#include "workbench/editor_scintilla.h"
#include "workbench/workbench_state.h"

// The questions go through a standard message box; the tests put a scripted
// stand-in here.
int(WINAPI* g_editorMessageBox)(HWND, LPCWSTR, LPCWSTR, UINT) = MessageBoxW;
// The reason shown while unsaved text holds a log-off; the tests watch it here
// (Wine implements neither call).
BOOL(WINAPI* g_shutdownBlockReasonCreate)(HWND, LPCWSTR) = ShutdownBlockReasonCreate;
BOOL(WINAPI* g_shutdownBlockReasonDestroy)(HWND) = ShutdownBlockReasonDestroy;

namespace {

constexpr const wchar_t* kQuestionCaption = L"Torvex Workbench";
constexpr const char kTooLargeText[] = "(file too large to open)";

// What was read with the bound file: saved back with it, compared before a save.
bool g_openFileHadBom = false;
FileStamp g_openFileStamp;
// What the header adds about the bound file: a failed save or reload, and the
// temporary file that holds the text after a save that stopped half-way.
EditorFileNote g_editorNote = EditorFileNote::None;
std::wstring g_editorKeptCopy;
// Counts the editor's bindings: every open, and the Workbench's close.
unsigned g_editorBinding = 0;
// The windows that refused a log-off and hold a reason for it.
std::vector<HWND> g_sessionBlockers;

std::wstring Quoted(std::wstring_view path) { return L"\"" + std::wstring(FileNameOfPath(path)) + L"\""; }

// The windows a question took out of the user's reach, to be given back.
struct HeldWindows {
    HWND owner;
    std::vector<HWND> disabled;
};

// Hidden windows take no input; the thread's IME windows are among them.
BOOL CALLBACK HoldWindow(HWND window, LPARAM param)
{
    auto* held = reinterpret_cast<HeldWindows*>(param);
    if (window != held->owner && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        held->disabled.push_back(window);
    }
    return TRUE;
}

// Every question of the program goes through here. The message box disables
// only its owner; the console, the Workbench and the account window each act on
// the editor, so all of them wait for the answer, and each gets back the
// enabled state it had (an open account window keeps the console disabled).
int Ask(HWND owner, const std::wstring& text, UINT buttons)
{
    HeldWindows held{owner, {}};
    EnumThreadWindows(GetCurrentThreadId(), HoldWindow, reinterpret_cast<LPARAM>(&held));
    const int answer = g_editorMessageBox(owner, text.c_str(), kQuestionCaption, buttons | MB_ICONWARNING);
    for (HWND window : held.disabled) {
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    return answer;
}

// What a question is about: the editor window and its binding at the time.
struct EditorSubject {
    HWND editor;
    unsigned binding;
};

EditorSubject CurrentSubject() { return {g_editorWnd, g_editorBinding}; }

bool EditorExists() { return g_workbenchWnd && g_editorWnd && IsWindow(g_editorWnd); }

// After a question: the editor and the file it named are still there.
bool SubjectUnchanged(const EditorSubject& asked)
{
    return EditorExists() && asked.editor == g_editorWnd && asked.binding == g_editorBinding;
}

bool EditorHoldsUnsavedText() { return EditorExists() && g_editorDirty; }

void ReleaseSessionBlock()
{
    for (HWND window : g_sessionBlockers) {
        if (IsWindow(window)) g_shutdownBlockReasonDestroy(window);
    }
    g_sessionBlockers.clear();
}

void ShowEditorState()
{
    UpdateWorkbenchTitle();
    if (g_workbenchWnd) InvalidateRect(g_workbenchWnd, nullptr, FALSE);
    // Saved or discarded: nothing holds a log-off any more.
    if (!g_sessionBlockers.empty() && !EditorHoldsUnsavedText()) ReleaseSessionBlock();
}

// Puts the bytes into the editor whole, NUL bytes included, without an undo copy.
// False when the editor could not take them all (out of memory).
bool SetEditorBytes(std::string_view bytes)
{
    HWND e = g_editorWnd;
    Sci::SetReadOnly(e, false);
    Sci::SetUndoCollection(e, false);
    Sci::ClearAll(e);
    Sci::SetStatus(e, SC_STATUS_OK);
    if (!bytes.empty()) {
        Sci::Allocate(e, static_cast<intptr_t>(bytes.size()) + 1);
        Sci::AppendText(e, bytes.data(), static_cast<intptr_t>(bytes.size()));
    }
    Sci::SetUndoCollection(e, true);
    const bool complete = Sci::GetStatus(e) == SC_STATUS_OK &&
                          Sci::GetLength(e) == static_cast<intptr_t>(bytes.size());
    if (!complete) {
        Sci::SetStatus(e, SC_STATUS_OK);
        Sci::ClearAll(e);
    }
    return complete;
}

// Enter and paste write the line end the file already uses.
int EolModeFor(std::string_view bytes)
{
    switch (FirstLineEnd(bytes)) {
    case LineEnd::Lf: return SC_EOL_LF;
    case LineEnd::Cr: return SC_EOL_CR;
    case LineEnd::CrLf: break;
    }
    return SC_EOL_CRLF;
}

// The editor's text, shown and coloured, becomes the unchanged state.
void FinishLoad(const std::wstring& path, std::string_view bytes)
{
    Sci::SetEOLMode(g_editorWnd, EolModeFor(bytes));
    ApplyLexerForFile(path);
    Sci::EmptyUndoBuffer(g_editorWnd);
    Sci::SetSavePoint(g_editorWnd);
}

void ClearEditorNotes()
{
    g_editorNote = EditorFileNote::None;
    g_editorKeptCopy.clear();
}

// Reads the bound file again after the user chose the disk's version. A file
// that cannot be read leaves the editor, its text and its unsaved marker as
// they are, and the header says that the reload failed.
void ReloadOpenFile()
{
    const std::wstring path = g_openFilePath;
    bool loaded = false;
    bool tooLarge = false;
    EditorFileInfo info;
    const std::string data = ReadWholeFile(path, loaded, tooLarge, &info);
    if (!loaded || !SetEditorBytes(data)) {
        // The header speaks of this reload alone, not of a copy an earlier save kept.
        g_editorNote = EditorFileNote::ReloadFailed;
        g_editorKeptCopy.clear();
        ShowEditorState();
        return;
    }
    FinishLoad(path, data);
    g_openFileHadBom = info.hadBom;
    g_openFileStamp = info.stamp;
    ClearEditorNotes();
    g_editorDirty = false;
    ShowEditorState();
}

void ShowFindBox()
{
    if (!g_findEdit) return;
    RECT client{};
    GetClientRect(g_workbenchWnd, &client);
    MoveWindow(g_findEdit, client.right - WbDip(252), WbDip(34) + WbDip(4), WbDip(240), WbDip(24), TRUE);
    // Above the editor, which it overlaps.
    SetWindowPos(g_findEdit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(g_findEdit, SW_SHOW);
    SetFocus(g_findEdit);
    SendMessageW(g_findEdit, EM_SETSEL, 0, -1);
}

// Ctrl without Alt: AltGr arrives as Ctrl+Alt and types characters, never commands.
bool CommandKeyDown()
{
    return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

}  // namespace

void ApplyBaseEditorStyle()
{
    HWND e = g_editorWnd;
    if (!e) return;
    Sci::StyleSetFont(e, STYLE_DEFAULT, "Consolas");
    Sci::StyleSetSize(e, STYLE_DEFAULT, 11);
    Sci::StyleSetFore(e, STYLE_DEFAULT, THEME_CREAM);
    Sci::StyleSetBack(e, STYLE_DEFAULT, THEME_INK);
    Sci::StyleClearAll(e);
    Sci::SetMarginTypeN(e, 0, SC_MARGIN_NUMBER);
    Sci::SetMarginWidthN(e, 0, WbDip(50));
    Sci::SetMarginWidthN(e, 1, 0);
    Sci::StyleSetBack(e, STYLE_LINENUMBER, THEME_PANEL);
    Sci::StyleSetFore(e, STYLE_LINENUMBER, THEME_MUTED);
    Sci::SetCaretFore(e, THEME_CARET);
    Sci::SetSelBack(e, true, ThemeRgb(68, 54, 34));
    Sci::SetCaretLineVisible(e, true);
    Sci::SetCaretLineBack(e, ThemeRgb(32, 24, 16));
    Sci::SetCodePage(e, SC_CP_UTF8);
    Sci::SetTabWidth(e, 4);
    Sci::SetScrollWidthTracking(e, true);
}

void ApplyLexerForFile(const std::wstring& path)
{
    HWND e = g_editorWnd;
    const LexerSpec* spec = FindLexerForFile(path);
    if (!spec) {
        Sci::SetILexer(e, nullptr);
        return;
    }
    Sci::SetILexer(e, CreateLexer(spec->lexerName));
    ApplyBaseEditorStyle();
    if (spec->keywords0) Sci::SetKeyWords(e, 0, spec->keywords0);
    if (spec->keywords1) Sci::SetKeyWords(e, 1, spec->keywords1);
    for (const LexerStyle& style : spec->styles) {
        Sci::StyleSetFore(e, style.style, SyntaxRoleColour(style.role));
        if (style.bold) Sci::StyleSetBold(e, style.style, true);
    }
    Sci::Colourise(e, 0, -1);
}

void OpenFileInEditor(const std::wstring& path)
{
    if (!EditorExists()) return;
    if (!ConfirmDiscardEditorChanges(g_workbenchWnd)) return;
    // The question may have ended with the Workbench closed.
    if (!EditorExists()) return;

    bool loaded = false;
    bool tooLarge = false;
    EditorFileInfo info;
    const std::string data = ReadWholeFile(path, loaded, tooLarge, &info);
    if (tooLarge) {
        Sci::SetReadOnly(g_editorWnd, false);
        Sci::SetText(g_editorWnd, kTooLargeText);
    } else if (!SetEditorBytes(data)) {
        loaded = false;
    }
    FinishLoad(path, data);

    // Only a file read whole is bound, so Save never writes back less than was read.
    g_openFilePath = loaded ? path : std::wstring();
    g_openFileHadBom = loaded && info.hadBom;
    g_openFileStamp = loaded ? info.stamp : FileStamp{};
    ClearEditorNotes();
    g_editorDirty = false;
    ++g_editorBinding;
    ShowEditorState();
}

void SaveOpenFile()
{
    if (g_openFilePath.empty() || !EditorExists()) return;

    FileStamp expected = g_openFileStamp;
    bool changedWhileSaving = false;
    for (;;) {
        // Someone (an agent, most likely) wrote the file after it was read, or
        // while this save was writing: every further try is the user's choice.
        const FileStamp onDisk = QueryFileStamp(g_openFilePath);
        if (changedWhileSaving || !(onDisk == expected)) {
            const std::wstring question =
                Quoted(g_openFilePath) + L" changed on disk after it was opened.\n\n"
                L"Yes overwrites it with the editor's text, No reloads it from disk, "
                L"Cancel keeps both as they are.";
            const EditorSubject asked = CurrentSubject();
            // Enter keeps both: replacing another program's work takes a deliberate Yes.
            const int answer = Ask(g_workbenchWnd, question, MB_YESNOCANCEL | MB_DEFBUTTON3);
            // The answer is about that file in that editor; anything else is left alone.
            if (!SubjectUnchanged(asked)) return;
            if (answer == IDNO) ReloadOpenFile();
            if (answer != IDYES) return;
            // Yes overwrites what the question showed; a later write is asked about again.
            expected = onDisk;
        }

        const intptr_t length = Sci::GetLength(g_editorWnd);
        const char* text = length > 0 ? Sci::GetCharacterPointer(g_editorWnd) : "";
        const std::string_view prefix = g_openFileHadBom ? kUtf8Bom : std::string_view();
        SaveResult result;
        if (text) {
            result = WriteFileReplacing(g_openFilePath, expected, prefix,
                                        std::string_view(text, static_cast<size_t>(length)));
        }
        if (result.outcome == SaveOutcome::ChangedOnDisk) {
            changedWhileSaving = true;
            continue;
        }

        if (result.outcome == SaveOutcome::Saved) {
            Sci::SetSavePoint(g_editorWnd);
            g_openFileStamp = result.stamp;
            g_editorDirty = false;
            ClearEditorNotes();
        } else {
            // The header names only what this attempt kept, never an older copy
            // without the newest edits.
            g_editorNote = EditorFileNote::SaveFailed;
            g_editorKeptCopy = result.keptCopy;
            // With the name free the next save just puts the text there; a file
            // that appeared under it is another program's, and the next save asks.
            if (!result.keptCopy.empty() && result.nameFree) g_openFileStamp = FileStamp{};
        }
        ShowEditorState();
        return;
    }
}

void HandleEditorNotify(const NMHDR* header)
{
    if (header->hwndFrom != g_editorWnd) return;
    bool dirty = g_editorDirty;
    if (header->code == SCN_SAVEPOINTLEFT) dirty = true;
    if (header->code == SCN_SAVEPOINTREACHED) dirty = false;
    if (dirty == g_editorDirty) return;
    g_editorDirty = dirty;
    ShowEditorState();
}

bool ConfirmDiscardEditorChanges(HWND owner)
{
    // While a question waits, other code runs (a nested question, a close, an
    // open): an answer counts only for the text it was asked about.
    for (;;) {
        // A closed Workbench holds no text.
        if (!EditorExists() || !g_editorDirty) return true;
        const EditorSubject asked = CurrentSubject();
        int answer;
        if (g_openFilePath.empty()) {
            // Typed into an editor bound to no file: there is nowhere to save it.
            answer = Ask(owner, L"The editor holds text that belongs to no file. Discard it?", MB_OKCANCEL);
        } else {
            answer = Ask(owner, L"Save the changes to " + Quoted(g_openFilePath) + L"?", MB_YESNOCANCEL);
        }
        if (answer != IDYES && answer != IDNO && answer != IDOK) return false;
        if (!SubjectUnchanged(asked)) continue;  // ask about what the editor holds now
        if (answer != IDYES) return true;
        SaveOpenFile();
        return !EditorExists() || !g_editorDirty;
    }
}

void FindNext(const std::wstring& text)
{
    if (text.empty() || !g_editorWnd) return;
    HWND e = g_editorWnd;
    const std::string needle = WideToUtf8(text);
    const intptr_t length = Sci::GetLength(e);
    const intptr_t caret = Sci::GetCurrentPos(e);
    Sci::SetSearchFlags(e, 0);
    Sci::SetTargetStart(e, caret);
    Sci::SetTargetEnd(e, length);
    intptr_t found = Sci::SearchInTarget(e, needle.data(), static_cast<intptr_t>(needle.size()));
    if (found < 0) {
        Sci::SetTargetStart(e, 0);
        Sci::SetTargetEnd(e, length);
        found = Sci::SearchInTarget(e, needle.data(), static_cast<intptr_t>(needle.size()));
    }
    if (found < 0) return;
    Sci::SetSel(e, Sci::GetTargetStart(e), Sci::GetTargetEnd(e));
    Sci::ScrollCaret(e);
}

void ForgetEditorState()
{
    g_editorWnd = nullptr;
    g_findEdit = nullptr;
    g_openFilePath.clear();
    g_editorDirty = false;
    g_openFileHadBom = false;
    g_openFileStamp = FileStamp{};
    ClearEditorNotes();
    ++g_editorBinding;
    // The unsaved text, if any, went with the Workbench.
    ReleaseSessionBlock();
}

bool EditorAllowsSessionEnd(HWND window)
{
    if (!EditorHoldsUnsavedText()) {
        ReleaseSessionBlock();
        return true;
    }
    // No question here: Windows lists the program with this reason on its
    // sign-out screen, where the user goes back to save or signs out anyway.
    g_shutdownBlockReasonCreate(window, UnsavedTextReason(g_openFilePath).c_str());
    if (std::find(g_sessionBlockers.begin(), g_sessionBlockers.end(), window) == g_sessionBlockers.end())
        g_sessionBlockers.push_back(window);
    return false;
}

void EditorSessionEndCancelled() { ReleaseSessionBlock(); }

bool EditorSaveFailed() { return g_editorNote == EditorFileNote::SaveFailed; }

std::wstring EditorHeaderText()
{
    return EditorHeaderTextFor(g_openFilePath, g_editorDirty, g_editorNote, g_editorKeptCopy);
}

LRESULT CALLBACK EditorWndProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR subclassId, DWORD_PTR)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == 'S' && CommandKeyDown()) {
            SaveOpenFile();
            return 0;
        }
        if (wParam == 'F' && CommandKeyDown()) {
            ShowFindBox();
            return 0;
        }
        break;
    case WM_CHAR:
        // TranslateMessage makes control characters of Ctrl+letter keys (Ctrl+S
        // is 0x13, Ctrl+W 0x17); the editor would insert them as text.
        if (!EditorTakesCharacter(static_cast<unsigned>(wParam))) return 0;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(editor, EditorWndProc, subclassId);
        break;
    }
    return DefSubclassProc(editor, message, wParam, lParam);
}

LRESULT CALLBACK FindEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR subclassId, DWORD_PTR)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            const int length = GetWindowTextLengthW(edit);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
            FindNext(text);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            ShowWindow(edit, SW_HIDE);
            SetFocus(g_editorWnd);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == '\r' || wParam == 27) return 0;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, FindEditWndProc, subclassId);
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}
