// The "SysListView32" control: items and sub-items, columns through the header, texts on request,
// selection by mouse and keys with its notifications, hit tests and scrolling.
#include "ListViewTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace listviewtest;

namespace
{

// The class adds nothing to ListViewFixture. GoogleTest builds a new fixture object for each
// TEST_F, but inside one test the recorded notes and asked rows pile up, so the tests call Take or
// asked.clear() before the step they want to measure.
class ListViewTest : public ListViewFixture
{
};

TEST_F(ListViewTest, ItemsAndSubItemsKeepTheirTextsAndReadsAreBounded)
{
    MakeList(LVS_REPORT);
    AddColumn("Name", 100);
    AddColumn("Size", 60, LVCFMT_RIGHT);
    // Add returns the index at which the item landed. The third call names position 1, so "gamma"
    // moves from 1 to 2, and the reads below depend on that order.
    EXPECT_EQ(Add("alpha", 11), 0);
    EXPECT_EQ(Add("gamma", 33), 1);
    EXPECT_EQ(Add("beta", 22, 1), 1); // inserted before gamma
    // Only row 0 gets a stored text for column 1. The read of row 1 in that column must therefore
    // come from the parent's answer, which is written as row, dot, column.
    SetSub(0, 1, "10 KB");
    EXPECT_EQ(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(0), "alpha");
    EXPECT_EQ(Text(1), "beta");
    EXPECT_EQ(Text(2), "gamma");
    EXPECT_EQ(Text(0, 1), "10 KB");
    EXPECT_EQ(Text(1, 1), "1.1"); // a sub-item never set is asked of the parent
    EXPECT_EQ(Text(7), "");       // no such item

    // A short buffer gets what fits and its terminator, nothing past it.
    char buffer[6];
    // The filling makes an overrun visible. With cchTextMax 3, "gamma" yields 'g', 'a' and the
    // terminator in buffer[2], so buffer[3] must still hold 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 2;
    item.pszText = buffer;
    item.cchTextMax = 3;
    ASSERT_TRUE(SendMessageA(m_list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(buffer, "ga");
    EXPECT_EQ(buffer[3], 'x');
    EXPECT_EQ(item.lParam, 33);
    // A null buffer of length zero must not fail the call even though LVIF_TEXT is still in the
    // mask. A missing record does fail it, and for an insertion the failure is -1 because 0 is a
    // valid index.
    item.cchTextMax = 0;
    item.pszText = nullptr;
    EXPECT_TRUE(SendMessageA(m_list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(SendMessageA(m_list, LVM_GETITEMA, 0, 0));
    EXPECT_EQ(SendMessageA(m_list, LVM_INSERTITEMA, 0, 0), -1);

    // The search starts after the index in wParam, so -1 lets it include item 0. The value 22
    // belongs to "beta", which stands at index 1.
    LVFINDINFOA find{};
    find.flags = LVFI_PARAM;
    find.lParam = 22;
    EXPECT_EQ(SendMessageA(m_list, LVM_FINDITEMA, WPARAM(-1), reinterpret_cast<LPARAM>(&find)), 1);
    find.flags = LVFI_STRING;
    // The upper-case string still has to find "gamma" at 2, so the comparison ignores case.
    find.psz = "GAMMA";
    EXPECT_EQ(SendMessageA(m_list, LVM_FINDITEMA, WPARAM(-1), reinterpret_cast<LPARAM>(&find)), 2);
    // LVFI_PARTIAL is given without LVFI_STRING and must still match by prefix. "al" fits only
    // "alpha" at 0, so a search that starts after 0 can reach it only by wrapping round.
    find.flags = LVFI_PARTIAL;
    find.psz = "al";
    EXPECT_EQ(SendMessageA(m_list, LVM_FINDITEMA, 0, reinterpret_cast<LPARAM>(&find)), -1); // starts after 0
    find.flags = LVFI_PARTIAL | LVFI_WRAP;
    EXPECT_EQ(SendMessageA(m_list, LVM_FINDITEMA, 0, reinterpret_cast<LPARAM>(&find)), 0);
}

TEST_F(ListViewTest, InsertAndDeleteNotifyInOrder)
{
    MakeList(LVS_REPORT);
    AddColumn("Name", 100);
    Add("a", 1);
    Add("b", 2);
    Add("c", 3);
    // Take returns the notes gathered so far and leaves the record empty. That is why each
    // comparison can be exact and sees only what was sent since the one before.
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_INSERTITEM, 0}, {LVN_INSERTITEM, 1}, {LVN_INSERTITEM, 2}}));
    // The note carries the index the item had when it was deleted. Afterwards "c" slides from 2 to
    // 1, and with two items left the index 5 is refused.
    EXPECT_TRUE(SendMessageA(m_list, LVM_DELETEITEM, 1, 0));
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_DELETEITEM, 1}}));
    EXPECT_EQ(Text(1), "c");
    EXPECT_FALSE(SendMessageA(m_list, LVM_DELETEITEM, 5, 0));

    // Deleting all: one LVN_DELETEALLITEMS, then an LVN_DELETEITEM per item unless the parent
    // answered TRUE.
    EXPECT_TRUE(SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0));
    // The leading note concerns no single item and so has index -1. The two items left, "a" and
    // "c", follow with the indexes 0 and 1.
    EXPECT_EQ(Take(),
              (std::vector<Note>{{LVN_DELETEALLITEMS, -1}, {LVN_DELETEITEM, 0}, {LVN_DELETEITEM, 1}}));
    Add("x");
    Add("y");
    // The insertion notes of "x" and "y" are thrown away here, otherwise they would stand in front
    // of the deletion note compared below.
    Take();
    // Answering TRUE silences only the notes for the single items. The items are removed all the
    // same, as the count of 0 shows.
    answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_DELETEALLITEMS ? TRUE : 0; };
    EXPECT_TRUE(SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_DELETEALLITEMS, -1}}));
    EXPECT_EQ(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, StateChangesNotifyAndMayBeRefused)
{
    MakeList(LVS_REPORT | LVS_SINGLESEL);
    AddColumn("Name", 100);
    for (const char* t : {"a", "b", "c"})
        Add(t);
    Take();
    // Both bits are set in one call and must change in one step. In the notes compared below, the
    // two values after the index are the old and the new state, so 0 followed by sf means from
    // nothing to selected and focused.
    SetState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const UINT sf = LVIS_SELECTED | LVIS_FOCUSED;
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_ITEMCHANGING, 0, 0, sf}, {LVN_ITEMCHANGED, 0, 0, sf}}));
    // A single selection moves: the old item loses focus, then its selection, then the new one
    // gains both.
    SetState(2, sf, sf);
    // Each step is a pair of LVN_ITEMCHANGING and LVN_ITEMCHANGED, and the new state of one step
    // is the old state of the next: item 0 goes from sf to LVIS_SELECTED to 0. Joining its two
    // steps into one would send two notes fewer and fail here.
    EXPECT_EQ(Take(), (std::vector<Note>{{LVN_ITEMCHANGING, 0, sf, LVIS_SELECTED},
                                         {LVN_ITEMCHANGED, 0, sf, LVIS_SELECTED},
                                         {LVN_ITEMCHANGING, 0, LVIS_SELECTED, 0},
                                         {LVN_ITEMCHANGED, 0, LVIS_SELECTED, 0},
                                         {LVN_ITEMCHANGING, 2, 0, sf},
                                         {LVN_ITEMCHANGED, 2, 0, sf}}));
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 2);
    // A refusal leaves the item as it was and sends no LVN_ITEMCHANGED.
    answer = [](NMHDR* nm) -> LRESULT
    { return nm->code == LVN_ITEMCHANGING && reinterpret_cast<NMLISTVIEW*>(nm)->iItem == 1; };
    // The handler refuses item 1 only, so the list is still free to clear item 2 first. The move
    // is thus left half done, with nothing selected.
    SetState(1, sf, sf);
    EXPECT_EQ(State(1), 0u);
    EXPECT_EQ(Selected(), std::vector<int>{}); // item 2 gave up its selection before 1 refused
    EXPECT_EQ(SendMessageA(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    const std::vector<Note> after = Take();
    // The comparison covers code, index, old and new state together. That the refused
    // LVN_ITEMCHANGING is also the last note shows that nothing is sent after a refusal.
    EXPECT_EQ(std::count(after.begin(), after.end(), Note{LVN_ITEMCHANGED, 1, 0, sf}), 0);
    EXPECT_EQ(after.back(), (Note{LVN_ITEMCHANGING, 1, 0, sf}));
}

TEST_F(ListViewTest, ColumnsLiveInTheHeaderAndClicksBecomeColumnClicks)
{
    MakeList(LVS_REPORT);
    HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(IsWindowVisible(header));
    AddColumn("Name", 100);
    AddColumn("Size", 60, LVCFMT_RIGHT);
    AddColumn("Type", 80);
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETCOLUMNWIDTH, 1, 0), 60);
    char text[8]{};
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = text;
    // The length given is smaller than the real buffer of 8, so "Size" must be cut to "Si" and a
    // terminator.
    c.cchTextMax = 3;
    ASSERT_TRUE(SendMessageA(m_list, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&c)));
    EXPECT_STREQ(text, "Si");
    EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    EXPECT_EQ(c.iSubItem, 1);
    EXPECT_FALSE(SendMessageA(m_list, LVM_GETCOLUMNA, 9, reinterpret_cast<LPARAM>(&c)));

    // Widths set through the list reach the header; auto size measures the texts.
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETCOLUMNWIDTH, 2, 44));
    // The width is read from the header window itself and not back through the list, so a value
    // kept only in the list would not pass.
    HDITEMA hd{};
    hd.mask = HDI_WIDTH;
    SendMessageA(header, HDM_GETITEMA, 2, reinterpret_cast<LPARAM>(&hd));
    EXPECT_EQ(hd.cxy, 44);
    Add("a very long name indeed for this column");
    Add("b");
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE));
    const int wide = int(SendMessageA(m_list, LVM_GETCOLUMNWIDTH, 0, 0));
    // The string measured is only the beginning of the item's text, so the fitted column must be
    // wider than it in whatever font is used.
    EXPECT_GT(wide, int(SendMessageA(m_list, LVM_GETSTRINGWIDTHA, 0,
                                     reinterpret_cast<LPARAM>("a very long name indeed"))));
    // Fitting the last column to its title also fills the rest of the control.
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETCOLUMNWIDTH, 0, 100));
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE_USEHEADER));
    RECT client{};
    GetClientRect(m_list, &client);
    // Column 0 was put back to 100 and column 1 is 60 wide, so the last column must take the
    // remaining client.right - 160 pixels.
    EXPECT_EQ(100 + 60 + SendMessageA(m_list, LVM_GETCOLUMNWIDTH, 2, 0), client.right);
    // Fitting a middle column to its title takes the title's width.
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER));
    // The title's text width is the lower bound. The check against 60 that follows shows that the
    // column really shrank to its title and did not keep its old width.
    EXPECT_GE(SendMessageA(m_list, LVM_GETCOLUMNWIDTH, 1, 0),
              SendMessageA(m_list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("Size")));
    EXPECT_LT(SendMessageA(m_list, LVM_GETCOLUMNWIDTH, 1, 0), 60);
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETCOLUMNWIDTH, 1, 60));

    // The order of the columns is the header's.
    int order[3] = {2, 0, 1};
    // A place in the array is a place on the screen, and the value there is a column index. {2, 0,
    // 1} therefore shows "Type", "Name" and "Size" from left to right.
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    int back[3]{};
    EXPECT_TRUE(SendMessageA(m_list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(back)));
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{2, 0, 1}));
    // LVM_GETSUBITEMRECT reads its question from the record it fills: top holds the column and
    // left the part wanted. A successful answer overwrites both, so they are set again before each
    // call.
    RECT sub{};
    sub.top = 0;
    sub.left = LVIR_BOUNDS;
    SendMessageA(m_list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&sub));
    sub.top = 2;
    sub.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(m_list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&sub)));
    EXPECT_EQ(sub.left, 0); // the third column is shown first
    Take();

    // A click on the header's second title (the "Name" column after reordering).
    RECT title{};
    // HDM_GETITEMRECT takes the column index and not the place on the screen. Index 0 is still
    // "Name", although it is now drawn second.
    SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&title));
    ClientClick(header, (title.left + title.right) / 2, 5);
    // The header's own notifications reach the list's parent too.
    const bool forwarded = std::any_of(m_notices.begin(), m_notices.end(),
                                       [&](const notifytest::Notice& n)
                                       { return n.from == header && n.code == HDN_ITEMCLICKA; });
    EXPECT_TRUE(forwarded);
    const std::vector<Note> clicks = Take();
    ASSERT_FALSE(clicks.empty());
    // The column click also carries the column index 0, not the screen place 1, so a parent that
    // sorts by this number is not misled by reordering.
    EXPECT_EQ(clicks.back(), (Note{LVN_COLUMNCLICK, 0}));

    EXPECT_TRUE(SendMessageA(m_list, LVM_DELETECOLUMN, 1, 0));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_FALSE(SendMessageA(m_list, LVM_DELETECOLUMN, 5, 0));
}

