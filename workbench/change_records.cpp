/*
 * Turns a directory-change buffer into a batch of full paths: AppendChangeRecords walks the
 * records, joins root, '\' and each name, and hands the path to AddChangeToBatch, which keeps
 * indexByKey pointing at each path's slot in changes.
 */
#include "workbench/change_records.h"

#include "workbench/change_highlights.h"

void AddChangeToBatch(ChangeNoticeBatch& batch, uint32_t action, std::wstring path)
{
    std::wstring key = LowerCasePathKey(path);
    const auto found = batch.indexByKey.find(key);
    if (found != batch.indexByKey.end()) {
        // Only the action is replaced; the path's first spelling and its position stay.
        batch.changes[found->second].action = action;
        return;
    }
    if (batch.changes.size() >= kMaxBatchPaths) return;
    batch.indexByKey.emplace(std::move(key), batch.changes.size());
    batch.changes.push_back(ChangeNotice{action, std::move(path)});
}

size_t AppendChangeRecords(ChangeNoticeBatch& batch, std::wstring_view root, const unsigned char* buffer,
                           size_t size)
{
    size_t walked = 0;
    WalkChangeRecords(buffer, size, [&](uint32_t action, const unsigned char* name, size_t units) {
        std::wstring path;
        path.reserve(root.size() + 1 + units);
        path.append(root);
        path.push_back(L'\\');
        for (size_t i = 0; i < units; ++i) path.push_back(wchar_t(name[2 * i] | (name[2 * i + 1] << 8)));
        AddChangeToBatch(batch, action, std::move(path));
        // Counts every record walked, including ones merged into an earlier entry or dropped at
        // the cap.
        ++walked;
    });
    return walked;
}
