#include "workbench/editor_files.h"

#include <algorithm>
#include <cstdint>

namespace {

// A file that is there but cannot be queried: never equal to a stamp that was read.
constexpr FileStamp kUnknownStamp{true, UINT64_MAX, UINT64_MAX};

uint64_t FileTimeValue(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Reads exactly size bytes; a short read (the file shrank meanwhile) is a failure.
bool ReadExactly(HANDLE file, char* data, uint64_t size)
{
    uint64_t done = 0;
    while (done < size) {
        const DWORD want = static_cast<DWORD>(std::min<uint64_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file, data + done, want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data(), want, &wrote, nullptr) || wrote == 0) return false;
        bytes.remove_prefix(wrote);
    }
    return true;
}

// Size and last-write time through an open handle.
bool StampOfHandle(HANDLE file, FileStamp& stamp)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return false;
    stamp = {true, (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
             FileTimeValue(info.ftLastWriteTime)};
    return true;
}

// The next bytes.size() bytes of the file are exactly bytes.
bool HandleHolds(HANDLE file, std::string_view bytes)
{
    char chunk[64 * 1024];
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min(bytes.size(), sizeof chunk));
        DWORD got = 0;
        if (!ReadFile(file, chunk, want, &got, nullptr) || got != want) return false;
        if (bytes.compare(0, want, std::string_view(chunk, want)) != 0) return false;
        bytes.remove_prefix(want);
    }
    return true;
}

// What a save remembers of the file it put in place: the stamp of the bytes it
// wrote. A file that shows another stamp was either touched by the platform's
// replace or written by someone else just after; only the same bytes make it
// this save's own.
FileStamp StampAfterSave(const std::wstring& path, const FileStamp& written, std::string_view prefix,
                         std::string_view body)
{
    if (QueryFileStamp(path) == written) return written;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return written;
    FileStamp seen;
    const bool same = StampOfHandle(file, seen) && seen.size == prefix.size() + body.size() &&
                      HandleHolds(file, prefix) && HandleHolds(file, body);
    CloseHandle(file);
    return same ? seen : written;
}

SaveResult SavedAs(const FileStamp& stamp)
{
    SaveResult result;
    result.outcome = SaveOutcome::Saved;
    result.stamp = stamp;
    return result;
}

// A new file next to path, named after it, that no one else has.
HANDLE CreateSiblingTempFile(const std::wstring& path, std::wstring& tempPath)
{
    const DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (DWORD attempt = 0; attempt < 64; ++attempt) {
        wchar_t suffix[32];
        wsprintfW(suffix, L".%08lx.tvx-save", static_cast<unsigned long>(seed + attempt));
        tempPath = path + suffix;
        HANDLE file = CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    tempPath.clear();
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// The replace step of a save; the tests put a stand-in here that fails half-way.
BOOL(WINAPI* g_replaceFileStep)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) = ReplaceFileW;
// Null in the program. The tests write the file here, as an agent would while
// a save writes its temporary file.
void (*g_saveTempWrittenHook)(const wchar_t* path) = nullptr;

std::string ReadWholeFile(const std::wstring& path, bool& loaded, bool& tooLarge, EditorFileInfo* info)
{
    loaded = false;
    tooLarge = false;
    if (info) *info = {};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};

    FileStamp stamp;
    const bool sizeKnown = StampOfHandle(file, stamp);
    const FileSizeVerdict verdict = VerdictForFileSize(sizeKnown, stamp.size);
    if (verdict != FileSizeVerdict::Read) {
        CloseHandle(file);
        tooLarge = verdict == FileSizeVerdict::TooLarge;
        return {};
    }

    std::string data(static_cast<size_t>(stamp.size), '\0');
    const bool read = ReadExactly(file, data.data(), data.size());
    CloseHandle(file);
    if (!read) return {};

    const bool hadBom = StartsWithUtf8Bom(data);
    if (hadBom) data.erase(0, kUtf8Bom.size());
    if (info) {
        info->hadBom = hadBom;
        info->stamp = stamp;
    }
    loaded = true;
    return data;
}

FileStamp QueryFileStamp(const std::wstring& path)
{
    // Attributes alone: no other program's sharing mode stands in the way.
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
        return kUnknownStamp;
    }
    FileStamp stamp;
    if (!StampOfHandle(file, stamp)) stamp = kUnknownStamp;
    CloseHandle(file);
    return stamp;
}

SaveResult WriteFileReplacing(const std::wstring& path, const FileStamp& expected, std::string_view prefix,
                              std::string_view body)
{
    SaveResult failed;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return failed;

    std::wstring tempPath;
    HANDLE temp = CreateSiblingTempFile(path, tempPath);
    if (temp == INVALID_HANDLE_VALUE) return failed;
    bool written = WriteAll(temp, prefix) && WriteAll(temp, body) && FlushFileBuffers(temp);
    written = CloseHandle(temp) && written;
    if (!written) {
        DeleteFileW(tempPath.c_str());
        return failed;
    }
    // Read once the handle is closed, when the file's times are final.
    const FileStamp writtenStamp = QueryFileStamp(tempPath);

    // Writing and flushing up to 16 MiB takes a while: look again right before
    // the replace, so a write that landed meanwhile is asked about.
    if (g_saveTempWrittenHook) g_saveTempWrittenHook(path.c_str());
    const FileStamp onDisk = QueryFileStamp(path);
    if (!(onDisk == expected)) {
        DeleteFileW(tempPath.c_str());
        SaveResult changed;
        changed.outcome = SaveOutcome::ChangedOnDisk;
        return changed;
    }

    if (!onDisk.exists) {
        // The file was deleted since it was read: put the text back under its
        // name, unless someone has taken the name since.
        if (MoveFileExW(tempPath.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
            return SavedAs(StampAfterSave(path, writtenStamp, prefix, body));
        DeleteFileW(tempPath.c_str());
        return failed;
    }
    // Keeps the original's attributes, security and creation time.
    if (g_replaceFileStep(path.c_str(), tempPath.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
        return SavedAs(StampAfterSave(path, writtenStamp, prefix, body));
    const DWORD error = GetLastError();
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // Nothing was replaced: the old file is whole.
        DeleteFileW(tempPath.c_str());
        return failed;
    }
    // The replace stopped half-way: the old file is gone or renamed aside and
    // the new bytes are only in the temporary file. A plain move may still
    // finish it. It never replaces: whatever is under the name now was put
    // there by another program. If the move fails, the temporary file is the
    // only copy and stays.
    if (MoveFileExW(tempPath.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
        return SavedAs(StampAfterSave(path, writtenStamp, prefix, body));
    failed.keptCopy = tempPath;
    failed.nameFree = !QueryFileStamp(path).exists;
    return failed;
}