TEST_F(ListViewTest, TextsOnRequestAreAskedOnlyForShownRows)
{
    MakeList(LVS_REPORT, 10, 10, 300, 200);
    AddColumn("Name", 120);
    AddColumn("Data", 120);
    for (int i = 0; i < 10000; ++i)
    {
        Add(nullptr, i);
        // Rows 0, 1000, 2000 and so on have column 1 set to a callback explicitly, while the
        // others never set it. The reads of (1000, 1) and (5, 1) further down compare the two
        // ways.
        if (i % 1000 == 0)
            SetSub(i, 1, nullptr);
    }
    ASSERT_EQ(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0), 10000);
    // Rows asked for while the list was being filled must not count. From here on asked holds what
    // the next paint needs, its first element being the lowest row and its last the highest.
    asked.clear();
    // UpdateWindow paints at once instead of waiting for the message loop, so the requests have
    // been made by the time asked is examined.
    UpdateWindow(m_list);
    const int page = int(SendMessageA(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 3);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(*asked.begin(), 0);
    EXPECT_LE(*asked.rbegin(), page); // a partly shown last row at most
    // Reading a text directly goes to the parent for any row, shown or not. asked is cleared again
    // after these reads, so that none of them can count as part of the next paint.
    EXPECT_EQ(Text(5), "Row 5");
    EXPECT_EQ(Text(1000, 1), "1000.1");
    EXPECT_EQ(Text(5, 1), "5.1"); // a sub-item never set is asked for, as one set to a callback

    // Scrolling: the bar, LVM_SCROLL and LVM_ENSUREVISIBLE move the top; only the new rows are asked.
    asked.clear();
    SendMessageA(m_list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), page);
    UpdateWindow(m_list);
    ASSERT_FALSE(asked.empty());
    // The lower bound would catch a repaint that asks for rows of the page just left. The upper
    // bound 2 * page leaves room for one partly shown row below the last full one, 2 * page - 1.
    EXPECT_GE(*asked.begin(), page);
    EXPECT_LE(*asked.rbegin(), 2 * page);
    asked.clear();
    EXPECT_TRUE(SendMessageA(m_list, LVM_ENSUREVISIBLE, 9000, FALSE));
    // Row 9000 becomes the last full row and not the first, because the list scrolls no further
    // than it must. With 10 rows to a page the top would be 8991.
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), 9000 - page + 1);
    UpdateWindow(m_list);
    EXPECT_GE(*asked.begin(), 9000 - page + 1);
    EXPECT_LE(*asked.rbegin(), 9001);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(m_list, SB_VERT, &si));
    // The vertical bar counts rows, not pixels: its maximum is the last index and its position is
    // the top index.
    EXPECT_EQ(si.nMax, 9999);
    EXPECT_EQ(si.nPage, UINT(page));
    EXPECT_EQ(si.nPos, 9000 - page + 1);
    const int rowHeight = int(ItemRect(0).bottom - ItemRect(0).top);
    // LVM_SCROLL takes pixels, so three rows have to be multiplied by the row height. The top goes
    // up from 9000 - page + 1 to 9000 - page - 2.
    SendMessageA(m_list, LVM_SCROLL, 0, -3 * rowHeight);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), 9000 - page - 2);
    SendMessageA(m_list, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), 10000 - page);
    SendMessageA(m_list, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), 0);
}

