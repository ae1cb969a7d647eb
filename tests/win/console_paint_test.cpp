// The console's painters rendered into memory bitmaps, checked where the look
// fixes a colour.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/palette.h"
#include "console_test_support.h"
#include "memory_canvas.h"

using namespace console_test;

namespace {

// Gradients may differ from the exact end colours by a step or two of dithering.
testing::AssertionResult Near(COLORREF actual, COLORREF expected, int tolerance = 3) {
    // Each channel is compared on its own, so a colour passes only when red, green and blue are
    // all within the tolerance.
    const int dr = std::abs(GetRValue(actual) - GetRValue(expected));
    const int dg = std::abs(GetGValue(actual) - GetGValue(expected));
    const int db = std::abs(GetBValue(actual) - GetBValue(expected));
    if (dr <= tolerance && dg <= tolerance && db <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hex << "colour 0x" << actual << " is not near 0x" << expected;
}

class ConsolePaint : public testing::Test {
protected:
    // Each test paints against a fresh console, created from an empty settings key and closed
    // afterwards.
    void SetUp() override {
        DeleteSettingsKey();
        console_ = CreateTestConsole();
        ASSERT_NE(console_, nullptr);
    }
    void TearDown() override {
        CloseTestConsole(console_);
        DeleteSettingsKey();
    }
    // Builds the DRAWITEMSTRUCT an owner-draw message would carry, always as a full redraw; type
    // and item id default to a button's.
    DRAWITEMSTRUCT Item(HDC dc, HWND window, int id, RECT rect, UINT state, UINT type = ODT_BUTTON,
                        UINT itemId = 0) {
        DRAWITEMSTRUCT item = {};
        item.CtlType = type;
        item.CtlID = static_cast<UINT>(id);
        item.itemID = itemId;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = window;
        item.hDC = dc;
        item.rcItem = rect;
        return item;
    }
    HWND console_ = nullptr;
};

TEST_F(ConsolePaint, BackgroundFrameAndStatusStrip) {
    // 578×490 is the console's client size at 96 DPI: the 867×735 of the 144-DPI test divided by
    // 1.5.
    const int W = 578, H = 490;
    MemoryCanvas canvas(W, H);
    PaintConsoleBackground(console_, canvas.dc);
    // Gradient ends, left of the frame.
    EXPECT_TRUE(Near(canvas.At(2, 0), RGB(0x22, 0x1A, 0x12)));
    EXPECT_TRUE(Near(canvas.At(2, H - 1), RGB(0x12, 0x0D, 0x09)));
    // Outer brass frame (2 px) at x = 8, inner bronze frame (1 px) at x = 12.
    EXPECT_EQ(canvas.At(8, H / 2), THEME_BRASS);
    EXPECT_EQ(canvas.At(12, H / 2), THEME_BRONZE);
    // The top frame edge at y = 8 matches the left edge at x = 8.
    EXPECT_EQ(canvas.At(W / 2, 8), THEME_BRASS);
    // Rivet centre.
    EXPECT_EQ(canvas.At(20, 20), THEME_BRASS);
    // Status strip: bronze outline, ink inside (right of the text).
    EXPECT_EQ(canvas.At(14, H - 26), THEME_BRONZE);
    EXPECT_EQ(canvas.At(W - 20, H - 26), THEME_INK);
    EXPECT_EQ(canvas.At(W / 2, H - 38), THEME_BRONZE);
}

TEST_F(ConsolePaint, StatusTextIsDrawnInTeal) {
    const int W = 578, H = 490;
    MemoryCanvas canvas(W, H);
    g_statusText = std::wstring(40, L'\x2588');  // full blocks: solid ink to find
    PaintConsoleBackground(console_, canvas.dc);
    int teal = 0;
    // Scans one row inside the strip, past its frame and margins, counting exact teal pixels from
    // the block glyphs.
    for (int x = 24; x < W - 22; ++x) {
        if (canvas.At(x, H - 26) == RGB(0x2A, 0xA1, 0x98)) ++teal;
    }
    // More than 20 teal pixels shows that the text itself is teal, not just one stray pixel.
    EXPECT_GT(teal, 20);
}

TEST_F(ConsolePaint, BrassButtonLooks) {
    // Each pressed case is its normal gradient turned upside down, and for the accent button
    // pressing wins over hover.
    const struct {
        const char* name;
        bool accent;
        bool hovered;
        UINT state;
        COLORREF top, bottom, border;
    } cases[] = {
        {"accentNormal", true, false, 0, RGB(0xD8, 0xA9, 0x5E), RGB(0x9C, 0x6F, 0x33), THEME_BRASS},
        {"accentHover", true, true, 0, RGB(0xF0, 0xC2, 0x70), RGB(0xB0, 0x80, 0x3C), THEME_BRASS},
        {"accentPressedWhileHovered", true, true, ODS_SELECTED, RGB(0x9C, 0x6F, 0x33), RGB(0xD8, 0xA9, 0x5E),
         THEME_BRASS},
        {"plainNormal", false, false, 0, RGB(0x3A, 0x2C, 0x1B), THEME_UMBER, THEME_BRONZE},
        {"plainHover", false, true, 0, RGB(0x4C, 0x3A, 0x24), RGB(0x32, 0x26, 0x18), THEME_BRONZE},
        {"plainPressed", false, false, ODS_SELECTED, THEME_UMBER, RGB(0x3A, 0x2C, 0x1B), THEME_BRONZE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCanvas canvas(120, 400);
        // The painter picks hover colours when g_hoveredButton is the button being drawn, so hover
        // is set through that global.
        const HWND button = c.accent ? g_launchButton : g_addButton;
        g_hoveredButton = c.hovered ? button : nullptr;
        const DRAWITEMSTRUCT item = Item(canvas.dc, button, c.accent ? IDC_LAUNCH : IDC_ADD, {0, 0, 120, 400}, c.state);
        DrawBrassButton(&item, L"X", c.accent);
        // Gradient ends are sampled near the top and bottom of the 400-pixel-high button. Columns
        // 1 and 118 sit on the border of the 120-pixel width.
        EXPECT_TRUE(Near(canvas.At(6, 4), c.top));
        EXPECT_TRUE(Near(canvas.At(6, 395), c.bottom));
        EXPECT_EQ(canvas.At(1, 200), c.border);
        EXPECT_EQ(canvas.At(118, 200), c.border);
    }
    // Cleared so later tests do not draw a hovered button.
    g_hoveredButton = nullptr;
}

TEST_F(ConsolePaint, PressedCaptionShiftsOneUnit) {
    // The caption's ink starts one pixel further right and down when pressed.
    auto firstInk = [&](UINT state) {
        MemoryCanvas canvas(120, 40);
        const DRAWITEMSTRUCT item = Item(canvas.dc, g_launchButton, IDC_LAUNCH, {0, 0, 120, 40}, state);
        // Two full blocks give solid ink whose top-left corner is easy to find.
        DrawBrassButton(&item, L"\x2588\x2588", true);
        for (int y = 3; y < 37; ++y) {
            for (int x = 3; x < 117; ++x) {
                if (canvas.At(x, y) == THEME_INK) return POINT{x, y};
            }
        }
        return POINT{-1, -1};
    };
    const POINT normal = firstInk(0);
    const POINT pressed = firstInk(ODS_SELECTED);
    ASSERT_GE(normal.x, 0);
    EXPECT_EQ(pressed.x, normal.x + 1);
    EXPECT_EQ(pressed.y, normal.y + 1);
}

TEST_F(ConsolePaint, ToggleBoxOnAndOff) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        MemoryCanvas canvas(150, 48);
        const DRAWITEMSTRUCT item = Item(canvas.dc, g_workbenchToggle, IDC_RUN_IN_WORKBENCH, {0, 0, 150, 48}, 0);
        DrawWorkbenchToggle(&item, L"Run in\nWorkbench", on);
        // Box: left 4, top (48 - 18) / 2 = 15, side 18.
        EXPECT_EQ(canvas.At(4 + 14, 15 + 14), on ? RGB(0xB8, 0x73, 0x33) : THEME_PANEL);
        EXPECT_EQ(canvas.At(4, 15 + 9), THEME_BRONZE);
        // The check mark's bend point lies on the ink line only when on.
        EXPECT_EQ(canvas.At(4 + 8, 15 + 14) == THEME_INK, on);
        // The far corner outside the box shows the console background's top gradient colour behind
        // the toggle.
        EXPECT_TRUE(Near(canvas.At(149, 0), RGB(0x22, 0x1A, 0x12)));
    }
}

TEST_F(ConsolePaint, ProjectRowsAlternateAndMarkedRowsShowBrass) {
    // Three rows, so ids 0, 1 and 2 cover both alternating shades.
    g_projects = {{L"C:\\a", L"x"}, {L"C:\\b", L"y"}, {L"C:\\c", L"z"}};
    // Even rows get the darker shade and odd rows the panel colour; a selected row turns brass
    // whatever its parity.
    const struct {
        UINT id;
        UINT state;
        COLORREF right;
    } cases[] = {
        {0, 0, RGB(0x21, 0x19, 0x10)},
        {1, 0, THEME_PANEL},
        {2, 0, RGB(0x21, 0x19, 0x10)},
        {1, ODS_SELECTED, RGB(0xC6, 0x95, 0x47)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.id << " state " << c.state);
        MemoryCanvas canvas(500, 26);
        const DRAWITEMSTRUCT item = Item(canvas.dc, g_projectList, IDC_PROJECT_LIST, {0, 0, 500, 26}, c.state,
                                         ODT_LISTBOX, c.id);
        DrawProjectRow(&item);
        // Sampled near the right end of the 500-pixel row, with a tolerance of 4.
        EXPECT_TRUE(Near(canvas.At(497, 0), c.right, 4));
        if (c.state & ODS_SELECTED) {
            EXPECT_EQ(canvas.At(1, 13), RGB(0x2A, 0xA1, 0x98));  // the teal bar
        }
    }
}

TEST_F(ConsolePaint, EmptyListNoticeDrawsNothing) {
    MemoryCanvas canvas(100, 26);
    const RECT all = {0, 0, 100, 26};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Item id -1 with focus is what a list box sends when it has no items. The painter must leave
    // the white canvas untouched.
    const DRAWITEMSTRUCT item = Item(canvas.dc, g_projectList, IDC_PROJECT_LIST, {0, 0, 100, 26}, ODS_FOCUS,
                                     ODT_LISTBOX, static_cast<UINT>(-1));
    DrawProjectRow(&item);
    EXPECT_EQ(canvas.At(50, 13), RGB(255, 255, 255));
}

TEST_F(ConsolePaint, CaptionsFollowTheState) {
    // The toggle's caption breaks over two lines with \n, while the other captions carry a symbol
    // before the word.
    EXPECT_EQ(ButtonCaption(IDC_WEBSITE), L"\xD83C\xDF10  WEBSITE");
    EXPECT_EQ(ButtonCaption(IDC_WORKBENCH_BUTTON), L"\x2339 WORKBENCH");
    EXPECT_EQ(ButtonCaption(IDC_ADD), L"\x2795  ADD\x2026");
    EXPECT_EQ(ButtonCaption(IDC_RUN_IN_WORKBENCH), L"Run in\nWorkbench");
    EXPECT_EQ(ButtonCaption(IDC_SHOW_ACCOUNT), L"\xD83D\xDC64 ACCOUNT");
}

TEST_F(ConsolePaint, HoverTrackingFollowsTheMouse) {
    // A mouse move over a button makes it the hovered one; a mouse leave clears that only when it
    // comes from the same button.
    SendMessageW(g_setCmdButton, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(g_hoveredButton, g_setCmdButton);
    SendMessageW(g_addButton, WM_MOUSELEAVE, 0, 0);  // not the hovered one: ignored
    EXPECT_EQ(g_hoveredButton, g_setCmdButton);
    SendMessageW(g_setCmdButton, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(g_hoveredButton, nullptr);
}

}  // namespace
