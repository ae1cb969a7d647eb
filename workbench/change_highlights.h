// Bookkeeping of the file tree's change highlights, without <windows.h>; the
// caller passes the clock (GetTickCount64 milliseconds) in.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// How a changed item is drawn until expiresAt.
struct ChangeHighlight {
    uint32_t colour = 0;     // COLORREF layout
    uint64_t expiresAt = 0;  // clock milliseconds
};

using ChangeHighlightMap = std::map<std::wstring, ChangeHighlight>;

// File-system action codes of the change records.
enum ChangeAction : uint32_t {
    kActionAdded = 1,
    kActionRemoved = 2,
    kActionModified = 3,
    kActionRenamedOld = 4,
    kActionRenamedNew = 5,
};

constexpr uint64_t kHighlightLifetimeMs = 2500;

// Red for removed and renamed-from, green for every other action.
uint32_t ChangeHighlightColour(uint32_t action);
// The map key of a path: A to Z lowered, every other unit unchanged.
std::wstring LowerCasePathKey(std::wstring_view path);

// A notice for path at now: inserts or overwrites its entry.
void RecordChangeHighlight(ChangeHighlightMap& map, std::wstring_view path, uint32_t action, uint64_t now);
// The colour of a live entry for path, or false when there is none.
bool FindLiveHighlight(const ChangeHighlightMap& map, std::wstring_view path, uint64_t now, uint32_t* colour);
// The timer step: removes expired entries and tells whether the tree must be
// repainted (some entry is live, or one expired since the last step, so its
// colour is painted away once).
bool PruneChangeHighlights(ChangeHighlightMap& map, uint64_t now);