// Hit tests in report mode: each part of a row, the columns, and the space around.
TEST_F(ListViewTest, HitTestsInReportMode)
{
    MakeList(LVS_REPORT, 10, 10, 300, 200);
    // The image list gives each row an icon 16 pixels wide. The rectangles and the icon case below
    // rest on that width.
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    ImageList_SetImageCount(small, 1);
    SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
    AddColumn("Name", 100);
    AddColumn("Size", 60);
    for (const char* t : {"a", "b", "c"})
        Add(t);
    const RECT row1 = ItemRect(1);
    const RECT icon1 = ItemRect(1, LVIR_ICON);
    const RECT label1 = ItemRect(1, LVIR_LABEL);
    // The row is as wide as its columns, 100 + 60, and not as the control. The label starts where
    // the icon ends and stops at the end of the first column.
    EXPECT_EQ(row1.right - row1.left, 160);
    EXPECT_EQ(icon1.right - icon1.left, 16);
    EXPECT_EQ(label1.left, icon1.right);
    EXPECT_EQ(label1.right, 100);
    const int y = (row1.top + row1.bottom) / 2;
    // sub chooses LVM_SUBITEMHITTEST instead of LVM_HITTEST. item, flags and subItem are the
    // fields expected in the record, while the message's return value is worked out from flags in
    // the loop.
    struct Case
    {
        int x, y;
        bool sub;
        int item;
        UINT flags;
        int subItem;
    } cases[] = {
        {icon1.left + 2, y, false, 1, LVHT_ONITEMICON, 0},
        {label1.left + 5, y, false, 1, LVHT_ONITEMLABEL, 0},
        {130, y, false, -1, LVHT_NOWHERE, 0},  // a sub-item is no part of the item without full-row select
        {130, y, true, 1, LVHT_NOWHERE, 1},    // but names the row and column for a sub-item hit test
        {250, y, true, 1, LVHT_NOWHERE, 0},    // right of the columns
        {50, 190, false, -1, LVHT_NOWHERE, 0}, // below the rows
        {50, -5, false, -1, LVHT_ABOVE, 0},
        {350, y, false, -1, LVHT_TORIGHT, 0},
    };
    for (const Case& c : cases)
    {
        LVHITTESTINFO hit{};
        hit.pt = POINT{c.x, c.y};
        const LRESULT r =
            SendMessageA(m_list, c.sub ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        EXPECT_EQ(hit.iItem, c.item) << c.x << "," << c.y;
        EXPECT_EQ(hit.flags, c.flags) << c.x << "," << c.y;
        EXPECT_EQ(hit.iSubItem, c.subItem) << c.x << "," << c.y;
        // The return value can differ from the record. At (130, y) the sub-item test names row 1
        // in hit.iItem, but its flags are LVHT_NOWHERE, so the message answers -1.
        EXPECT_EQ(r, (c.flags & LVHT_ONITEM) ? c.item : -1) << c.x << "," << c.y;
    }
    // With full-row selection the whole row is the item.
    SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVHITTESTINFO hit{};
    hit.pt = POINT{130, y};
    // The same point that answered -1 before now answers 1, since with this style the second
    // column belongs to the item. A hit test without a record still answers -1.
    EXPECT_EQ(SendMessageA(m_list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 1);
    EXPECT_EQ(SendMessageA(m_list, LVM_HITTEST, 0, 0), -1);
    // The image list is taken away from the control before it is destroyed. The control was made
    // without LVS_SHAREIMAGELISTS and would otherwise free the same handle when it is destroyed
    // itself.
    SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(small);
}

// Hit tests and item places in the list and icon views: a grid filled in columns or in rows.
TEST_F(ListViewTest, GridViewsPlaceAndHitItemsByCell)
{
    MakeList(LVS_LIST, 10, 10, 300, 100);
    for (int i = 0; i < 30; ++i)
        Add(("item " + std::to_string(i)).c_str());
    const RECT first = ItemRect(0);
    const int h = first.bottom - first.top;
    const int w = first.right - first.left;
    RECT client{};
    GetClientRect(m_list, &client);
    // The division drops a partly visible row, as the layout must do too. With rows 17 high and a
    // client height of 85, each column would hold 5 items.
    const int perColumn = client.bottom / h;
    // The list fills columns top to bottom.
    EXPECT_EQ(ItemRect(1).top, first.top + h);
    EXPECT_EQ(ItemRect(perColumn).left, first.left + w);
    EXPECT_EQ(ItemRect(perColumn).top, first.top);
    LVHITTESTINFO hit{};
    // The point lies 30 pixels into the second column and 2 pixels below the top of the second
    // row, which makes it item perColumn + 1.
    hit.pt = POINT{w + 30, h + 2};
    EXPECT_EQ(SendMessageA(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), perColumn + 1);
    // One step to the right in this layout is a whole column further, so from item 0 it leads to
    // perColumn, while one step down is simply the next item. Item 0 has nothing above it, hence
    // -1.
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, 0, LVNI_TORIGHT), perColumn);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, 0, LVNI_BELOW), 1);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, 0, LVNI_ABOVE), -1);

    // Icon view: rows left to right; arranged to the left it fills columns.
    SendMessageA(m_list, LVM_SETVIEW, LV_VIEW_ICON, 0);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETVIEW, 0, 0), LV_VIEW_ICON);
    SendMessageA(m_list, LVM_SETICONSPACING, 0, MAKELPARAM(70, 60));
    EXPECT_EQ(SendMessageA(m_list, LVM_GETITEMSPACING, 0, 0), MAKELONG(70, 60));
    EXPECT_EQ(ItemRect(1).left - ItemRect(0).left, 70);
    EXPECT_EQ(ItemRect(1).top, ItemRect(0).top);
    // Only whole cells count: 300 / 70 gives 4, so item 4 is the first of the second row and lies
    // 60 pixels lower.
    const int perRow = 300 / 70;
    EXPECT_EQ(ItemRect(perRow).top - ItemRect(0).top, 60);
    // x is 105, the middle of the second cell, which runs from 70 up to 140. The icon is expected
    // there, so the flags name the icon and not the label.
    hit.pt = POINT{70 + 35, 20};
    EXPECT_EQ(SendMessageA(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, UINT(LVHT_ONITEMICON));
    SetWindowPos(m_list, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    RECT view{};
    ASSERT_TRUE(SendMessageA(m_list, LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(&view)));
    EXPECT_EQ(view.right - view.left, perRow * 70);
    // The row count is rounded up. 30 items at 4 to a row give (30 + 3) / 4 = 8 rows, which is 480
    // pixels high and 4 * 70 = 280 wide.
    EXPECT_EQ(view.bottom - view.top, ((30 + perRow - 1) / perRow) * 60);
    EXPECT_TRUE(SendMessageA(m_list, LVM_ARRANGE, LVA_ALIGNLEFT, 0));
    EXPECT_EQ(ItemRect(1).left, ItemRect(0).left);
    EXPECT_EQ(ItemRect(1).top - ItemRect(0).top, 60);
}

TEST_F(ListViewTest, ClicksSelectWithShiftAndCtrl)
{
    MakeList(LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 300, 200);
    AddColumn("Name", 200);
    for (int i = 0; i < 8; ++i)
        Add(("item " + std::to_string(i)).c_str());
    Take();
    // ClickRow takes Ctrl as its second argument and Shift as its third. This plain click also
    // sets the mark at 2, from which the Shift click below extends to 5.
    ClickRow(2);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(GetFocus(), m_list);
    const std::vector<Note> first = Take();
    const UINT sf = LVIS_SELECTED | LVIS_FOCUSED;
    // The selection changes before NM_CLICK is sent, so a parent that handles the click already
    // finds the new state in the list.
    EXPECT_EQ(first,
              (std::vector<Note>{{LVN_ITEMCHANGING, 2, 0, sf}, {LVN_ITEMCHANGED, 2, 0, sf}, {NM_CLICK, 2}}));
    ClickRow(5, false, true);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5}));
    ClickRow(7, true);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 7}));
    ClickRow(3, true); // Ctrl toggles
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4, 5, 7}));
    // The Ctrl click took 3 out of the selection and still made it the mark. That is why the next
    // Shift click on 1 selects 1 to 3.
    EXPECT_EQ(SendMessageA(m_list, LVM_GETSELECTIONMARK, 0, 0), 3);
    ClickRow(1, false, true); // Shift from the mark, others dropped
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    ClickRow(6, true, true); // Ctrl+Shift adds the range
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(SendMessageA(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 6);
    // A plain click on empty space clears the selection.
    ClientClick(m_list, 250, 190);
    // The point (250, 190) lies to the right of the only column, which is 200 wide, so the click
    // belongs to no item.
    EXPECT_EQ(Selected(), std::vector<int>{});
    Take();
    // Right button selects and sends NM_RCLICK; a double click activates.
    const RECT rc = ItemRect(4, LVIR_LABEL);
    ClientClick(m_list, rc.left + 5, rc.top + 3);
    Take();
    POINT pt{rc.left + 5, rc.top + 3};
    ClientToScreen(m_list, &pt);
    // This is the second press at the same point with the clock not advanced since the ClientClick
    // above, so the two make a double click. Click wants screen coordinates, hence the conversion
    // before it.
    Click(pt.x, pt.y);
    Pump();
    std::vector<Note> dbl = Take();
    EXPECT_NE(std::find(dbl.begin(), dbl.end(), Note{NM_DBLCLK, 4}), dbl.end());
    EXPECT_NE(std::find(dbl.begin(), dbl.end(), Note{LVN_ITEMACTIVATE, 4}), dbl.end());
    // Without this pause the right click would follow the double click at the same time and place.
    // The last argument of the Click below picks the right button.
    m_clock.Advance(1000);
    Click(pt.x, pt.y, 2);
    Pump();
    dbl = Take();
    EXPECT_NE(std::find(dbl.begin(), dbl.end(), Note{NM_RCLICK, 4}), dbl.end());
}

