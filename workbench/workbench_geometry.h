// The Workbench's layout and tab arithmetic, without <windows.h>: splitter
// clamps and zones, the active tab after a close, and the header text.
#pragma once

// Lengths in pixels, already scaled to the Workbench's DPI.
struct WorkbenchMetrics {
    int header = 34;
    int splitter = 5;
    int leastTreeWidth = 140;
    int rightColumnReserve = 260;
    int leastTermPane = 90;
    int editorReserve = 150;
};

// Below this client width (pixels) the layout does nothing.
constexpr int kWorkbenchLeastClientWidth = 50;

// Clamps the two splitter positions for a W x H client; false (and nothing
// changed) when the client is too narrow to lay out. The upper bounds come
// last and win over the lower ones in a small window.
bool ClampSplitters(int width, int height, const WorkbenchMetrics& m, int* treeWidth, int* termPaneHeight);

enum SplitterZone { kNoSplitter = 0, kVerticalSplitter = 1, kHorizontalSplitter = 2 };
// The zone at client point (x, y); bounds are inclusive, so each zone is one
// pixel wider than its band.
SplitterZone SplitterZoneAt(int x, int y, int height, int treeWidth, int termPaneHeight, const WorkbenchMetrics& m);

// The active index after tab `closed` is removed, leaving `countAfter` tabs:
// the same tab stays active when another one closes.
int ActiveTabAfterClose(int active, int closed, int countAfter);
