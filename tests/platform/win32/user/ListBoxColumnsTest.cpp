// Multi-column list boxes: items flowing down columns of the set width, item rectangles and hit
// tests against a table of layouts, the top index kept at a column start, keys stepping by
// columns and pages of columns, the horizontal bar counting columns, and how it looks.
#include "ListTestSupport.h"

#include <string>
#include <vector>

using namespace listtest;

namespace
{

class ListBoxColumnsTest : public ListFixture
{
  protected:
    // A borderless list with a client area of exactly width x height, rows of 16 and columns of 50.
    HWND Columns(int count, int width = 200, int height = 64, DWORD style = 0)
    {
        HWND lb = CreateWindowExA(
            0, "ListBox", nullptr, WS_CHILD | WS_VISIBLE | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | style, 10,
            10, width, height, m_parent, reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(lb, nullptr);
        SendMessageA(lb, LB_SETITEMHEIGHT, 0, 16);
        SendMessageA(lb, LB_SETCOLUMNWIDTH, 50, 0);
        for (int i = 0; i < count; ++i)
            SendMessageA(lb, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(("Item " + std::to_string(i)).c_str()));
        return lb;
    }
    static RECT Rect(HWND lb, int i)
    {
        RECT rc{-1, -1, -1, -1};
        EXPECT_NE(SendMessageA(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc)), LB_ERR);
        return rc;
    }
    static int Top(HWND lb) { return static_cast<int>(SendMessageA(lb, LB_GETTOPINDEX, 0, 0)); }
};

// Rectangles compared and printed as {left, top, right, bottom}.
std::vector<LONG> Sides(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

TEST_F(ListBoxColumnsTest, ItemsRunDownEachColumnFromTheTopIndex)
{
    struct Case
    {
        int count, width, height, topAsked, topGot, item;
        RECT rect;
    };
    // 4 rows of 16 in 64 pixels (a fifth, partial row in 70 is not used); columns of 50.
    const Case cases[] = {
        {30, 200, 64, 0, 0, 0, {0, 0, 50, 16}},
        {30, 200, 64, 0, 0, 3, {0, 48, 50, 64}},
        {30, 200, 64, 0, 0, 5, {50, 16, 100, 32}},
        {30, 200, 64, 0, 0, 15, {150, 48, 200, 64}},
        {30, 200, 70, 0, 0, 4, {50, 0, 100, 16}},
        {30, 200, 64, 9, 8, 9, {0, 16, 50, 32}},       // the top index rounds down to its column
        {30, 200, 64, 9, 8, 0, {-100, 0, -50, 16}},    // columns left of the view lie at negative x
        {30, 200, 64, 29, 16, 29, {150, 16, 200, 32}}, // the last columns fill the view, no further
        {30, 120, 64, 29, 24, 29, {50, 16, 100, 32}},  // 2 whole columns of 50 in 120
        {30, 30, 64, 29, 28, 29, {0, 16, 50, 32}},     // narrower than a column: still one column
        {30, 200, 8, 0, 0, 1, {50, 0, 100, 16}},       // lower than a row: one row
        {3, 200, 64, 2, 0, 2, {0, 32, 50, 48}},        // all in view: the top stays 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " items in " << c.width << "x" << c.height << ", top "
                                        << c.topAsked << ", item " << c.item);
        HWND lb = Columns(c.count, c.width, c.height);
        EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, c.topAsked, 0), LB_OKAY);
        EXPECT_EQ(Top(lb), c.topGot);
        EXPECT_EQ(Sides(Rect(lb, c.item)), Sides(c.rect));
        DestroyWindow(lb);
    }
}

TEST_F(ListBoxColumnsTest, PointsFindTheItemOfTheirColumnAndRow)
{
    struct Case
    {
        int count, height, top, x, y, item;
        bool outside;
    };
    const Case cases[] = {
        {30, 64, 0, 10, 10, 0, false},  {30, 64, 0, 60, 20, 5, false}, {30, 64, 0, 199, 63, 15, false},
        {30, 64, 0, 100, 0, 8, false},  {30, 64, 8, 10, 10, 8, false}, {30, 64, 8, 149, 33, 18, false},
        {14, 64, 0, 160, 40, 13, true}, // past the last item: the last one, outside
        {30, 70, 0, 60, 66, 7, true},   // the partial row under the last whole one
        {30, 64, 0, 260, 10, 12, true}, // right of the client area: the nearest column
        {0, 64, 0, 10, 10, 0, true},    // an empty list
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.count << " items, top " << c.top << ", at " << c.x << "," << c.y);
        HWND lb = Columns(c.count, 200, c.height);
        SendMessageA(lb, LB_SETTOPINDEX, c.top, 0);
        LRESULT r = SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(LOWORD(r), c.item);
        EXPECT_EQ(HIWORD(r) != 0, c.outside);
        DestroyWindow(lb);
    }
}