TEST_F(ListViewTest, KeysMoveTheFocusAndExtendTheSelection)
{
    MakeList(LVS_REPORT, 10, 10, 300, 200);
    AddColumn("Name", 200);
    for (const char* t : {"apple", "banana", "cherry", "blueberry", "date", "elder", "fig", "grape"})
        Add(t);
    SetFocus(m_list);
    Pump();
    Take();
    Tap(VK_DOWN); // no focus yet: the first item
    EXPECT_EQ(Selected(), std::vector<int>{0});
    const std::vector<Note> notes = Take();
    ASSERT_FALSE(notes.empty());
    // For LVN_KEYDOWN the note holds the key code in the place of an index. It must be the first
    // note, ahead of the state changes the key causes.
    EXPECT_EQ(notes.front(), (Note{LVN_KEYDOWN, VK_DOWN}));
    Tap(VK_DOWN);
    Tap(VK_DOWN, false, true);
    Tap(VK_DOWN, false, true);
    // The plain step down moved both focus and mark to 1. The two Shift steps then carry the focus
    // to 3 and select all from the mark on.
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    Tap(VK_DOWN, true); // Ctrl moves the focus alone
    Tap(VK_DOWN, true);
    // The focus was at 3 and two Ctrl steps take it to 5, while the selected items stay put.
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 5);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    Tap(VK_SPACE, true); // and Ctrl+Space adds it
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 5}));
    Tap(VK_END);
    EXPECT_EQ(Selected(), std::vector<int>{7});
    Tap(VK_HOME, false, true);
    // The plain End dropped the earlier items and set the mark at 7, so Shift+Home covers the
    // whole list from 7 back to 0.
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    Tap(VK_HOME);
    // Type-ahead: "b" finds banana, "b" again blueberry, "bl" stays on blueberry.
    SendMessageA(m_list, WM_CHAR, 'b', 0);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    SendMessageA(m_list, WM_CHAR, 'b', 0);
    EXPECT_EQ(Selected(), std::vector<int>{3});
    // The pause ends the word being typed. Without it the 'f' would be added to the earlier
    // letters and not begin a new search that finds "fig" at 6.
    m_clock.Advance(2000);
    Pump();
    SendMessageA(m_list, WM_CHAR, 'f', 0);
    EXPECT_EQ(Selected(), std::vector<int>{6});
    Take();
    Tap(VK_RETURN);
    const std::vector<Note> ret = Take();
    // NM_RETURN names no item, so its note carries -1 even though "fig" has the focus.
    EXPECT_NE(std::find(ret.begin(), ret.end(), Note{NM_RETURN, -1}), ret.end());
}

