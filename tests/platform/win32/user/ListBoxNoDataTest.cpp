// List boxes without data: a count set by LB_SETCOUNT and refused by every other list, owner
// drawing asked for the items in view only, a selection kept by index that a shorter count cuts,
// and a million items costing no memory per item.
#include "ListTestSupport.h"

#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace listtest;

namespace
{

constexpr DWORD kNoData = LBS_NODATA | LBS_OWNERDRAWFIXED;

class ListBoxNoDataTest : public ListFixture
{
  protected:
    HWND List(DWORD style, int height = 100)
    {
        HWND lb = CreateWindowExA(0, "ListBox", nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, height,
                                  m_parent, reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(lb, nullptr);
        return lb;
    }
    std::vector<int> Selected(HWND lb)
    {
        std::vector<int> out(64, -7);
        LRESULT n = SendMessageA(lb, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
        out.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return out;
    }
    // The items the owner was asked to draw since the last call.
    std::vector<UINT> Drawn()
    {
        Pump();
        std::vector<UINT> ids;
        for (const DRAWITEMSTRUCT& d : m_draws)
            ids.push_back(d.itemID);
        m_draws.clear();
        return ids;
    }
};

TEST_F(ListBoxNoDataTest, OnlyAFixedOwnerDrawnListWithoutStringsTakesACount)
{
    struct Case
    {
        DWORD style;
        LRESULT result;
    };
    const Case cases[] = {
        {kNoData, LB_OKAY},
        {0, LB_ERR},                                  // a plain list of strings
        {LBS_NODATA, LB_ERR},                         // no owner draw
        {kNoData | LBS_HASSTRINGS, LB_ERR},           // strings kept: not without data
        {kNoData | LBS_SORT, LB_ERR},                 // sorting needs data
        {LBS_OWNERDRAWFIXED, LB_ERR},                 // owner drawn, with data
        {LBS_NODATA | LBS_OWNERDRAWVARIABLE, LB_ERR}, // heights per item are data
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
        HWND lb = List(c.style);
        EXPECT_EQ(SendMessageA(lb, LB_SETCOUNT, 12, 0), c.result);
        EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), c.result == LB_OKAY ? 12 : 0);
        DestroyWindow(lb);
    }
    HWND lb = List(kNoData);
    EXPECT_EQ(SendMessageA(lb, LB_SETCOUNT, static_cast<WPARAM>(0x80000000u), 0), LB_ERRSPACE);
    EXPECT_EQ(SendMessageA(lb, LB_SETCOUNT, static_cast<WPARAM>(0x40000000u), 0), LB_ERRSPACE);
    EXPECT_EQ(SendMessageA(lb, LB_SETCOUNT, 5, 0), LB_OKAY);
    // Items come from the count only and carry nothing.
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, 42), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 0, 42), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_SETITEMDATA, 1, 42), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 1, 0), 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 5, 0), LB_ERR);
    char buffer[16] = {};
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 1, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, -1, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageA(lb, LB_INITSTORAGE, 1000000, 0), 5);
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(m_deletes.empty()); // nothing to delete: no data
}

TEST_F(ListBoxNoDataTest, AMillionItemsDrawOnlyThoseInViewByIndex)
{
    m_measure = [](MEASUREITEMSTRUCT& mis) { mis.itemHeight = 20; };
    HWND lb = List(kNoData | LBS_EXTENDEDSEL | WS_VSCROLL, 100);
    Pump();
    Drawn();
    ASSERT_EQ(SendMessageA(lb, LB_SETCOUNT, 1000000, 0), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 1000000);
    RECT client{};
    GetClientRect(lb, &client);
    const int rows = (client.bottom + 19) / 20;
    std::vector<UINT> expected(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        expected[static_cast<size_t>(i)] = static_cast<UINT>(i);
    EXPECT_EQ(Drawn(), expected);
    for (const DRAWITEMSTRUCT& d : m_draws)
        EXPECT_EQ(d.itemData, 0u);

    // Near the end: the view holds the last items, and only they are drawn.
    EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, 999998, 0), LB_OKAY);
    int top = static_cast<int>(SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
    EXPECT_EQ(top, 1000000 - client.bottom / 20);
    std::vector<UINT> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), static_cast<UINT>(top));
    EXPECT_EQ(drawn.back(), 999999u);
    EXPECT_LE(drawn.size(), static_cast<size_t>(rows));

    // Selected items come to the owner as selected, by index.
    SendMessageA(lb, LB_SETSEL, TRUE, 999999);
    drawn = Drawn();
    bool sawSelected = false;
    Pump();
    InvalidateRect(lb, nullptr, TRUE);
    Pump();
    for (const DRAWITEMSTRUCT& d : m_draws)
        if (d.itemID == 999999u)
            sawSelected = (d.itemState & ODS_SELECTED) != 0;
        else
            EXPECT_EQ(d.itemState & ODS_SELECTED, 0u) << d.itemID;
    EXPECT_TRUE(sawSelected);
}

