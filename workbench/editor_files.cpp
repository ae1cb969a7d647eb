#include "workbench/editor_files.h"

#include <algorithm>
#include <cstdint>

namespace {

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

std::string ReadWholeFile(const std::wstring& path, bool& loaded, bool& tooLarge, EditorFileInfo* info)
{
    loaded = false;
    tooLarge = false;
    if (info) *info = {};
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};

    LARGE_INTEGER size{};
    FILETIME lastWrite{};
    const bool sizeKnown = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
                           GetFileTime(file, nullptr, nullptr, &lastWrite);
    const FileSizeVerdict verdict = VerdictForFileSize(sizeKnown, static_cast<uint64_t>(size.QuadPart));
    if (verdict != FileSizeVerdict::Read) {
        CloseHandle(file);
        tooLarge = verdict == FileSizeVerdict::TooLarge;
        return {};
    }

    std::string data(static_cast<size_t>(size.QuadPart), '\0');
    const bool read = ReadExactly(file, data.data(), data.size());
    CloseHandle(file);
    if (!read) return {};

    const bool hadBom = StartsWithUtf8Bom(data);
    if (hadBom) data.erase(0, kUtf8Bom.size());
    if (info) {
        info->hadBom = hadBom;
        info->stamp = {true, static_cast<uint64_t>(size.QuadPart), FileTimeValue(lastWrite)};
    }
    loaded = true;
    return data;
}

FileStamp QueryFileStamp(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
        return {true, UINT64_MAX, UINT64_MAX};
    }
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return {true, size, FileTimeValue(data.ftLastWriteTime)};
}

bool WriteFileReplacing(const std::wstring& path, std::string_view prefix, std::string_view body,
                        std::wstring* keptCopy)
{
    if (keptCopy) keptCopy->clear();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool targetExists = attributes != INVALID_FILE_ATTRIBUTES;
    if (targetExists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;

    std::wstring tempPath;
    HANDLE temp = CreateSiblingTempFile(path, tempPath);
    if (temp == INVALID_HANDLE_VALUE) return false;
    bool written = WriteAll(temp, prefix) && WriteAll(temp, body) && FlushFileBuffers(temp);
    written = CloseHandle(temp) && written;
    if (!written) {
        DeleteFileW(tempPath.c_str());
        return false;
    }

    if (!targetExists) {
        // The file was deleted since it was read: put the text back under its name.
        if (MoveFileExW(tempPath.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        DeleteFileW(tempPath.c_str());
        return false;
    }
    // Keeps the original's attributes, security and creation time.
    if (g_replaceFileStep(path.c_str(), tempPath.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
        return true;
    const DWORD error = GetLastError();
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // Nothing was replaced: the old file is whole.
        DeleteFileW(tempPath.c_str());
        return false;
    }
    // The replace stopped half-way: the old file may be gone or renamed, and the
    // new bytes are only in the temporary file. One plain move may still finish
    // it; if not, the temporary file is the only copy and stays.
    if (MoveFileExW(tempPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (keptCopy) *keptCopy = tempPath;
    return false;
}