TEST_F(ListViewTest, PageKeysAndScrollingFollowTheFocus)
{
    MakeList(LVS_REPORT, 10, 10, 300, 200);
    AddColumn("Name", 200);
    for (int i = 0; i < 100; ++i)
        Add(nullptr, i);
    SetFocus(m_list);
    Tap(VK_HOME);
    const int page = int(SendMessageA(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
    Tap(VK_NEXT); // first to the bottom of the page
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), page - 1);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), 0);
    Tap(VK_NEXT); // then a page further, scrolled into view
    // The focus goes from page - 1 to 2 * page - 1 and becomes the bottom row, which puts the top
    // at page. With 10 rows to a page that is 9, then 19, with the top at 10.
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 2 * page - 1);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), page);
    Tap(VK_END);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETTOPINDEX, 0, 0), 100 - page);
    Tap(VK_PRIOR);
    // Page up from the bottom row stops at the first row shown, 100 - page, just as the first page
    // down stopped at the last one shown.
    EXPECT_EQ(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 100 - page);
}

// The parent destroys the list inside a notification: nothing may touch it afterwards.
TEST_F(ListViewTest, ListDestroyedInANotificationIsLeftAlone)
{
    struct Case
    {
        UINT code;
        std::function<void(ListViewFixture&)> act;
    };
    const UINT sf = LVIS_SELECTED | LVIS_FOCUSED;
    // Each pass destroys the list at the first notification with the chosen code. The steps in the
    // loop bring up all these codes in turn, so every code finds a step that sets it off.
    for (UINT code :
         {UINT(LVN_ITEMCHANGING), UINT(LVN_ITEMCHANGED), UINT(NM_CLICK), UINT(LVN_GETDISPINFOA),
          UINT(LVN_DELETEITEM), UINT(LVN_KEYDOWN), UINT(LVN_BEGINLABELEDITA), UINT(LVN_ENDLABELEDITA)})
    {
        MakeList(LVS_REPORT | LVS_EDITLABELS);
        AddColumn("Name", 100);
        Add("a");
        Add(nullptr);
        HWND list = m_list;
        // The handle and the code are captured by value, so the handler goes on meaning this
        // pass's list. The IsWindow test keeps it from destroying a list that is already gone.
        answer = [list, code](NMHDR* nm) -> LRESULT
        {
            if (nm->code == code && IsWindow(list))
                DestroyWindow(list);
            return 0;
        };
        // The rectangle is read before the steps that may destroy the list. Item 1 was added
        // without a text, so drawing it makes the list send LVN_GETDISPINFOA.
        const RECT rc = ItemRect(1, LVIR_LABEL);
        SetState(1, sf, sf);
        // Any step may have been the one that ended the list, so each later one first asks whether
        // the window still exists.
        if (IsWindow(list))
            ClientClick(list, rc.left + 3, rc.top + 3);
        if (IsWindow(list))
            UpdateWindow(list);
        if (IsWindow(list))
            SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
        if (IsWindow(list))
        {
            // Starting the edit raises LVN_BEGINLABELEDITA, and Return sent to the edit control
            // raises LVN_ENDLABELEDITA. The list is tested again in between because the first of
            // the two may already have destroyed it.
            SendMessageA(list, LVM_EDITLABELA, 0, 0);
            HWND edit =
                reinterpret_cast<HWND>(IsWindow(list) ? SendMessageA(list, LVM_GETEDITCONTROL, 0, 0) : 0);
            if (edit)
                SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
        }
        if (IsWindow(list))
            SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
        // This also proves that the notification was really sent. Had no step raised the code, the
        // list would still be there.
        EXPECT_FALSE(IsWindow(list)) << code;
        // The handler is dropped before the next pass, so that the new list is created and filled
        // without the old one's handler.
        answer = nullptr;
        Take();
    }
}

TEST_F(ListViewTest, OwnerDataListsAskForEverythingAndHintTheCache)
{
    MakeList(LVS_REPORT | LVS_OWNERDATA, 10, 10, 300, 200);
    AddColumn("Name", 120);
    // With LVS_OWNERDATA the list stores no items, so an insertion is refused with -1 and the
    // number of rows comes from LVM_SETITEMCOUNT alone.
    EXPECT_EQ(Add("refused"), -1);
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETITEMCOUNT, 50000, 0));
    EXPECT_EQ(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0), 50000);
    std::vector<std::pair<int, int>> hints;
    answer = [&](NMHDR* nm) -> LRESULT
    {
        if (nm->code == LVN_ODCACHEHINT)
        {
            auto* h = reinterpret_cast<NMLVCACHEHINT*>(nm);
            hints.emplace_back(h->iFrom, h->iTo);
        }
        return 0;
    };
    asked.clear();
    InvalidateRect(m_list, nullptr, TRUE);
    UpdateWindow(m_list);
    // A single paint must give a single hint, sent as one range, and not one for each row.
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].first, 0);
    EXPECT_LE(hints[0].second, int(SendMessageA(m_list, LVM_GETCOUNTPERPAGE, 0, 0)));
    // The end of the hinted range is the highest row then asked for, so a parent that prepares the
    // range beforehand has all it needs for the paint.
    EXPECT_EQ(*asked.rbegin(), hints[0].second);
    EXPECT_EQ(Text(40000), "Row 40000");
    // The control keeps the states of a virtual list.
    SetState(40000, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Selected(), std::vector<int>{40000});
    EXPECT_FALSE(SendMessageA(m_list, LVM_SETITEMCOUNT, WPARAM(-5), 0));
    EXPECT_TRUE(SendMessageA(m_list, LVM_SETITEMCOUNT, 10, 0));
    // Row 40000 no longer exists once the count falls to 10, and its selection must go with it
    // instead of staying behind as a selected index out of range.
    EXPECT_EQ(Selected(), std::vector<int>{});
}

