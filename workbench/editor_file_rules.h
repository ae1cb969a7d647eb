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

// The answer to one of the editor's questions.
enum class EditorAnswer { Yes, No, Cancel };
