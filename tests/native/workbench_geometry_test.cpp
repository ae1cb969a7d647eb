// The Workbench's layout and tab arithmetic.
#include <gtest/gtest.h>

#include "workbench/workbench_geometry.h"

namespace {

// Holds one window size, the splitter positions going in, whether ClampSplitters laid the window
// out, and the positions it left.
struct ClampCase {
    const char* name;
    int width, height, treeBefore, paneBefore;
    bool laidOut;
    int treeAfter, paneAfter;
};

// With the default metrics, the tree width is raised to at least 140 and then cut to width − 260,
// and the cut wins. So 1000 wide allows 740, 380 wide allows 120, and 50 wide gives −210. The pane
// height lies between 90 and height − 184, the upper bound again winning, so a 250-high window
// gives 66. At 45 px wide nothing is laid out and both values stay as they were.
TEST(WorkbenchGeometry, ClampSplitters) {
    const WorkbenchMetrics m;  // 96 DPI: pixels are DIP
    const ClampCase cases[] = {
        {"roomy", 1064, 681, 300, 280, true, 300, 280},
        {"45 px wide: nothing happens", 45, 681, 3, 5, false, 3, 5},
        {"50 px wide is laid out", 50, 681, 300, 280, true, -210, 280},
        {"tree below its least width", 1000, 700, 60, 280, true, 140, 280},
        {"380 wide: the right column's reserve wins over the least width", 380, 700, 300, 280, true, 120, 280},
        {"tree past the reserve", 1000, 700, 900, 280, true, 740, 280},
        {"pane below its least height", 1000, 700, 300, 20, true, 300, 90},
        {"pane past the editor's reserve: H - 184", 1000, 700, 300, 900, true, 300, 516},
        {"a short window: the reserve wins over the least height", 1000, 250, 300, 280, true, 300, 66},
    };
    for (const ClampCase& c : cases) {
        int tree = c.treeBefore;
        int pane = c.paneBefore;
        EXPECT_EQ(ClampSplitters(c.width, c.height, m, &tree, &pane), c.laidOut) << c.name;
        EXPECT_EQ(tree, c.treeAfter) << c.name;
        EXPECT_EQ(pane, c.paneAfter) << c.name;
    }
    // Only the fields the tree needs are set. Its width of 100 is raised to the least width 210,
    // well inside 1500 − 390.
    WorkbenchMetrics scaled;  // 144 DPI
    scaled.header = 51;
    scaled.rightColumnReserve = 390;
    scaled.leastTreeWidth = 210;
    int tree = 100;
    int pane = 420;
    ASSERT_TRUE(ClampSplitters(1500, 1000, scaled, &tree, &pane));
    EXPECT_EQ(tree, 210);
}

// With height 700 and pane 280, the vertical zone covers x 300..305 from y 35 down. The horizontal
// zone covers y 415..420, ending at 700 − 280 = 420, and lies right of the vertical one. Where
// both meet, the vertical zone wins, as (301, 418) shows.
TEST(WorkbenchGeometry, SplitterZonesAreOnePixelWiderThanTheirBands) {
    const WorkbenchMetrics m;
    const int H = 700, tree = 300, pane = 280;
    const struct {
        int x, y;
        SplitterZone zone;
    } cases[] = {
        {300, 200, kVerticalSplitter},   {305, 200, kVerticalSplitter},   {306, 200, kNoSplitter},
        {299, 200, kNoSplitter},         {302, 34, kNoSplitter},          {302, 35, kVerticalSplitter},
        {302, 699, kVerticalSplitter},   {500, 415, kHorizontalSplitter}, {500, 420, kHorizontalSplitter},
        {500, 414, kNoSplitter},         {500, 421, kNoSplitter},         {301, 418, kVerticalSplitter},
        {306, 418, kHorizontalSplitter}, {100, 418, kNoSplitter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitterZoneAt(c.x, c.y, H, tree, pane, m), c.zone) << c.x << "," << c.y;
}

// countAfter is the tab count once the tab is gone. Closing the active tab keeps its index unless
// that index is now past the end. Closing a tab left of it moves the index down by one, and
// closing one right of it leaves the index alone.
TEST(WorkbenchGeometry, ActiveTabAfterClose) {
    const struct {
        const char* name;
        int active, closed, countAfter, expected;
    } cases[] = {
        {"active middle of three: its right neighbour takes the index", 1, 1, 2, 1},
        {"active last of three: the new last", 2, 2, 2, 1},
        {"left of the active one: the same tab stays active", 1, 0, 2, 0},
        {"left of the active last one", 2, 0, 2, 1},
        {"right of the active one", 0, 2, 2, 0},
        {"active first of two", 0, 0, 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ActiveTabAfterClose(c.active, c.closed, c.countAfter), c.expected) << c.name;
}

}  // namespace
