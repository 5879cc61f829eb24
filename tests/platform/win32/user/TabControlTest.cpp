// The "SysTabControl32" control on the headless display: choosing a tab by mouse and keyboard with
// the parent refusing, rows of tabs with the selected row kept by the page, a scrolling row, hit
// tests, the page rectangle, the program's bytes per tab and owner-drawn tabs.
#include "NotifyTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace notifytest;

namespace
{

// Drives a tab control, made as a child of the fixture's parent window, with messages, clicks and
// keys, and compares its selection, tab rectangles, notifications and pixels with what is
// expected. Tabs() builds the control with known texts and lParams and then empties m_notices, so
// that a test starts without the notifications of the setup. Tests that need the parent to reply
// put a function in m_answer; a nonzero reply to TCN_SELCHANGING refuses the change. Clicks and
// hit tests take their points from ItemRect(), because the position of a tab depends on its text,
// the style and the scrolling.
class TabControlTest : public NotifyFixture
{
  protected:
    HWND Tabs(DWORD style, int count, int width = 300, int height = 150)
    {
        // The number 8 in the menu argument is the child's control id, which the owner-draw test
        // reads back as CtlID.
        HWND h =
            CreateWindowExA(0, WC_TABCONTROLA, nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height,
                            m_parent, reinterpret_cast<HMENU>(8), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(h, nullptr);
        for (int i = 0; i < count; ++i)
        {
            // The string must live until the insert below returns, as pszText points into its
            // buffer.
            std::string text = "Page " + std::to_string(i);
            TCITEMA item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = text.data();
            // A different value for each tab: tab 1 carries 501, which the owner-draw test expects
            // as its itemData.
            item.lParam = 500 + i;
            // Inserting at i, the present count, appends the tab, and the message answers with the
            // index it was given.
            EXPECT_EQ(SendMessageA(h, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item)), i);
        }
        Pump();
        m_notices.clear();
        return h;
    }
    RECT ItemRect(HWND h, int i)
    {
        RECT rc{};
        EXPECT_TRUE(SendMessageA(h, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }
    void ClickTab(HWND h, int i)
    {
        // The rectangle is asked for at each click, since scrolling or a moved row makes an older
        // one stale.
        const RECT rc = ItemRect(h, i);
        ClientClick(h, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    int Selected(HWND h) { return int(SendMessageA(h, TCM_GETCURSEL, 0, 0)); }
};

TEST_F(TabControlTest, ClickingATabAsksTheParentFirst)
{
    // refuse is the notification code the parent answers with nonzero; 0 matches none of the
    // expected codes, so nothing is refused. NM_CLICK is expected in each case, even when the
    // selection stays.
    struct Case
    {
        const char* name;
        int click;
        UINT refuse;
        std::vector<UINT> codes;
        int selected;
    } cases[] = {
        {"another", 2, 0, {TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}, 2},
        {"refused", 2, TCN_SELCHANGING, {TCN_SELCHANGING, NM_CLICK}, 0},
        {"the same", 0, 0, {NM_CLICK}, 0},
    };
    for (const Case& c : cases)
    {
        // A new control for each case starts again with tab 0 selected, so no case depends on the
        // one before.
        HWND h = Tabs(0, 4);
        EXPECT_EQ(Selected(h), 0) << c.name;
        m_answer = [&](NMHDR* nm) -> LRESULT
        {
            if (nm->code == TCN_SELCHANGING)
            {
                EXPECT_EQ(Selected(h), 0) << "still the old tab while the parent is asked";
            }
            else if (nm->code == TCN_SELCHANGE)
            {
                EXPECT_EQ(Selected(h), c.click) << "the new tab once the parent hears of it";
            }
            // The comparison gives 1 for the refused code and 0 otherwise, and 0 lets the change
            // go on.
            return nm->code == c.refuse;
        };
        ClickTab(h, c.click);
        std::vector<UINT> codes = Codes();
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(Selected(h), c.selected) << c.name;
        // The function holds h and c by reference, and both end with this pass of the loop, so it
        // is taken away first.
        m_answer = nullptr;
        DestroyWindow(h);
    }
}

TEST_F(TabControlTest, AQuickSecondPressAfterARefusalStillSelects)
{
    HWND h = Tabs(0, 4);
    int asked = 0;
    // The count goes up for TCN_SELCHANGING alone, because && stops at other codes. The first
    // question is answered 1 (refused), the second 0 (allowed).
    m_answer = [&](NMHDR* nm) -> LRESULT { return nm->code == TCN_SELCHANGING && ++asked == 1; };
    // The two presses come within the double-click time at one place: the second arrives as a
    // double click and must still choose the tab the parent refused the first time.
    const RECT rc = ItemRect(h, 2);
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(h, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(Selected(h), 0);
    SendMessageA(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(h, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Selected(h), 2);
    m_answer = nullptr;
    DestroyWindow(h);
}

TEST_F(TabControlTest, TheProgramSelectsWithoutNotifications)
{
    HWND h = Tabs(0, 3);
    // TCM_SETCURSEL answers with the tab selected before, here 0. The two calls after it name tabs
    // that don't exist, get -1 and leave tab 2 selected.
    EXPECT_EQ(SendMessageA(h, TCM_SETCURSEL, 2, 0), 0);
    EXPECT_EQ(SendMessageA(h, TCM_SETCURSEL, 5, 0), -1);
    EXPECT_EQ(SendMessageA(h, TCM_SETCURSEL, -1, 0), -1);
    EXPECT_EQ(Selected(h), 2);
    EXPECT_EQ(Codes(), std::vector<UINT>{});
    // Deleting before the selection keeps the same tab selected.
    EXPECT_TRUE(SendMessageA(h, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(Selected(h), 1);
    EXPECT_FALSE(SendMessageA(h, TCM_DELETEITEM, 7, 0));
    // Two tabs are left and tab 1 is the selected one; removing it selects no neighbour, so the
    // selection becomes -1.
    EXPECT_TRUE(SendMessageA(h, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(Selected(h), -1);
}

TEST_F(TabControlTest, KeysMoveTheSelection)
{
    HWND h = Tabs(0, 3);
    // Gaining the focus may itself send notifications, so they are pumped through and dropped
    // before the first key.
    SetFocus(h);
    Pump();
    m_notices.clear();
    // The steps build on each other. The third VK_RIGHT stays at the last tab, while Ctrl+Tab
    // wraps from 2 to 0 and Ctrl+Shift+Tab wraps back from 0 to 2.
    struct Step
    {
        UINT vk;
        bool ctrl, shift;
        int selected;
    } steps[] = {
        {VK_RIGHT, false, false, 1}, {VK_RIGHT, false, false, 2}, {VK_RIGHT, false, false, 2},
        {VK_TAB, true, false, 0},    {VK_TAB, true, true, 2},     {VK_LEFT, false, false, 1},
        {VK_HOME, false, false, 0},  {VK_END, false, false, 2},
    };
    for (const Step& step : steps)
    {
        const int before = Selected(h);
        Tap(step.vk, step.ctrl, step.shift);
        EXPECT_EQ(Selected(h), step.selected) << step.vk;
        // Every key pressed (the modifiers too) is told first, then the change.
        std::vector<UINT> expected(size_t(1 + step.ctrl + step.shift), TCN_KEYDOWN);
        // Without a move there is no question to the parent: the third VK_RIGHT gives one
        // TCN_KEYDOWN and nothing more, while Ctrl+Shift+Tab gives three and then the two change
        // codes.
        if (step.selected != before)
            expected.insert(expected.end(), {TCN_SELCHANGING, TCN_SELCHANGE});
        EXPECT_EQ(Codes(), expected) << step.vk;
    }
    // This flag tells the dialog keyboard handling to leave the arrow keys to the control instead
    // of moving the focus.
    EXPECT_EQ(SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(TabControlTest, TheSelectedRowMovesNextToThePage)
{
    HWND h = Tabs(TCS_MULTILINE, 9, 200, 160);
    const int rows = int(SendMessageA(h, TCM_GETROWCOUNT, 0, 0));
    ASSERT_GE(rows, 2);
    // The largest bottom edge of all tabs is the edge of the row that touches the page, whichever
    // tabs are in that row.
    auto Bottom = [&]
    {
        int bottom = 0;
        for (int i = 0; i < 9; ++i)
            bottom = std::max(bottom, int(ItemRect(h, i).bottom));
        return bottom;
    };
    // Measured before the click and used after it too: the rows change places, but the edge of the
    // page must stay where it is.
    const int pageTop = Bottom();
    EXPECT_EQ(ItemRect(h, 0).bottom, pageTop); // tab 0 is selected
    const RECT last = ItemRect(h, 8);
    EXPECT_LT(last.bottom, pageTop);

    ClickTab(h, 8);
    EXPECT_EQ(Selected(h), 8);
    EXPECT_EQ(ItemRect(h, 8).bottom, pageTop);
    EXPECT_LT(ItemRect(h, 0).bottom, pageTop);
    // Full rows reach the right edge.
    int right = 0;
    for (int i = 0; i < 9; ++i)
        if (ItemRect(h, i).top == ItemRect(h, 0).top)
            right = std::max(right, int(ItemRect(h, i).right));
    // Four pixels are allowed for the border at the right edge of the 200 pixel wide control.
    EXPECT_GE(right, 200 - 4);

    for (int i = 0; i < 9; ++i)
    {
        const RECT rc = ItemRect(h, i);
        TCHITTESTINFO hit{{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}, 0};
        EXPECT_EQ(SendMessageA(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), i);
        EXPECT_EQ(hit.flags, UINT(TCHT_ONITEMLABEL));
    }
    // A point 150 down in a control 160 high lies in the page, below the rows of tabs.
    TCHITTESTINFO below{{100, 150}, 0};
    EXPECT_EQ(SendMessageA(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&below)), -1);
    EXPECT_EQ(below.flags, UINT(TCHT_NOWHERE));

    // The page lies below every row, and the two ways of TCM_ADJUSTRECT undo each other.
    RECT page{0, 0, 200, 160};
    SendMessageA(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_GE(page.top, pageTop);
    EXPECT_GT(page.left, 0);
    EXPECT_LT(page.right, 200);
    // The same rectangle goes back in, so each side must return exactly to the 0, 0, 200, 160 it
    // started from.
    SendMessageA(h, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&page));
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(page.left, 0);
    EXPECT_EQ(page.right, 200);
    EXPECT_EQ(page.bottom, 160);

    raster::OwnedSurface shot = win32::ReadWindowPixels(h);
    SaveShot(shot, "tab-multiline.png");
    // The selected tab has no line between it and the page; a tab behind it does.
    const RECT sel = ItemRect(h, 8);
    const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    // A rectangle's bottom is exclusive, so pageTop is the first pixel line under the selected
    // tab.
    EXPECT_EQ(Pixel(shot, (sel.left + sel.right) / 2, pageTop), face);
    const RECT other = ItemRect(h, 0);
    EXPECT_NE(Pixel(shot, (other.left + other.right) / 2, other.bottom), face);
}

TEST_F(TabControlTest, ASingleRowScrollsWithItsArrows)
{
    // Eight tabs are wider than 200 pixels, and without TCS_MULTILINE they stay in one row that
    // has to scroll.
    HWND h = Tabs(0, 8, 200, 100);
    EXPECT_EQ(SendMessageA(h, TCM_GETROWCOUNT, 0, 0), 1);
    const RECT first = ItemRect(h, 0);
    EXPECT_GT(ItemRect(h, 7).right, 200);
    // The right arrow sits at the right end of the row.
    ClientClick(h, 200 - 8, first.bottom - 5);
    // One click scrolls by one whole tab: tab 0 now ends where it used to begin, and tab 1 begins
    // there.
    EXPECT_EQ(ItemRect(h, 0).right, first.left);
    EXPECT_EQ(ItemRect(h, 1).left, first.left);
    EXPECT_EQ(Selected(h), 0);
    // A point on the arrow counts as no tab, and the click on it left the selection alone.
    TCHITTESTINFO hit{{200 - 8, int(first.bottom) - 5}, 0};
    EXPECT_EQ(SendMessageA(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    // The left arrow is beside the right one, 24 pixels from the edge, and scrolls back to the
    // first position.
    ClientClick(h, 200 - 24, first.bottom - 5);
    EXPECT_EQ(ItemRect(h, 0).left, first.left);
    // Choosing a tab out of sight by key brings it into view.
    SetFocus(h);
    Tap(VK_END);
    EXPECT_EQ(Selected(h), 7);
    // The arrows cover the last 32 pixels, so the tab must end at 168 or before to be fully
    // visible.
    EXPECT_LE(ItemRect(h, 7).right, 200 - 32);
    raster::OwnedSurface shot = win32::ReadWindowPixels(h);
    SaveShot(shot, "tab-scrolled.png");
}

TEST_F(TabControlTest, TheProgramsBytesPerTabAndBoundedText)
{
    // The extra bytes start at lParam, so more has to follow it directly at the end of TCITEMA.
    struct Record
    {
        TCITEMA head;
        char more[8];
    };
    HWND h = Tabs(0, 0);
    // The size counts lParam as well as the 8 bytes after it, and must be set while the control
    // has no tabs.
    ASSERT_TRUE(SendMessageA(h, TCM_SETITEMEXTRA, sizeof(LPARAM) + 8, 0));
    Record in{};
    in.head.mask = TCIF_TEXT | TCIF_PARAM;
    char text[] = "Photos";
    in.head.pszText = text;
    in.head.lParam = 77;
    std::memcpy(in.more, "1234567", 8);
    ASSERT_EQ(SendMessageA(h, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)), 0);
    EXPECT_FALSE(SendMessageA(h, TCM_SETITEMEXTRA, 4, 0)); // too late: there are tabs
    Record out{};
    // With cchTextMax 3 the text "Photos" is cut to "Ph" and a terminating zero; the x in the
    // fourth place shows that nothing is written past the limit.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    out.head.mask = TCIF_TEXT | TCIF_PARAM;
    out.head.pszText = buffer;
    out.head.cchTextMax = 3;
    ASSERT_TRUE(SendMessageA(h, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&out)));
    EXPECT_EQ(out.head.lParam, 77);
    EXPECT_STREQ(out.more, "1234567");
    EXPECT_STREQ(buffer, "Ph");
    EXPECT_EQ(buffer[3], 'x');
    EXPECT_FALSE(SendMessageA(h, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&out)));
    // A null item pointer must make the get and the insert fail, not be followed.
    EXPECT_FALSE(SendMessageA(h, TCM_GETITEMA, 0, 0));
    EXPECT_EQ(SendMessageA(h, TCM_INSERTITEMA, 0, 0), -1);
}

TEST_F(TabControlTest, ButtonsShowTheSelectedOnePushed)
{
    HWND h = Tabs(TCS_BUTTONS, 2);
    ClickTab(h, 1);
    raster::OwnedSurface shot = win32::ReadWindowPixels(h);
    SaveShot(shot, "tab-buttons.png");
    const RECT first = ItemRect(h, 0), second = ItemRect(h, 1);
    const uint32_t light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    // The pixel just inside the top left corner is highlighted on a raised button, but not on the
    // pushed one.
    EXPECT_EQ(Pixel(shot, first.left + 1, first.top + 1), light);
    EXPECT_NE(Pixel(shot, second.left + 1, second.top + 1), light);
}

TEST_F(TabControlTest, OwnerDrawnTabsGoToTheParent)
{
    HWND h = Tabs(TCS_OWNERDRAWFIXED, 2);
    std::vector<DRAWITEMSTRUCT> draws;
    // The structures are copied, as the reference is good only during the call.
    m_drawItem = [&](DRAWITEMSTRUCT& d) { draws.push_back(d); };
    InvalidateRect(h, nullptr, TRUE);
    // The pixels are not used; the call is there to have the invalidated control painted.
    win32::ReadWindowPixels(h);
    ASSERT_EQ(draws.size(), 2u);
    for (const DRAWITEMSTRUCT& d : draws)
    {
        EXPECT_EQ(d.CtlType, UINT(ODT_TAB));
        EXPECT_EQ(d.CtlID, 8u);
        EXPECT_EQ(d.itemData, 500u + d.itemID);
        EXPECT_EQ(d.itemState, d.itemID == 0 ? UINT(ODS_SELECTED) : 0u);
        EXPECT_EQ(d.hwndItem, h);
    }
}

TEST_F(TabControlTest, DestroyedByItsParentWhileChanging)
{
    HWND h = Tabs(0, 3);
    m_answer = [&](NMHDR* nm) -> LRESULT
    {
        // The control is destroyed inside its own notification, so once the parent returns it must
        // not use its state or send TCN_SELCHANGE or NM_CLICK.
        if (nm->code == TCN_SELCHANGING)
            DestroyWindow(nm->hwndFrom);
        // Zero allows the change, so it is the destruction alone that ends the sequence.
        return 0;
    };
    ClickTab(h, 1);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Codes(), std::vector<UINT>{TCN_SELCHANGING});
}

} // namespace
