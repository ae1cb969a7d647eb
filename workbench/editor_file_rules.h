// The editor's rules for reading and writing the user's files, without <windows.h>.
#pragma once
#include <cstdint>
#include <string_view>

// The largest file the editor opens: 16 MiB.
constexpr uint64_t kEditorMaxFileBytes = 0x1000000;
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

inline bool StartsWithUtf8Bom(std::string_view bytes) { return bytes.substr(0, 3) == kUtf8Bom; }

// What to do with a file of the reported size; a failed size query is Unreadable,
// never an empty file, so nothing unread is ever bound and saved over.
enum class FileSizeVerdict { Read, TooLarge, Unreadable };
inline FileSizeVerdict VerdictForFileSize(bool sizeKnown, uint64_t size)
{
    if (!sizeKnown) return FileSizeVerdict::Unreadable;
    return size > kEditorMaxFileBytes ? FileSizeVerdict::TooLarge : FileSizeVerdict::Read;
}

// A file's size and last-write time as seen when it was read or saved.
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    uint64_t lastWriteTime = 0;
};
inline bool operator==(const FileStamp& a, const FileStamp& b)
{
    if (a.exists != b.exists) return false;
    return !a.exists || (a.size == b.size && a.lastWriteTime == b.lastWriteTime);
}

// The line end a file uses, told by its first one. Enter and paste write the
// same, so a file keeps one kind of line end; a file without any takes the
// Windows default.
enum class LineEnd { CrLf, Cr, Lf };
inline LineEnd FirstLineEnd(std::string_view bytes)
{
    const size_t at = bytes.find_first_of("\r\n");
    if (at == std::string_view::npos) return LineEnd::CrLf;
    if (bytes[at] == '\n') return LineEnd::Lf;
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
}

// Characters the editor takes from the keyboard: a control character that a
// Ctrl+letter key makes (Ctrl+W is 0x17) is never text; Tab and the line ends are.
inline bool EditorTakesCharacter(unsigned code)
{
    return code >= 0x20 || code == '\t' || code == '\r' || code == '\n';
}

// The answer to one of the editor's questions.
enum class EditorAnswer { Yes, No, Cancel };
