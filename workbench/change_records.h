// The watcher's side of change reporting, without <windows.h>: walking the
// records that a directory-change read returns and gathering them into one
// batch per post.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One file-system change: the record's action and root folder, a backslash and
// the record's relative name (UTF-16 units, one per wchar_t).
struct ChangeNotice {
    uint32_t action = 0;
    std::wstring path;
};

// The changes one post carries. A later change of the same path (A to Z folded)
// replaces the earlier one in place, so a flood of writes to one file costs one entry.
struct ChangeNoticeBatch {
    std::vector<ChangeNotice> changes;
    std::unordered_map<std::wstring, size_t> indexByKey;
};

// Largest number of distinct paths a batch holds while it waits to be posted;
// further new paths are dropped, as a change-buffer overflow drops them.
constexpr size_t kMaxBatchPaths = 65536;

// Record layout of a directory-change read: next-entry offset, action and name
// length in bytes (three 32-bit values), then the name's UTF-16 units.
constexpr size_t kChangeRecordHeaderBytes = 12;

// Calls visit(action, name, nameUnits) for each well-formed record of the first
// size bytes of buffer, in order; name points at unaligned little-endian UTF-16.
// Stops at a next-entry offset of 0, or at the first record that does not fit,
// whose offset would not advance, or whose name runs past the end.
template <typename Visit>
void WalkChangeRecords(const unsigned char* buffer, size_t size, Visit&& visit);

// Walks the records into batch, each path being root + '\' + name. Returns the
// number of records walked.
size_t AppendChangeRecords(ChangeNoticeBatch& batch, std::wstring_view root, const unsigned char* buffer,
                           size_t size);
// Adds one change to batch, replacing an earlier change of the same path.
void AddChangeToBatch(ChangeNoticeBatch& batch, uint32_t action, std::wstring path);

// ---- template definition ----

inline uint32_t ReadLittleEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

template <typename Visit>
void WalkChangeRecords(const unsigned char* buffer, size_t size, Visit&& visit)
{
    size_t at = 0;
    while (size >= kChangeRecordHeaderBytes && at <= size - kChangeRecordHeaderBytes) {
        const unsigned char* record = buffer + at;
        const uint32_t next = ReadLittleEndian32(record);
        const uint32_t action = ReadLittleEndian32(record + 4);
        const uint32_t nameBytes = ReadLittleEndian32(record + 8);
        if (nameBytes > size - at - kChangeRecordHeaderBytes) return;
        visit(action, record + kChangeRecordHeaderBytes, size_t(nameBytes / 2));
        if (next == 0 || next < kChangeRecordHeaderBytes || next > size - at) return;
        at += next;
    }
}
