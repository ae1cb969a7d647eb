/*
 * Splitter clamping, splitter hit zones and the tab chosen after a close, done as plain integer
 * arithmetic on values the caller passes in. Nothing here keeps state, so layout and tab code call
 * it with the current globals and store the results themselves.
 */
#include "workbench/workbench_geometry.h"

bool ClampSplitters(int width, int height, const WorkbenchMetrics& m, int* treeWidth, int* termPaneHeight) {
    if (width < kWorkbenchLeastClientWidth) return false;
    if (*treeWidth < m.leastTreeWidth) *treeWidth = m.leastTreeWidth;
    if (*treeWidth > width - m.rightColumnReserve) *treeWidth = width - m.rightColumnReserve;
    if (*termPaneHeight < m.leastTermPane) *termPaneHeight = m.leastTermPane;
    if (*termPaneHeight > height - m.editorReserve - m.header) *termPaneHeight = height - m.editorReserve - m.header;
    return true;
}

SplitterZone SplitterZoneAt(int x, int y, int height, int treeWidth, int termPaneHeight, const WorkbenchMetrics& m) {
    if (x >= treeWidth && x <= treeWidth + m.splitter && y > m.header) return kVerticalSplitter;
    if (y >= height - termPaneHeight - m.splitter && y <= height - termPaneHeight && x > treeWidth)
        return kHorizontalSplitter;
    return kNoSplitter;
}

int ActiveTabAfterClose(int active, int closed, int countAfter) {
    // Example: tab 2 active, tab 0 closed, two tabs left: active becomes 1, which is still the
    // same tab.
    if (closed < active) --active;
    if (active >= countAfter) active = countAfter - 1;
    return active < 0 ? 0 : active;
}