TEST_F(ListBoxColumnsTest, ExtremeWidthsAndCountsStayInRange)
{
    // A million items without data, one row each, in the widest columns: far columns lie far right,
    // never wrapped round to the left.
    m_measure = [](MEASUREITEMSTRUCT& mis) { mis.itemHeight = 40; };
    HWND lb = CreateWindowExA(
        0, "ListBox", nullptr,
        WS_CHILD | WS_VISIBLE | LBS_MULTICOLUMN | LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 10,
        10, 200, 40, m_parent, reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
    ASSERT_EQ(SendMessageA(lb, LB_SETCOUNT, 1000000, 0), LB_OKAY);
    SendMessageA(lb, LB_SETCOLUMNWIDTH, 0x7fff, 0);
    RECT rc = Rect(lb, 999999);
    EXPECT_GT(rc.left, 0);
    EXPECT_LT(rc.left, rc.right);
    EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, 999999, 0), LB_OKAY);
    EXPECT_EQ(Top(lb), 999999);
    EXPECT_EQ(Rect(lb, 999999).left, 0);
    EXPECT_LT(Rect(lb, 0).right, 0);
    SendMessageA(lb, WM_HSCROLL, SB_PAGEDOWN, 0);
    const short down = -WHEEL_DELTA * 5;
    SendMessageA(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, down), 0);
    EXPECT_EQ(Top(lb), 999999);
    SendMessageA(lb, WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(Top(lb), 0);
    // No width: columns of one pixel, still one item each.
    SendMessageA(lb, LB_SETCOLUMNWIDTH, 0, 0);
    EXPECT_EQ(Sides(Rect(lb, 3)), (std::vector<LONG>{3, 0, 4, 40}));
    LRESULT hit = SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(150, 10));
    EXPECT_EQ(LOWORD(hit), 150);
    EXPECT_EQ(HIWORD(hit), 0);
    DestroyWindow(lb);
}

TEST_F(ListBoxColumnsTest, ClicksSelectTheItemUnderThePointerInAnyColumn)
{
    HWND lb = Columns(30, 200, 64, LBS_NOTIFY);
    Pump();
    for (int item : {6, 13, 2})
    {
        RECT rc = Rect(lb, item);
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ClientToScreen(lb, &pt);
        m_clock.Advance(1000);
        Click(pt.x, pt.y);
        Pump();
        EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), item);
    }
}

TEST_F(ListBoxColumnsTest, ArrowsStepByRowsAndColumnsAndPagesByTheColumnsInView)
{
    // 4 rows, 4 columns in view, 8 columns in all (the last holds 28 and 29).
    HWND lb = Columns(30, 200, 64, LBS_NOTIFY);
    SendMessageA(lb, LB_SETCURSEL, 0, 0);
    SetFocus(lb);
    Pump();
    Commands(lb);
    struct Step
    {
        UINT vk;
        int caret, top;
    };
    const Step steps[] = {
        {VK_RIGHT, 4, 0},
        {VK_RIGHT, 8, 0},
        {VK_DOWN, 9, 0},
        {VK_LEFT, 5, 0},
        {VK_LEFT, 1, 0},
        {VK_LEFT, 1, 0},  // the first column: stays
        {VK_NEXT, 17, 4}, // a page of 16 items; the view follows by one column
        {VK_RIGHT, 21, 8},
        {VK_RIGHT, 25, 12},
        {VK_UP, 24, 12},
        {VK_DOWN, 25, 12},
        {VK_DOWN, 26, 12},
        {VK_DOWN, 27, 12},
        {VK_RIGHT, 29, 16}, // no item to the right in the last
                            // column: the last item
        {VK_RIGHT, 29, 16},
        {VK_PRIOR, 13, 12},
        {VK_HOME, 0, 0},
        {VK_END, 29, 16},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "key " << s.vk << " to " << s.caret);
        Tap(s.vk);
        EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), s.caret);
        EXPECT_EQ(Top(lb), s.top);
    }
    // A notification for every move, none for the keys that stayed.
    EXPECT_EQ(Commands(lb).size(), std::size(steps) - 2);
}

