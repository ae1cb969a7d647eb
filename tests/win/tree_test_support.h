// Files in a temporary folder and the items of a tree view, for the tests of
// the Workbench's file tree.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "test_files.h"

// The texts of item's children, in order.
inline std::vector<std::wstring> TreeChildTexts(HWND tree, HTREEITEM item)
{
    std::vector<std::wstring> names;
    for (auto child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child)) {
        wchar_t text[MAX_PATH] = {};
        TVITEMW query = {};
        query.mask = TVIF_TEXT;
        query.hItem = child;
        query.pszText = text;
        query.cchTextMax = MAX_PATH;
        TreeView_GetItem(tree, &query);
        names.push_back(text);
    }
    return names;
}
