/*
 * Keeps each changed path's colour and expiry in a map keyed by LowerCasePathKey, so writes and
 * lookups match whatever the A to Z case. RecordChangeHighlight writes entries, FindLiveHighlight
 * only reads them, and PruneChangeHighlights drops expired ones on each timer step.
 */
#include "workbench/change_highlights.h"

#include "common/palette.h"

uint32_t ChangeHighlightColour(uint32_t action)
{
    if (action == kActionRemoved || action == kActionRenamedOld) return ThemeRgb(255, 90, 90);
    return ThemeRgb(78, 201, 106);
}

std::wstring LowerCasePathKey(std::wstring_view path)
{
    std::wstring key(path);
    for (wchar_t& c : key)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return key;
}

void RecordChangeHighlight(ChangeHighlightMap& map, std::wstring_view path, uint32_t action, uint64_t now)
{
    map[LowerCasePathKey(path)] = ChangeHighlight{ChangeHighlightColour(action), now + kHighlightLifetimeMs};
}

bool FindLiveHighlight(const ChangeHighlightMap& map, std::wstring_view path, uint64_t now, uint32_t* colour)
{
    if (map.empty()) return false;
    const auto it = map.find(LowerCasePathKey(path));
    // An entry recorded at 1000 expires at 3500 and is live through 3499.
    if (it == map.end() || now >= it->second.expiresAt) return false;
    *colour = it->second.colour;
    return true;
}

bool PruneChangeHighlights(ChangeHighlightMap& map, uint64_t now)
{
    bool expired = false;
    for (auto it = map.begin(); it != map.end();) {
        if (now >= it->second.expiresAt) {
            it = map.erase(it);
            expired = true;
        } else {
            ++it;
        }
    }
    // An empty map with nothing expired gives false, letting the caller stop repainting.
    return expired || !map.empty();
}