TEST_F(ListViewTest, WideReportsScrollSidewaysWithTheirHeader)
{
    MakeList(LVS_REPORT, 10, 10, 200, 150);
    AddColumn("Name", 150);
    AddColumn("Size", 150);
    AddColumn("Type", 150);
    for (int i = 0; i < 3; ++i)
        Add("x");
    UpdateWindow(m_list);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(m_list, SB_HORZ, &si));
    // The horizontal bar counts pixels. Three columns of 150 make 450, and the maximum is the last
    // pixel, 449.
    EXPECT_EQ(si.nMax, 449);
    HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
    SendMessageA(m_list, LVM_SCROLL, 100, 0);
    EXPECT_EQ(ItemRect(0).left, -100);
    RECT hrc{};
    GetWindowRect(header, &hrc);
    // The header's rectangle is in screen coordinates, so the list's client origin is converted as
    // well and the two can be subtracted.
    POINT origin{0, 0};
    ClientToScreen(m_list, &origin);
    EXPECT_EQ(hrc.left - origin.x, -100); // the titles stay above their columns
    // A point now names the second column.
    LVHITTESTINFO hit{};
    hit.pt = POINT{60, ItemRect(1).top + 2};
    SendMessageA(m_list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // With the list scrolled by 100, x = 60 stands for 160 in the row, and that falls into the
    // second column, from 150 up to 300.
    EXPECT_EQ(hit.iItem, 1);
    EXPECT_EQ(hit.iSubItem, 1);
    // Scrolling stops at the right edge.
    SendMessageA(m_list, WM_HSCROLL, SB_BOTTOM, 0);
    RECT client{};
    GetClientRect(m_list, &client);
    // At the far end the row's right edge meets the client's edge and leaves no gap. With a client
    // 200 wide the offset would stop at 450 - 200 = 250.
    EXPECT_EQ(ItemRect(0).right, client.right);
}

TEST_F(ListViewTest, DraggingAnItemStartsADragOnceTheMouseMovesFarEnough)
{
    MakeList(LVS_REPORT, 10, 10, 300, 200);
    AddColumn("Name", 150);
    for (int i = 0; i < 4; ++i)
        Add("item", 10 + i);
    Take();
    const RECT rc = ItemRect(2, LVIR_LABEL);
    const int x = rc.left + 5;
    const int y = (rc.top + rc.bottom) / 2;
    ClientMove(m_list, x, y);
    ClientPress(m_list, x, y, true);
    ClientMove(m_list, x + 1, y + 1); // within the drag distance
    // notes is read directly here and not through Take, so the record stays whole for the checks
    // made after the release.
    EXPECT_EQ(
        std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.code == LVN_BEGINDRAG; }), 0);
    ClientMove(m_list, x + 20, y + 20);
    ClientPress(m_list, x + 20, y + 20, false);
    const std::vector<Note> seen = Take();
    ASSERT_FALSE(seen.empty());
    // The drag note must be the very last one, which shows that letting the button go afterwards
    // sends nothing more.
    EXPECT_EQ(seen.back(), (Note{LVN_BEGINDRAG, 2}));
    // No click follows a drag.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Note& n) { return n.code == NM_CLICK; }), 0);
    // The press may have captured the mouse. A capture that outlived the drag would keep mouse
    // input away from other windows.
    EXPECT_EQ(GetCapture(), nullptr);
}

// A press on one of several selected items keeps them all selected, so that a drag carries them
// together; let go without a drag, the click selects that item alone.
TEST_F(ListViewTest, APressOnOneOfSeveralSelectedItemsKeepsThemForADrag)
{
    MakeList(LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 300, 200);
    AddColumn("Name", 150);
    for (int i = 0; i < 5; ++i)
        Add("item", 10 + i);
    ClickRow(1);
    // The Ctrl click adds 3 to the selection made by the click on 1. This gives the two separate
    // items that the press below must not reduce to one.
    ClickRow(3, true);
    ASSERT_EQ(Selected(), (std::vector<int>{1, 3}));
    const RECT rc = ItemRect(3, LVIR_LABEL);
    const int x = rc.left + 5;
    const int y = (rc.top + rc.bottom) / 2;
    Take();
    m_clock.Advance(1000); // no double click of the Ctrl click
    ClientMove(m_list, x, y);
    ClientPress(m_list, x, y, true);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3})) << "the press keeps the selection";
    ClientMove(m_list, x + 1, y + 1);
    ClientMove(m_list, x + 20, y + 20);
    ClientPress(m_list, x + 20, y + 20, false);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3})) << "the drag took both";
    const std::vector<Note> seen = Take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), Note{LVN_BEGINDRAG, 3}), seen.end());

    // Pressed and let go in place: that item alone.
    m_clock.Advance(1000);
    ClientMove(m_list, x, y);
    ClientPress(m_list, x, y, true);
    // The press alone would leave 1 and 3 selected, as shown above. It is this release, with no
    // movement since the press, that narrows the selection to 3.
    ClientPress(m_list, x, y, false);
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

TEST_F(ListViewTest, SortedStylesPlaceNewItemsByText)
{
    for (DWORD style : {DWORD(LVS_SORTASCENDING), DWORD(LVS_SORTDESCENDING)})
    {
        MakeList(LVS_LIST | style);
        for (const char* t : {"pear", "Apple", "fig", "banana", "apple"})
            Add(t);
        std::vector<std::string> texts;
        for (int i = 0; i < 5; ++i)
            texts.push_back(Text(i));
        // "Apple" and "apple" count as equal because case is ignored. "Apple" was added first and
        // comes first in both directions, so an item goes behind the equal ones already there.
        const std::vector<std::string> up{"Apple", "apple", "banana", "fig", "pear"};
        if (style == LVS_SORTASCENDING)
            EXPECT_EQ(texts, up);
        else
            EXPECT_EQ(texts, (std::vector<std::string>{"pear", "fig", "banana", "Apple", "apple"}));
        DestroyWindow(m_list);
    }
}

