// The "SysHeader32" control on the headless display: items and their display order, hit tests,
// the notifications of divider tracking, clicks and drags (with the parent refusing each step),
// the layout a list asks for, owner-drawn titles and the look of sort arrows.
#include "NotifyTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace notifytest;

namespace
{

// Checks a header control through the messages it answers, the notices it sends its parent and the
// pixels it draws. Header creates the control with its columns and then empties m_notices, so a
// test sees just what it causes itself. Input goes in as HDM_ messages or as mouse steps from Drag
// and the fixture's click helpers; each notice is decoded by m_decode, while m_answer decides what
// the parent replies. Tests then compare the recorded codes with the widths and order read back
// from the control. The last tests read the drawn header instead.
class HeaderTest : public NotifyFixture
{
  protected:
    void SetUp() override
    {
        NotifyFixture::SetUp();
        // One number is kept for each notice: the position if the item's mask has HDI_ORDER,
        // otherwise the width, or 0 when no item comes with it. The drag tests rely on the first,
        // the tracking tests on the second.
        m_decode = [](NMHDR* nm)
        {
            auto* h = reinterpret_cast<NMHEADERA*>(nm);
            Notice n{nullptr, 0, h->iItem, 0};
            if (h->pitem)
                n.value = (h->pitem->mask & HDI_ORDER) ? h->pitem->iOrder : h->pitem->cxy;
            return n;
        };
    }
    // Every header starts at 10,10 in the parent with id 5, so two that are alive together overlap
    // until one is moved. Columns are named "Col 0", "Col 1" and so on.
    HWND Header(DWORD style, const std::vector<int>& widths, int height = 24)
    {
        HWND h = CreateWindowExA(0, WC_HEADERA, nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, 300, height,
                                 m_parent, reinterpret_cast<HMENU>(5), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(h, nullptr);
        for (size_t i = 0; i < widths.size(); ++i)
        {
            std::string text = "Col " + std::to_string(i);
            HDITEMA item{};
            item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
            item.cxy = widths[i];
            // The text lives for one turn of the loop, so the control has to keep its own copy.
            item.pszText = text.data();
            item.fmt = HDF_STRING | HDF_LEFT;
            // Gives each item a value that differs from its index: item 1 carries 101, which later
            // tests look for.
            item.lParam = LPARAM(100 + i);
            EXPECT_EQ(SendMessageA(h, HDM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item)), LRESULT(i));
        }
        Pump();
        // Drops whatever creating and filling the control has caused, so that tests can count
        // notices from zero.
        m_notices.clear();
        return h;
    }
    int Width(HWND h, int i)
    {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        EXPECT_TRUE(SendMessageA(h, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item)));
        return item.cxy;
    }
    std::vector<int> Order(HWND h)
    {
        // Filled with -1, which is no valid index, so entries the control fails to write show up
        // in a comparison.
        std::vector<int> order(size_t(SendMessageA(h, HDM_GETITEMCOUNT, 0, 0)), -1);
        EXPECT_TRUE(SendMessageA(h, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data())));
        return order;
    }
    // Press at one client point, move through another, release there.
    void Drag(HWND h, int x0, int x1, int y = 10)
    {
        ClientMove(h, x0, y);
        // Moves the clock on so that this press is not joined with an earlier click into a double
        // click.
        m_clock.Advance(1000);
        ClientPress(h, x0, y, true);
        // Two moves give two tracking steps: a drag from 100 to 140 stops at 120 on its way.
        ClientMove(h, (x0 + x1) / 2, y);
        ClientMove(h, x1, y);
        ClientPress(h, x1, y, false);
    }
};

