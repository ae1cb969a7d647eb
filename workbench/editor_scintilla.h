// Typed wrappers for the Scintilla messages the editor host sends, one per
// message, so the compiler checks the arguments and call sites read plainly.
#pragma once
#include <windows.h>

#include <cstdint>

#include <Scintilla.h>

namespace Sci {

// SendMessageW runs the window procedure before it returns, so a pointer passed in lParam need
// only live for the call.
inline sptr_t Send(HWND editor, unsigned message, uptr_t wParam = 0, sptr_t lParam = 0)
{
    return static_cast<sptr_t>(SendMessageW(editor, message, static_cast<WPARAM>(wParam),
                                            static_cast<LPARAM>(lParam)));
}

// Styles
inline void StyleSetFont(HWND e, int style, const char* face) { Send(e, SCI_STYLESETFONT, style, reinterpret_cast<sptr_t>(face)); }
// The size is given in whole points.
inline void StyleSetSize(HWND e, int style, int points) { Send(e, SCI_STYLESETSIZE, style, points); }
inline void StyleSetFore(HWND e, int style, uint32_t colour) { Send(e, SCI_STYLESETFORE, style, colour); }
inline void StyleSetBack(HWND e, int style, uint32_t colour) { Send(e, SCI_STYLESETBACK, style, colour); }
// Bools are sent as 0 or 1, since the message carries an integer.
inline void StyleSetBold(HWND e, int style, bool bold) { Send(e, SCI_STYLESETBOLD, style, bold ? 1 : 0); }
inline void StyleClearAll(HWND e) { Send(e, SCI_STYLECLEARALL); }
// The colour comes back in the message's integer result, and the cast keeps its low 32 bits.
inline uint32_t StyleGetFore(HWND e, int style) { return static_cast<uint32_t>(Send(e, SCI_STYLEGETFORE, style)); }
inline uint32_t StyleGetBack(HWND e, int style) { return static_cast<uint32_t>(Send(e, SCI_STYLEGETBACK, style)); }
inline bool StyleGetBold(HWND e, int style) { return Send(e, SCI_STYLEGETBOLD, style) != 0; }
// This gives the style number at a byte position, which reflects lexing only once that text has
// been coloured, for example by Colourise.
inline int GetStyleAt(HWND e, intptr_t pos) { return static_cast<int>(Send(e, SCI_GETSTYLEAT, pos)); }

// Margins, caret, selection and text settings
inline void SetMarginTypeN(HWND e, int margin, int type) { Send(e, SCI_SETMARGINTYPEN, margin, type); }
inline void SetMarginWidthN(HWND e, int margin, int pixels) { Send(e, SCI_SETMARGINWIDTHN, margin, pixels); }
inline void SetCaretFore(HWND e, uint32_t colour) { Send(e, SCI_SETCARETFORE, colour); }
// With useColour false, Scintilla stops using this selection background.
inline void SetSelBack(HWND e, bool useColour, uint32_t colour) { Send(e, SCI_SETSELBACK, useColour ? 1 : 0, colour); }
inline void SetCaretLineVisible(HWND e, bool visible) { Send(e, SCI_SETCARETLINEVISIBLE, visible ? 1 : 0); }
inline void SetCaretLineBack(HWND e, uint32_t colour) { Send(e, SCI_SETCARETLINEBACK, colour); }
// The code page decides how the document's bytes are read as characters, for example SC_CP_UTF8.
inline void SetCodePage(HWND e, int codePage) { Send(e, SCI_SETCODEPAGE, codePage); }
inline void SetTabWidth(HWND e, int width) { Send(e, SCI_SETTABWIDTH, width); }
inline void SetEOLMode(HWND e, int mode) { Send(e, SCI_SETEOLMODE, mode); }
inline int GetEOLMode(HWND e) { return static_cast<int>(Send(e, SCI_GETEOLMODE)); }
inline void SetScrollWidthTracking(HWND e, bool tracking) { Send(e, SCI_SETSCROLLWIDTHTRACKING, tracking ? 1 : 0); }

// Lexer
inline void SetILexer(HWND e, void* lexer) { Send(e, SCI_SETILEXER, 0, reinterpret_cast<sptr_t>(lexer)); }
// words is a NUL-terminated list of space-separated keywords for the given keyword set of the
// current lexer.
inline void SetKeyWords(HWND e, int list, const char* words) { Send(e, SCI_SETKEYWORDS, list, reinterpret_cast<sptr_t>(words)); }
// An end of -1 colours to the end of the document.
inline void Colourise(HWND e, intptr_t start, intptr_t end) { Send(e, SCI_COLOURISE, start, end); }
// A null buffer returns the name's length, so the buffer must then hold that length plus a NUL.
inline intptr_t GetLexerLanguage(HWND e, char* buffer) { return Send(e, SCI_GETLEXERLANGUAGE, 0, reinterpret_cast<sptr_t>(buffer)); }

// Document
inline void SetReadOnly(HWND e, bool readOnly) { Send(e, SCI_SETREADONLY, readOnly ? 1 : 0); }
// The text is NUL-terminated, so it replaces the whole document only up to its first NUL byte.
inline void SetText(HWND e, const char* text) { Send(e, SCI_SETTEXT, 0, reinterpret_cast<sptr_t>(text)); }
inline void ClearAll(HWND e) { Send(e, SCI_CLEARALL); }
// Reserving space before a large AppendText avoids repeated growth of the buffer.
inline void Allocate(HWND e, intptr_t bytes) { Send(e, SCI_ALLOCATE, bytes); }
inline void Paste(HWND e) { Send(e, SCI_PASTE); }
inline void ReplaceSel(HWND e, const char* text) { Send(e, SCI_REPLACESEL, 0, reinterpret_cast<sptr_t>(text)); }
// The length travels in wParam, so the bytes need no NUL terminator and may contain NULs.
inline void AppendText(HWND e, const char* bytes, intptr_t length) { Send(e, SCI_APPENDTEXT, length, reinterpret_cast<sptr_t>(bytes)); }
inline intptr_t GetLength(HWND e) { return Send(e, SCI_GETLENGTH); }
// The pointer is to the document's contiguous text and stays valid only until the document next
// changes.
inline const char* GetCharacterPointer(HWND e) { return reinterpret_cast<const char*>(Send(e, SCI_GETCHARACTERPOINTER)); }
// Turning collection off while loading, then calling EmptyUndoBuffer, keeps the loaded text from
// being undoable.
inline void SetUndoCollection(HWND e, bool collect) { Send(e, SCI_SETUNDOCOLLECTION, collect ? 1 : 0); }
inline void EmptyUndoBuffer(HWND e) { Send(e, SCI_EMPTYUNDOBUFFER); }
// GetModify reports whether the text has changed since the last save point.
inline void SetSavePoint(HWND e) { Send(e, SCI_SETSAVEPOINT); }
inline bool GetModify(HWND e) { return Send(e, SCI_GETMODIFY) != 0; }
// Zero is SC_STATUS_OK. A non-zero status, such as a failed allocation, stays set until SetStatus
// clears it.
inline int GetStatus(HWND e) { return static_cast<int>(Send(e, SCI_GETSTATUS)); }
inline void SetStatus(HWND e, int status) { Send(e, SCI_SETSTATUS, status); }

// Caret, selection and search
inline intptr_t GetCurrentPos(HWND e) { return Send(e, SCI_GETCURRENTPOS); }
inline void GotoPos(HWND e, intptr_t pos) { Send(e, SCI_GOTOPOS, pos); }
inline void SetSel(HWND e, intptr_t anchor, intptr_t caret) { Send(e, SCI_SETSEL, anchor, caret); }
inline intptr_t GetSelectionStart(HWND e) { return Send(e, SCI_GETSELECTIONSTART); }
inline intptr_t GetSelectionEnd(HWND e) { return Send(e, SCI_GETSELECTIONEND); }
inline void ScrollCaret(HWND e) { Send(e, SCI_SCROLLCARET); }
inline void SetSearchFlags(HWND e, int flags) { Send(e, SCI_SETSEARCHFLAGS, flags); }
// SearchInTarget looks only between the target start and end, using the flags from SetSearchFlags.
inline void SetTargetStart(HWND e, intptr_t pos) { Send(e, SCI_SETTARGETSTART, pos); }
inline void SetTargetEnd(HWND e, intptr_t pos) { Send(e, SCI_SETTARGETEND, pos); }
inline intptr_t GetTargetStart(HWND e) { return Send(e, SCI_GETTARGETSTART); }
inline intptr_t GetTargetEnd(HWND e) { return Send(e, SCI_GETTARGETEND); }
// The needle's length travels in wParam. The call returns the match position, or -1, and on a
// match moves the target to the matched text.
inline intptr_t SearchInTarget(HWND e, const char* needle, intptr_t length) { return Send(e, SCI_SEARCHINTARGET, length, reinterpret_cast<sptr_t>(needle)); }

}  // namespace Sci