TEST_F(ListViewTest, OwnerDrawnHeaderItemsReachTheListsParent)
{
    MakeList(LVS_REPORT, 10, 10, 300, 200);
    AddColumn("Name", 150);
    AddColumn("Size", 100);
    HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
    HDITEMA hd{};
    hd.mask = HDI_FORMAT;
    hd.fmt = HDF_OWNERDRAW;
    // The owner-draw flag is set on the header itself, since HDF_OWNERDRAW is a format of header
    // items.
    SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&hd));
    std::vector<UINT> drawn;
    m_drawItem = [&](DRAWITEMSTRUCT& dis)
    {
        EXPECT_EQ(dis.CtlType, UINT(ODT_HEADER));
        EXPECT_EQ(dis.hwndItem, header);
        drawn.push_back(dis.itemID);
    };
    // Setting the column's text keeps the owner-draw flag.
    LVCOLUMNA c{};
    // The mask names only the text, so the rest of the column's format must be left as it is.
    c.mask = LVCF_TEXT;
    c.pszText = const_cast<char*>("Bytes");
    SendMessageA(m_list, LVM_SETCOLUMNA, 1, reinterpret_cast<LPARAM>(&c));
    InvalidateRect(header, nullptr, TRUE);
    UpdateWindow(header);
    // The repaint covers both titles, but only column 1 is owner-drawn. Had the new text wiped out
    // the flag, drawn would be empty.
    EXPECT_EQ(drawn, std::vector<UINT>{1});
}

TEST_F(ListViewTest, ImageListsAreFreedWithTheListUnlessShared)
{
    for (DWORD share : {DWORD(0), DWORD(LVS_SHAREIMAGELISTS)})
    {
        MakeList(LVS_REPORT | share);
        HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
        HIMAGELIST other = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
        EXPECT_EQ(SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(other)), 0);
        // The list replaced is the caller's again.
        EXPECT_EQ(SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small)),
                  reinterpret_cast<LRESULT>(other));
        EXPECT_EQ(SendMessageA(m_list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(small));
        // 7 is not a kind of image list, so the call answers 0 and takes no ownership of the
        // handle.
        EXPECT_EQ(SendMessageA(m_list, LVM_SETIMAGELIST, 7, reinterpret_cast<LPARAM>(small)), 0);
        DestroyWindow(m_list);
        // ImageList_Destroy answers FALSE for a handle the control has already freed, so without
        // sharing the failure is the expected result. other was replaced before the control was
        // destroyed and remains the caller's in both passes.
        EXPECT_EQ(ImageList_Destroy(small), share ? TRUE : FALSE) << share;
        EXPECT_TRUE(ImageList_Destroy(other));
    }
}