TEST_F(HeaderTest, ItemsKeepTheirDataAndTextReadsAreBounded)
{
    HWND h = Header(0, {80, 50});
    // Four bytes are provided but a size of three is announced. "Col 1" is cut to "Co" with its
    // terminator, and the last x shows that nothing was written past the announced size.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_LPARAM | HDI_ORDER | HDI_WIDTH;
    item.pszText = buffer;
    item.cchTextMax = 3;
    ASSERT_TRUE(SendMessageA(h, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(buffer, "Co");
    EXPECT_EQ(buffer[3], 'x');
    EXPECT_EQ(item.lParam, 101);
    EXPECT_EQ(item.iOrder, 1);
    EXPECT_EQ(item.cxy, 50);
    // With two items, index 2 is the first one out of range. This and the null structures below
    // have to fail without a crash.
    EXPECT_FALSE(SendMessageA(h, HDM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(SendMessageA(h, HDM_GETITEMA, 0, 0));
    EXPECT_EQ(SendMessageA(h, HDM_INSERTITEMA, 0, 0), -1);

    EXPECT_TRUE(SendMessageA(h, HDM_DELETEITEM, 0, 0));
    EXPECT_FALSE(SendMessageA(h, HDM_DELETEITEM, 5, 0));
    EXPECT_EQ(SendMessageA(h, HDM_GETITEMCOUNT, 0, 0), 1);
    // Deleting item 0 moves the second item down to index 0, so its width of 50 is found there.
    EXPECT_EQ(Width(h, 0), 50);
}

TEST_F(HeaderTest, DisplayOrderMovesTheRectanglesNotTheIndexes)
{
    HWND h = Header(0, {80, 50, 30});
    // The array lists item indexes from left to right. Item 2 takes 0 to 30, item 0 takes 30 to
    // 110 and item 1 takes 110 to 160, while each item keeps its index.
    int order[3] = {2, 0, 1};
    ASSERT_TRUE(SendMessageA(h, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(Order(h), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(SendMessageA(h, HDM_ORDERTOINDEX, 0, 0), 2);
    EXPECT_EQ(SendMessageA(h, HDM_ORDERTOINDEX, 2, 0), 1);
    // Valid positions are 0 to 2; position 3 gives -1.
    EXPECT_EQ(SendMessageA(h, HDM_ORDERTOINDEX, 3, 0), -1);
    RECT rc{};
    ASSERT_TRUE(SendMessageA(h, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc)));
    EXPECT_EQ(rc.left, 30);
    EXPECT_EQ(rc.right, 110);
    ASSERT_TRUE(SendMessageA(h, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc)));
    EXPECT_EQ(rc.left, 0);
    EXPECT_FALSE(SendMessageA(h, HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rc)));

    // Not a permutation, or the wrong count: refused, the order stays.
    int twice[3] = {0, 0, 1};
    // Item 0 is named twice and item 2 is missing. Accepting this would leave an item without a
    // place.
    EXPECT_FALSE(SendMessageA(h, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(twice)));
    int outside[3] = {0, 1, 7};
    EXPECT_FALSE(SendMessageA(h, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(outside)));
    EXPECT_FALSE(SendMessageA(h, HDM_SETORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(Order(h), (std::vector<int>{2, 0, 1}));

    // Inserting before shifts the indexes the order names.
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = 10;
    ASSERT_EQ(SendMessageA(h, HDM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    // The new item is index 0 and stands first. The old indexes go up by one, so 2, 0, 1 becomes
    // 3, 1, 2 behind it.
    EXPECT_EQ(Order(h), (std::vector<int>{0, 3, 1, 2}));
}

TEST_F(HeaderTest, HitTestsNameThePart)
{
    // Widths 100, 0 (closed), 60: the closed item's divider opens to the right of 100.
    HWND h = Header(0, {100, 0, 60});
    // The edges lie at 100, 100 and 160 in a control 300 wide. A point just left of an edge hits
    // that item's divider: 97 belongs to item 0 and 158 to item 2. 102 opens the closed item 1,
    // 250 is past the last item, and a point outside on two sides gets both flags.
    struct Case
    {
        POINT pt;
        UINT flags;
        int item;
    } cases[] = {
        {{50, 5}, HHT_ONHEADER, 0},   {{97, 5}, HHT_ONDIVIDER, 0},
        {{102, 5}, HHT_ONDIVOPEN, 1}, {{130, 5}, HHT_ONHEADER, 2},
        {{158, 5}, HHT_ONDIVIDER, 2}, {{250, 5}, HHT_NOWHERE, -1},
        {{-5, 5}, HHT_TOLEFT, -1},    {{50, -3}, HHT_ABOVE, -1},
        {{50, 30}, HHT_BELOW, -1},    {{400, -3}, HHT_ABOVE | HHT_TORIGHT, -1},
    };
    for (const Case& c : cases)
    {
        HDHITTESTINFO hit{};
        hit.pt = c.pt;
        EXPECT_EQ(SendMessageA(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.item)
            << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(hit.flags, c.flags) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(hit.iItem, c.item);
    }
    EXPECT_EQ(SendMessageA(h, HDM_HITTEST, 0, 0), -1);
}

// Drags the right edge of item 0 from 100 to 140 once for each row. The row tells which notice the
// parent refuses, which notices may then appear and what width remains.
TEST_F(HeaderTest, TrackingADividerNotifiesInOrderAndTheParentMayRefuse)
{
    struct Case
    {
        const char* name;
        DWORD style;
        // Zero refuses nothing, since it matches none of the notice codes.
        UINT refuse; // the code the parent answers TRUE to
        // The plain style changes the width once, after the tracking ends, while HDS_FULLDRAG asks
        // and changes at each step. A refused start gives no further notices, and refusing
        // HDN_TRACKA stops at the first step without an end notice.
        std::vector<UINT> codes;
        int width;
    } cases[] = {
        {"plain",
         0,
         0,
         {HDN_BEGINTRACKA, HDN_TRACKA, HDN_TRACKA, HDN_ENDTRACKA, HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA},
         140},
        {"refused start", 0, HDN_BEGINTRACKA, {HDN_BEGINTRACKA}, 100},
        {"refused change",
         0,
         HDN_ITEMCHANGINGA,
         {HDN_BEGINTRACKA, HDN_TRACKA, HDN_TRACKA, HDN_ENDTRACKA, HDN_ITEMCHANGINGA},
         100},
        {"stopped", 0, HDN_TRACKA, {HDN_BEGINTRACKA, HDN_TRACKA}, 100},
        {"full drag",
         HDS_FULLDRAG,
         0,
         {HDN_BEGINTRACKA, HDN_TRACKA, HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA, HDN_TRACKA, HDN_ITEMCHANGINGA,
          HDN_ITEMCHANGEDA, HDN_ENDTRACKA, HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA},
         140},
    };
    for (const Case& c : cases)
    {
        HWND h = Header(c.style, {100, 50});
        m_answer = [&](NMHDR* nm) -> LRESULT { return nm->code == c.refuse; };
        Drag(h, 100, 140);
        std::vector<UINT> codes;
        for (const Notice& n : m_notices)
        {
            codes.push_back(n.code);
            EXPECT_EQ(n.item, 0) << c.name;
        }
        EXPECT_EQ(codes, c.codes) << c.name;
        // A refused start leaves a single notice, so there is no separate last value to compare.
        if (!m_notices.empty() && c.codes.size() > 1)
        {
            EXPECT_EQ(m_notices[0].value, 100) << c.name; // the width before
            // Refusing the first tracking step ends the drag at the midpoint, so the last width
            // reported is 120. The other rows get as far as 140.
            EXPECT_EQ(m_notices.back().value, c.refuse == HDN_TRACKA ? 120 : 140) << c.name;
        }
        EXPECT_EQ(Width(h, 0), c.width) << c.name;
        // The mouse has to be released in every row, also when the parent broke the tracking off.
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        m_notices.clear();
        // The answer refers to the current row, so it is dropped before the row changes. The
        // window is destroyed because the next header is created at the same place.
        m_answer = nullptr;
        DestroyWindow(h);
    }
}

TEST_F(HeaderTest, ButtonsClickAndDoubleClickTheDivider)
{
    HWND h = Header(HDS_BUTTONS, {100, 50});
    // x 120 lies in item 1, which covers 100 to 150, and is well away from both dividers.
    ClientClick(h, 120, 10);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].code, HDN_ITEMCLICKA);
    EXPECT_EQ(m_notices[0].item, 1);
    m_notices.clear();

    // Released outside the item: no click.
    Drag(h, 30, 130);
    // The press was on item 0 and the release on item 1, so neither counts as clicked.
    EXPECT_EQ(Codes(), std::vector<UINT>{});

    // Without buttons the titles are not clicked.
    HWND flat = Header(0, {100, 50});
    // A new header starts at the same place as the first, so this one is moved below it to receive
    // its own clicks.
    SetWindowPos(flat, nullptr, 10, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ClientClick(flat, 30, 10);
    EXPECT_EQ(Codes(), std::vector<UINT>{});

    // Two quick clicks on a divider.
    POINT pt{100, 10};
    ClientToScreen(h, &pt);
    // Separates these clicks from the earlier ones. The clock stands still between the two, which
    // makes them a double click.
    m_clock.Advance(1000);
    Click(pt.x, pt.y);
    Click(pt.x, pt.y);
    Pump();
    std::vector<UINT> codes = Codes();
    ASSERT_FALSE(codes.empty());
    // The first press already starts tracking, so that notice leads and the double click comes
    // last. What lies between them is left open.
    EXPECT_EQ(codes.front(), HDN_BEGINTRACKA);
    EXPECT_EQ(codes.back(), HDN_DIVIDERDBLCLICKA);
}

TEST_F(HeaderTest, DraggingATitleReordersUnlessRefused)
{
    // Item 0 is dragged from 30 to 170, past the middle of the last item, and so lands at the end
    // as 1, 2, 0. Refusing either notice keeps the old order, and refusing the start also
    // suppresses the end.
    struct Case
    {
        UINT refuse;
        std::vector<UINT> codes;
        std::vector<int> order;
    } cases[] = {
        {0, {HDN_BEGINDRAG, HDN_ENDDRAG}, {1, 2, 0}},
        {HDN_ENDDRAG, {HDN_BEGINDRAG, HDN_ENDDRAG}, {0, 1, 2}},
        {HDN_BEGINDRAG, {HDN_BEGINDRAG}, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        HWND h = Header(HDS_BUTTONS | HDS_DRAGDROP, {60, 60, 60});
        m_answer = [&](NMHDR* nm) -> LRESULT { return nm->code == c.refuse; };
        Drag(h, 30, 170);
        EXPECT_EQ(Codes().size(), c.codes.size());
        EXPECT_EQ(Order(h), c.order);
        m_answer = nullptr;
        DestroyWindow(h);
    }
    // The end of a drag names the place it would land at.
    HWND h = Header(HDS_DRAGDROP, {60, 60, 60});
    // Item 2 is dropped at 20, in the left half of item 0, so the end notice carries position 0.
    // The style has no HDS_BUTTONS here: dragging does not depend on it.
    Drag(h, 150, 20);
    ASSERT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(m_notices[1].code, HDN_ENDDRAG);
    EXPECT_EQ(m_notices[1].item, 2);
    EXPECT_EQ(m_notices[1].value, 0);
    EXPECT_EQ(Order(h), (std::vector<int>{2, 0, 1}));
}

// A change made by message goes through the same question as one made with the mouse: while the
// parent answers TRUE the call fails and the width stays at 50.
TEST_F(HeaderTest, SetItemAsksTheParentFirst)
{
    HWND h = Header(0, {100, 50});
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = 20;
    m_answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_ITEMCHANGINGA; };
    EXPECT_FALSE(SendMessageA(h, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Width(h, 1), 50);
    m_answer = nullptr;
    EXPECT_TRUE(SendMessageA(h, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Width(h, 1), 20);
    // The position can be set through the item as well; moving item 1 to place 0 pushes item 0 to
    // the right.
    item.mask = HDI_ORDER;
    item.iOrder = 0;
    EXPECT_TRUE(SendMessageA(h, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Order(h), (std::vector<int>{1, 0}));
    EXPECT_FALSE(SendMessageA(h, HDM_SETITEMA, 2, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(HeaderTest, DestroyedByItsParentWhileTracking)
{
    HWND h = Header(0, {100, 50});
    m_answer = [&](NMHDR* nm) -> LRESULT
    {
        // Destroys the control from inside its own notification, so it must not touch its state
        // once the parent returns. The rest of the drag arrives with the window gone and may not
        // cause further notices.
        if (nm->code == HDN_TRACKA)
            DestroyWindow(nm->hwndFrom);
        return 0;
    };
    Drag(h, 100, 140);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Codes(), (std::vector<UINT>{HDN_BEGINTRACKA, HDN_TRACKA}));
}

TEST_F(HeaderTest, LayoutGivesTheHeightAndTakesItFromTheRectangle)
{
    HWND h = Header(0, {100});
    // The rectangle is 200 wide from 5,7. The control puts its own place into wp and lowers the
    // top of the rectangle by its height, which leaves the rest for the list below.
    RECT rc{5, 7, 205, 300};
    WINDOWPOS wp{};
    HDLAYOUT layout{&rc, &wp};
    ASSERT_TRUE(SendMessageA(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_EQ(wp.hwnd, h);
    EXPECT_EQ(wp.x, 5);
    EXPECT_EQ(wp.y, 7);
    EXPECT_EQ(wp.cx, 200);
    EXPECT_GT(wp.cy, 10);
    EXPECT_EQ(rc.top, 7 + wp.cy);

    HWND hidden = Header(HDS_HIDDEN, {100});
    RECT rc2{0, 0, 100, 100};
    ASSERT_TRUE(SendMessageA(hidden, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    // The layout holds pointers, so exchanging one is enough, and wp is written again by each
    // call. A hidden header takes no height and leaves the top at 0.
    layout.prc = &rc2;
    ASSERT_TRUE(SendMessageA(hidden, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_EQ(wp.cy, 0);
    EXPECT_EQ(rc2.top, 0);
    layout.pwpos = nullptr;
    EXPECT_FALSE(SendMessageA(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
}

TEST_F(HeaderTest, OwnerDrawnTitlesGoToTheParent)
{
    HWND h = Header(0, {100, 50});
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    item.fmt = HDF_OWNERDRAW;
    // The mask names the format alone, so the width and the value 101 given by Header stay and can
    // be checked in the draw request.
    ASSERT_TRUE(SendMessageA(h, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item)));
    std::vector<DRAWITEMSTRUCT> draws;
    // Copies the structure, since the one passed in belongs to the paint in progress. Just its
    // plain values are looked at afterwards.
    m_drawItem = [&](DRAWITEMSTRUCT& d) { draws.push_back(d); };
    InvalidateRect(h, nullptr, TRUE);
    // The picture itself is not used; this and Pump give the invalidated header its chance to
    // paint before the requests are checked.
    win32::ReadWindowPixels(h);
    Pump();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].CtlType, UINT(ODT_HEADER));
    EXPECT_EQ(draws[0].CtlID, 5u);
    EXPECT_EQ(draws[0].itemID, 1u);
    EXPECT_EQ(draws[0].itemData, 101u);
    EXPECT_EQ(draws[0].rcItem.left, 100);
    EXPECT_EQ(draws[0].rcItem.right, 150);
    EXPECT_EQ(draws[0].hwndItem, h);
}

TEST_F(HeaderTest, APressedButtonLooksPushedUntilTheMouseLeavesIt)
{
    HWND h = Header(HDS_BUTTONS, {100, 100});
    // A raised button has a highlight-coloured edge, so its top left pixel tells whether it is up.
    // Item 0 is read at 0,0 and item 1 at 100,0.
    const uint32_t light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(win32::ReadWindowPixels(h), 0, 0), light);
    ClientMove(h, 50, 10);
    ClientPress(h, 50, 10, true);
    EXPECT_NE(Pixel(win32::ReadWindowPixels(h), 0, 0), light);
    EXPECT_EQ(Pixel(win32::ReadWindowPixels(h), 100, 0), light); // the other stays raised
    // The button is still held but the pointer is now over item 1, so item 0 is drawn raised
    // again. Releasing it there must not give a click.
    ClientMove(h, 150, 10);
    EXPECT_EQ(Pixel(win32::ReadWindowPixels(h), 0, 0), light);
    ClientPress(h, 150, 10, false);
    EXPECT_EQ(Codes(), std::vector<UINT>{});
}

TEST_F(HeaderTest, SortArrowsPointTheWayOfTheSort)
{
    HWND h = Header(HDS_BUTTONS, {120, 120});
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    item.fmt = HDF_STRING | HDF_SORTUP;
    SendMessageA(h, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    item.fmt = HDF_STRING | HDF_CENTER | HDF_SORTDOWN;
    SendMessageA(h, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    raster::OwnedSurface shot = win32::ReadWindowPixels(h);
    SaveShot(shot, "header-sort.png");
    const uint32_t arrow = Rgb(GetSysColor(COLOR_BTNSHADOW));
    // Rows of shadow pixels inside the arrow area of each item; up arrows widen downwards.
    auto RowCount = [&](int left, int y)
    {
        // Counts arrow-coloured pixels in one row of the area near the item's right edge. For the
        // item at 0 this covers columns 100 to 115; the last four are left out so that the border
        // does not count.
        int n = 0;
        for (int x = left + 120 - 20; x < left + 120 - 4; ++x)
            n += Pixel(shot, x, y) == arrow;
        return n;
    };
    int upTop = 0, upBottom = 0, downTop = 0, downBottom = 0;
    for (int y = 3; y < 20; ++y) // inside the edges, which are shadow-coloured too
    {
        // The first row with arrow pixels sets the top count, and each later one overwrites the
        // bottom count, which ends as that of the last row.
        if (RowCount(0, y) > 0)
        {
            if (!upTop)
                upTop = RowCount(0, y);
            upBottom = RowCount(0, y);
        }
        if (RowCount(120, y) > 0)
        {
            if (!downTop)
                downTop = RowCount(120, y);
            downBottom = RowCount(120, y);
        }
    }
    // Strictly greater, so a missing arrow, which leaves both counts at 0, fails too.
    EXPECT_GT(upBottom, upTop);
    EXPECT_GT(downTop, downBottom);
}

} // namespace

namespace
{

// The caller owns the bitmap and has to delete it.
HBITMAP SolidBitmap(int w, int h, COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    // Made to match the screen and not the memory DC, because a new memory DC holds a one-bit
    // bitmap and would give a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The bitmap is taken out of the DC before that is deleted, so the caller gets one that is
    // free to be selected elsewhere.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The columns of one bitmap colour in a row of the shot, as [first, last] or {-1, -1}.
std::pair<int, int> ColourSpan(const raster::OwnedSurface& shot, int left, int right, int y, uint32_t colour)
{
    // Drops the top byte so that just the colour is compared.
    auto Pixel = [](const raster::Surface& s, int px, int py) { return s.Row(py)[px] & 0xFFFFFFu; };
    int first = -1, last = -1;
    for (int x = left; x < right; ++x)
        if (Pixel(shot, x, y) == colour)
        {
            // Both ends are inclusive, so a run of 16 pixels starting at 6 gives 6 and 21. Gaps
            // between them are not noticed.
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

TEST_F(HeaderTest, BitmapsStandLeftOfTheTitleOrAfterItsText)
{
    HWND h = Header(HDS_BUTTONS, {100, 100, 100});
    HBITMAP red = SolidBitmap(16, 16, RGB(255, 0, 0));
    // The row number is also the item index, so each placement is tried in its own column of 100
    // pixels.
    struct Case
    {
        int fmt;
    } cases[] = {{HDF_STRING | HDF_LEFT | HDF_BITMAP},
                 {HDF_STRING | HDF_LEFT | HDF_BITMAP | HDF_BITMAP_ON_RIGHT},
                 {HDF_STRING | HDF_RIGHT | HDF_BITMAP | HDF_BITMAP_ON_RIGHT}};
    for (int i = 0; i < 3; ++i)
    {
        HDITEMA item{};
        item.mask = HDI_FORMAT | HDI_BITMAP;
        item.fmt = cases[i].fmt;
        item.hbm = red;
        ASSERT_TRUE(SendMessageA(h, HDM_SETITEMA, i, reinterpret_cast<LPARAM>(&item)));
        // A fresh structure is used for reading back, so the values compared come from the
        // control.
        HDITEMA back{};
        back.mask = HDI_BITMAP | HDI_FORMAT;
        ASSERT_TRUE(SendMessageA(h, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&back)));
        EXPECT_EQ(back.hbm, red);
        EXPECT_EQ(back.fmt, cases[i].fmt);
    }
    raster::OwnedSurface shot = win32::ReadWindowPixels(h);
    SaveShot(shot, "header-bitmaps.png");
    const uint32_t colour = Rgb(RGB(255, 0, 0));
    // The row also crosses the 16-pixel bitmap, which a centred placement puts at rows 4 to 19.
    const int y = 12; // the middle of the 24-pixel header
    // Left of the title: at the item's left margin, 16 pixels wide.
    EXPECT_EQ(ColourSpan(shot, 0, 100, y, colour), std::make_pair(6, 21));
    // After the text of a left-aligned title: past the text "Col 1", well before the right edge.
    const auto after = ColourSpan(shot, 100, 200, y, colour);
    // The last column less the first is 15 for a bitmap drawn at its full width of 16.
    EXPECT_EQ(after.second - after.first, 15);
    // 121 is the item's left edge, its margin of 6 and 15 more pixels for the text. The upper
    // bound of 174 keeps the bitmap beside the text and away from the right margin, so the exact
    // text width does not matter.
    EXPECT_GT(after.first, 100 + 6 + 15);
    EXPECT_LT(after.second, 200 - 6 - 20);
    // A right-aligned title has its bitmap at the right margin.
    EXPECT_EQ(ColourSpan(shot, 200, 300, y, colour), std::make_pair(300 - 6 - 16, 300 - 6 - 1));
    // The control hands back this same handle, so it is deleted after the picture has been taken.
    DeleteObject(red);
}

} // namespace