TEST_F(ListBoxColumnsTest, TheHorizontalBarCountsColumnsAndScrollsByThem)
{
    HWND lb = Columns(30, 200, 64 + GetSystemMetrics(SM_CYHSCROLL), WS_HSCROLL);
    Pump();
    RECT client{};
    GetClientRect(lb, &client);
    ASSERT_EQ(client.bottom, 64); // the bar shows below four rows
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(lb, SB_HORZ, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 7);
    EXPECT_EQ(si.nPage, 4u);
    EXPECT_EQ(si.nPos, 0);

    SendMessageA(lb, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Top(lb), 4);
    SendMessageA(lb, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(Top(lb), 16); // clamped: the last four columns
    SendMessageA(lb, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
    EXPECT_EQ(Top(lb), 8);
    ASSERT_TRUE(GetScrollInfo(lb, SB_HORZ, &si));
    EXPECT_EQ(si.nPos, 2);
    SendMessageA(lb, WM_HSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(Top(lb), 4);

    // Wider columns: fewer in view, more to scroll.
    SendMessageA(lb, LB_SETCOLUMNWIDTH, 100, 0);
    ASSERT_TRUE(GetScrollInfo(lb, SB_HORZ, &si));
    EXPECT_EQ(si.nPage, 2u);
    EXPECT_EQ(Rect(lb, 4).left, 0);
    EXPECT_EQ(Rect(lb, 8).left, 100);
}

TEST_F(ListBoxColumnsTest, PaintsEveryColumnAndTheSelectionWhereItsRectIs)
{
    HWND lb = CreateWindowExA(0, "ListBox", nullptr,
                              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | LBS_MULTICOLUMN, 10, 10, 260,
                              110, m_parent, reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(lb, nullptr);
    SendMessageA(lb, LB_SETCOLUMNWIDTH, 80, 0);
    for (int i = 0; i < 25; ++i)
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("Photo " + std::to_string(i)).c_str()));
    // A name wider than its column: cut at the column's edge.
    SendMessageA(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("A very long photo name indeed"));
    SendMessageA(lb, LB_SETCURSEL, 9, 0);
    raster::OwnedSurface shot = Shot(lb);
    SaveShot(lb, "listbox-multicolumn.png");
    RECT sel = Rect(lb, 9);
    ASSERT_GT(sel.left, 0); // not in the first column
    POINT corner{sel.left + 2, sel.top + 1};
    ClientToScreen(lb, &corner);
    RECT window{};
    GetWindowRect(lb, &window);
    EXPECT_EQ(PixelRgb(shot, corner.x - window.left, corner.y - window.top), GetSysColor(COLOR_HIGHLIGHT));
    // The column right of the long name looks as it does beside a short one.
    RECT next = Rect(lb, 1);
    OffsetRect(&next, next.right - next.left, 0);
    POINT origin{next.left, next.top};
    ClientToScreen(lb, &origin);
    origin.x -= window.left;
    origin.y -= window.top;
    SendMessageA(lb, LB_DELETESTRING, 1, 0);
    SendMessageA(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("A"));
    raster::OwnedSurface shortShot = Shot(lb);
    int differing = 0;
    for (int y = origin.y; y < origin.y + (next.bottom - next.top); ++y)
        for (int x = origin.x; x < origin.x + (next.right - next.left); ++x)
            differing += PixelRgb(shot, x, y) != PixelRgb(shortShot, x, y);
    EXPECT_EQ(differing, 0) << "the long name ran into the next column";
    // Text in every column in view.
    for (int item : {0, 5, 12})
    {
        RECT rc = Rect(lb, item);
        POINT p{rc.left, rc.top};
        ClientToScreen(lb, &p);
        EXPECT_TRUE(HasColourOtherThan(shot, p.x - window.left + 2, p.y - window.top, 40, rc.bottom - rc.top,
                                       GetSysColor(COLOR_WINDOW)))
            << "item " << item;
    }
}

} // namespace