TEST_F(ListViewTest, ImagesOnRequestAreAskedForShownItems)
{
    MakeList(LVS_REPORT, 10, 10, 300, 200);
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 2, 1);
    ImageList_SetImageCount(small, 2);
    SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
    AddColumn("Name", 150);
    for (int i = 0; i < 500; ++i)
        Add(nullptr, i);
    std::set<int> images;
    answer = [&](NMHDR* nm) -> LRESULT
    {
        if (nm->code == LVN_GETDISPINFOA)
        {
            auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
            // The parent gets this notification for texts as well, so only requests that ask for
            // an image are counted.
            if (di->item.mask & LVIF_IMAGE)
                images.insert(di->item.iItem);
        }
        return 0;
    };
    UpdateWindow(m_list);
    const int page = int(SendMessageA(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_FALSE(images.empty());
    EXPECT_LE(*images.rbegin(), page);
    // Read through LVM_GETITEM, the callback's answer comes back.
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 300;
    ASSERT_TRUE(SendMessageA(m_list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.iImage, 0);
    // Row 300 is far below the page shown, so it can be in the set only because LVM_GETITEM passed
    // the question on to the parent.
    EXPECT_EQ(images.count(300), 1u);
    // The handler keeps a reference to the local set images. With the list destroyed here, it can
    // send no more requests after that set is gone.
    DestroyWindow(m_list);
}

// Messages with a missing record, an index out of range or a length that does not fit answer
// plainly and write nothing outside what they were given.
TEST_F(ListViewTest, BadArgumentsAnswerPlainly)
{
    MakeList(LVS_REPORT);
    AddColumn("Name", 100);
    Add("alpha");
    // Each entry is sent with lParam 0. Messages that answer with an index must give -1, as 0
    // would name a real item or column, while the others answer FALSE or a length of 0.
    struct Case
    {
        UINT msg;
        WPARAM wParam;
        LRESULT expected;
    } nulls[] = {
        {LVM_GETITEMA, 0, FALSE},
        {LVM_SETITEMA, 0, FALSE},
        {LVM_INSERTITEMA, 0, -1},
        {LVM_GETITEMRECT, 0, FALSE},
        {LVM_GETSUBITEMRECT, 0, FALSE},
        {LVM_HITTEST, 0, -1},
        {LVM_SUBITEMHITTEST, 0, -1},
        {LVM_FINDITEMA, WPARAM(-1), -1},
        {LVM_GETCOLUMNA, 0, FALSE},
        {LVM_SETCOLUMNA, 0, FALSE},
        {LVM_INSERTCOLUMNA, 1, -1},
        {LVM_SETITEMSTATE, 0, FALSE},
        {LVM_GETITEMTEXTA, 0, 0},
        {LVM_SETITEMTEXTA, 0, FALSE},
        {LVM_SORTITEMS, 0, FALSE},
        {LVM_SORTITEMSEX, 0, FALSE},
        {LVM_GETCOLUMNORDERARRAY, 1, FALSE},
        {LVM_SETCOLUMNORDERARRAY, 1, FALSE},
        {LVM_GETITEMPOSITION, 0, FALSE},
        {LVM_GETVIEWRECT, 0, FALSE},
        {LVM_GETSTRINGWIDTHA, 0, 0},
    };
    for (const Case& c : nulls)
        EXPECT_EQ(SendMessageA(m_list, c.msg, c.wParam, 0), c.expected) << std::hex << c.msg;

    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = 5; // no such item
    char text[4] = {'x', 'x', 'x', 'x'};
    item.pszText = text;
    item.cchTextMax = 4;
    EXPECT_FALSE(SendMessageA(m_list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(text[0], 'x');
    item.iItem = 0;
    item.iSubItem = -1;
    EXPECT_FALSE(SendMessageA(m_list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    item.iSubItem = 1 << 20; // a sub-item far beyond any column is not made
    item.pszText = text;
    EXPECT_FALSE(SendMessageA(m_list, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item)));
    item.iSubItem = 0;
    // A negative length must be taken as no room at all. Read as an unsigned number it would be
    // huge and let the text overwrite the buffer.
    item.cchTextMax = -3;
    EXPECT_EQ(SendMessageA(m_list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(text[0], 'x');
    RECT rc{};
    rc.left = 9; // no such part
    EXPECT_FALSE(SendMessageA(m_list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc)));
    rc.top = 4; // no such column
    rc.left = LVIR_BOUNDS;
    EXPECT_FALSE(SendMessageA(m_list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&rc)));
    // Column order: a count that does not match, or a short buffer, is refused or filled only so far.
    int order[1] = {-7};
    EXPECT_FALSE(SendMessageA(m_list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    // The starting value -7 shows that the entry was really written, as the only column has index
    // 0.
    EXPECT_TRUE(SendMessageA(m_list, LVM_GETCOLUMNORDERARRAY, 1, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(SendMessageA(m_list, LVM_SETVIEW, 9, 0), -1);
    // The low 32 bits of this value are all zero, so a count cut to an int would look like a valid
    // 0. The refusal shows that the full width is checked.
    EXPECT_FALSE(SendMessageA(m_list, LVM_SETITEMCOUNT, WPARAM(1) << 40, 0));
    LVFINDINFOA find{};
    find.flags = LVFI_STRING; // without a string
    EXPECT_EQ(SendMessageA(m_list, LVM_FINDITEMA, WPARAM(-1), reinterpret_cast<LPARAM>(&find)), -1);
    // A comparison that answers at random leaves every item in the list.
    static unsigned seed = 1;
    for (int i = 0; i < 300; ++i)
        Add(("n" + std::to_string(i)).c_str(), i);
    // A lambda without captures converts to the plain function pointer the message needs. It can
    // still use seed because seed is static.
    auto randomCompare = [](LPARAM, LPARAM, LPARAM) -> int
    {
        seed = seed * 1103515245u + 12345u;
        // The shifted value is never negative, so the remainder is 0, 1 or 2 and the result -1, 0
        // or 1. Such answers break the strict weak ordering that std::sort demands, and the list
        // must come through them with its items intact.
        return int(seed >> 16) % 3 - 1;
    };
    EXPECT_TRUE(SendMessageA(m_list, LVM_SORTITEMS, 0,
                             reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>(randomCompare))));
    std::set<LPARAM> data;
    for (int i = 0; i < 301; ++i)
    {
        LVITEMA probe{};
        probe.mask = LVIF_PARAM;
        probe.iItem = i;
        // A read that failed would leave the probe's lParam at 0, which is in the set anyway, so a
        // missing item shows up as a smaller set.
        SendMessageA(m_list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&probe));
        data.insert(probe.lParam);
    }
    EXPECT_EQ(data.size(), 300u); // "alpha" carries 0 like "n0"
}

// The user sizes and moves columns in the header; the list follows, and its parent may refuse.
TEST_F(ListViewTest, ColumnsFollowTheHeaderWhenTheUserSizesAndMovesThem)
{
    MakeList(LVS_REPORT, 10, 10, 320, 200);
    SendMessageA(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
    AddColumn("Name", 100);
    AddColumn("Size", 60);
    AddColumn("Type", 80);
    Add("a");
    HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
    EXPECT_TRUE(GetWindowLongA(header, GWL_STYLE) & HDS_DRAGDROP);
    // The clock moves on before each press so that two drags in a row are not taken for a double
    // click. The stop halfway gives the header a movement before the final one.
    auto drag = [&](int x0, int x1)
    {
        ClientMove(header, x0, 8);
        m_clock.Advance(1000);
        ClientPress(header, x0, 8, true);
        ClientMove(header, (x0 + x1) / 2, 8);
        ClientMove(header, x1, 8);
        ClientPress(header, x1, 8, false);
    };
    // The divider after "Name" dragged 30 pixels to the right.
    drag(100, 130);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETCOLUMNWIDTH, 0, 0), 130);
    RECT sub{};
    sub.top = 1;
    sub.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(m_list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&sub)));
    EXPECT_EQ(sub.left, 130);
    // The parent refuses a width change passed on from the header (the record names the header).
    const auto listAnswer = m_answer;
    int refused = 0;
    // This replaces the fixture's whole handler, so the old one is saved first and put back right
    // after the drag. Adding the bool counts one for each refusal.
    m_answer = [&](NMHDR* nm) -> LRESULT
    {
        const bool refuse =
            nm->hwndFrom == header && (nm->code == HDN_ITEMCHANGINGA || nm->code == HDN_BEGINTRACKA);
        refused += refuse;
        return refuse;
    };
    drag(130, 160);
    m_answer = listAnswer;
    // The unchanged width proves something only if the parent was really asked, and the counter
    // confirms that it was.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(SendMessageA(m_list, LVM_GETCOLUMNWIDTH, 0, 0), 130);
    // "Type" dragged to the front: the list shows it first.
    drag(130 + 60 + 40, 10);
    int order[3]{};
    SendMessageA(m_list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
    // "Type" begins at 130 + 60 = 190, so the drag took hold of it 40 pixels inside, clear of the
    // divider, and dropped it at 10, in front of "Name".
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 0, 1}));
    sub.top = 2;
    sub.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(m_list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&sub)));
    EXPECT_EQ(sub.left, 0);
}

TEST_F(ListViewTest, StateImagesTakeTheirPlaceBeforeTheIcon)
{
    MakeList(LVS_REPORT, 10, 10, 300, 200);
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HIMAGELIST states = ImageList_Create(12, 12, ILC_COLOR32, 2, 1);
    ImageList_SetImageCount(small, 1);
    ImageList_SetImageCount(states, 2);
    SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
    SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(states));
    AddColumn("Name", 150);
    Add("a");
    // State images are numbered from 1, with 0 meaning none, so the index 2 picks the second of
    // the two images. The mask limits the change to these bits.
    SetState(0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    EXPECT_EQ(State(0, LVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(2)));
    const RECT icon = ItemRect(0, LVIR_ICON);
    const RECT row = ItemRect(0);
    // The row begins with a margin of 2 pixels and the state image 12 wide, so the icon starts at
    // 14.
    EXPECT_EQ(icon.left - row.left, 2 + 12);
    LVHITTESTINFO hit{};
    // 2 + 6 is the middle of the state image. A hit there still counts as the item, so the message
    // answers 0 while the flags tell it apart from the icon.
    hit.pt = POINT{row.left + 2 + 6, (row.top + row.bottom) / 2};
    EXPECT_EQ(SendMessageA(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, UINT(LVHT_ONITEMSTATEICON));
    hit.pt.x = icon.left + 3;
    SendMessageA(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, UINT(LVHT_ONITEMICON));
    RECT sel{};
    sel.left = LVIR_SELECTBOUNDS;
    SendMessageA(m_list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&sel));
    // The selectable part leaves out the margin of 2 pixels but takes in the state image, and it
    // ends with the column at 150.
    EXPECT_EQ(sel.left, row.left + 2);
    EXPECT_EQ(sel.right, 150);
}

} // namespace
