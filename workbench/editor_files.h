// Reading and writing the files the editor shows: whole, length-aware, and never
// leaving a file shorter or half-written.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "workbench/editor_file_rules.h"

// What a read found besides the bytes: the dropped byte-order mark and the
// file's size and last-write time as they were read.
struct EditorFileInfo {
    bool hadBom = false;
    FileStamp stamp;
};

// The whole file as bytes (NUL bytes included), a leading UTF-8 byte-order mark
// dropped. loaded is true only when every byte was read; tooLarge when the file
// is over 16 MiB. Every failure returns an empty string.
std::string ReadWholeFile(const std::wstring& path, bool& loaded, bool& tooLarge,
                          EditorFileInfo* info = nullptr);

// The file's present size and last-write time, read through a handle on the
// file as ReadWholeFile reads them, so a link is followed both times. exists is
// false only when the file or its folder is missing. A file that cannot be
// queried counts as existing with an unknown stamp, which never equals a stamp
// that was read.
FileStamp QueryFileStamp(const std::wstring& path);

enum class SaveOutcome {
    Saved,
    // The file no longer has the stamp the caller expected: another program
    // wrote it meanwhile. Nothing was written; the caller asks.
    ChangedOnDisk,
    Failed,
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    // Saved: the stamp of the bytes this save wrote, unless the file already
    // shows other bytes, in which case it differs from the file's stamp.
    FileStamp stamp;
    // Failed after a replace that stopped half-way: the temporary file, the one
    // copy of the new bytes, and whether the file's name is free.
    std::wstring keptCopy;
    bool nameFree = false;
};

// Writes prefix then body to a new file in the same folder, flushes it, checks
// that path still has the stamp expected and puts the new file in its place in
// one step. A read-only target is refused, as Windows refuses to replace it.
// On failure path keeps its old bytes and nothing is left behind, except when
// the replace stopped half-way and a plain move of the new bytes failed too:
// then the old bytes may be gone and the temporary file is kept. Nothing under
// path that this save did not write is ever replaced by the fallback move.
SaveResult WriteFileReplacing(const std::wstring& path, const FileStamp& expected, std::string_view prefix,
                              std::string_view body);