TEST_F(ListBoxNoDataTest, SelectionsAreKeptByIndexAndCutByAShorterCount)
{
    HWND lb = List(kNoData | LBS_EXTENDEDSEL);
    SendMessageA(lb, LB_SETCOUNT, 1000000, 0);
    EXPECT_EQ(SendMessageA(lb, LB_SETSEL, TRUE, 500000), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_SELITEMRANGEEX, 10, 14), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_SETSEL, TRUE, 12), LB_OKAY); // already selected: stays one range
    EXPECT_EQ(Selected(lb), (std::vector<int>{10, 11, 12, 13, 14, 500000}));
    EXPECT_EQ(SendMessageA(lb, LB_GETSEL, 500000, 0), 1);
    EXPECT_EQ(SendMessageA(lb, LB_GETSEL, 500001, 0), 0);
    EXPECT_EQ(SendMessageA(lb, LB_SELITEMRANGEEX, 12, 11), LB_OKAY); // backwards: clears 11..12
    EXPECT_EQ(Selected(lb), (std::vector<int>{10, 13, 14, 500000}));

    // Everything, then one hole.
    SendMessageA(lb, LB_SETSEL, TRUE, -1);
    EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 1000000);
    SendMessageA(lb, LB_SETSEL, FALSE, 1);
    EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 999999);
    EXPECT_EQ(Selected(lb).size(), 64u); // bounded by the room given
    EXPECT_EQ(Selected(lb)[1], 2);

    // A shorter count drops what lay past it; a longer one brings nothing back.
    SendMessageA(lb, LB_SETCARETINDEX, 700000, TRUE);
    SendMessageA(lb, LB_SETCOUNT, 4, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(lb, LB_GETCARETINDEX, 0, 0), -1);
    SendMessageA(lb, LB_SETCOUNT, 10, 0);
    EXPECT_EQ(Selected(lb), (std::vector<int>{0, 2, 3}));
}

TEST_F(ListBoxNoDataTest, ClicksAndKeysSelectItemsOfAListWithoutData)
{
    m_measure = [](MEASUREITEMSTRUCT& mis) { mis.itemHeight = 16; };
    HWND lb = List(kNoData | LBS_EXTENDEDSEL | LBS_NOTIFY, 96);
    SendMessageA(lb, LB_SETCOUNT, 1000, 0);
    Pump();
    auto click = [&](int item)
    {
        RECT rc{};
        SendMessageA(lb, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rc));
        POINT pt{rc.left + 5, (rc.top + rc.bottom) / 2};
        ClientToScreen(lb, &pt);
        m_clock.Advance(1000);
        Click(pt.x, pt.y);
        Pump();
    };
    click(1);
    m_display->InjectKey(VK_SHIFT, true);
    click(3);
    m_display->InjectKey(VK_SHIFT, false);
    EXPECT_EQ(Selected(lb), (std::vector<int>{1, 2, 3}));
    m_display->InjectKey(VK_CONTROL, true);
    click(2);
    m_display->InjectKey(VK_CONTROL, false);
    EXPECT_EQ(Selected(lb), (std::vector<int>{1, 3}));
    Tap(VK_END);
    EXPECT_EQ(Selected(lb), (std::vector<int>{999}));
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 1000 - 96 / 16);
    EXPECT_EQ(Commands(lb),
              (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(ListBoxNoDataTest, AMillionItemsAllSelectedCostNoMemoryPerItem)
{
    HWND lb = List(kNoData | LBS_MULTIPLESEL);
    Pump();
    const size_t before = mallinfo2().uordblks;
    ASSERT_EQ(SendMessageA(lb, LB_SETCOUNT, 1000000, 0), LB_OKAY);
    SendMessageA(lb, LB_SETSEL, TRUE, -1);
    SendMessageA(lb, LB_SETSEL, FALSE, 123456);
    SendMessageA(lb, LB_INITSTORAGE, 1000000, 64);
    Pump();
    const size_t after = mallinfo2().uordblks;
    EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 999999);
    // A byte per item would be a megabyte; painting and bookkeeping take far less than this.
    EXPECT_LT(after > before ? after - before : 0, 64u * 1024u);
}

} // namespace
