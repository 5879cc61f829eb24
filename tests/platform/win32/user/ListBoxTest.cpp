// The "ListBox" control on the headless display: sorted and unsorted insertion, bounded text and
// selection reads, single/multiple/extended selection by mouse and keyboard, type-ahead, owner-draw
// records to the parent, scrolling, keyboard hand-off to the parent and a list emptied or destroyed
// inside its own notification.
#include "InputTestSupport.h"
#include "ListTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace inputtest;
using namespace listtest;

namespace
{

// Drives a list box both by messages and by injected mouse and key input, then checks its state,
// its notifications and its pixels. The helpers create a list under the fixture's parent, fill it,
// read it back and turn an item index into a screen point to click. Double clicks and type-ahead
// depend on the fixture's clock, so tests move it on by hand between inputs that must not be
// joined. The callbacks a test sets on the fixture answer the list's questions to its parent, and
// have to be in place before the message that triggers them.
class ListBoxTest : public ListFixture
{
  protected:
    HWND List(DWORD style, int height = 100, int width = 120)
    {
        HWND lb = CreateWindowExA(0, "ListBox", nullptr, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height,
                                  m_parent, reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(lb, nullptr);
        return lb;
    }
    void Fill(HWND lb, const std::vector<const char*>& items)
    {
        for (const char* s : items)
            SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // Asks for the length first and sizes the buffer from it. A failed length request comes back
    // as "<err>", which keeps it apart from an item with empty text.
    std::string Text(HWND lb, int i)
    {
        LRESULT len = SendMessageA(lb, LB_GETTEXTLEN, i, 0);
        if (len < 0)
            return "<err>";
        std::string s(static_cast<size_t>(len) + 1, '\0');
        SendMessageA(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(len));
        return s;
    }
    std::vector<std::string> Texts(HWND lb)
    {
        std::vector<std::string> out;
        for (int i = 0; i < SendMessageA(lb, LB_GETCOUNT, 0, 0); ++i)
            out.push_back(Text(lb, i));
        return out;
    }
    std::vector<int> Selected(HWND lb)
    {
        // Room for 64 indexes, so a larger selection would be cut there. The filler -7 is no valid
        // index and would stand out if the list reported more entries than it wrote.
        std::vector<int> out(64, -7);
        LRESULT n = SendMessageA(lb, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
        // A list that refuses the request, answering LB_ERR, looks the same here as one with
        // nothing selected.
        out.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return out;
    }
    // Screen point in the middle of item i.
    POINT ItemPoint(HWND lb, int i)
    {
        // The rectangle is in client coordinates and follows the scroll position, so the item has
        // to be in view for the point to land on it.
        RECT rc{};
        EXPECT_NE(SendMessageA(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc)), LB_ERR);
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ClientToScreen(lb, &pt);
        return pt;
    }
    void ClickItem(HWND lb, int i)
    {
        POINT pt = ItemPoint(lb, i);
        m_clock.Advance(1000); // separate clicks, never a double click
        Click(pt.x, pt.y);
        Pump();
    }
};

TEST_F(ListBoxTest, SortedListAddsInOrderButInsertKeepsThePlaceGiven)
{
    // The order ignores case: Apple goes before pear at 0, banana between them at 1, then apricot
    // after Apple, also at 1. LB_INSERTSTRING skips the sorting, so zebra stays first; index -1
    // appends, giving 5, and 9 is past the six items and fails.
    HWND lb = List(LBS_SORT | LBS_HASSTRINGS);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pear")), 0);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Apple")), 0);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("banana")), 1);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("apricot")), 1);
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zebra")), 0);
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, -1, reinterpret_cast<LPARAM>("aardvark")), 5);
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(Texts(lb),
              (std::vector<std::string>{"zebra", "Apple", "apricot", "banana", "pear", "aardvark"}));

    HWND plain = List(0);
    Fill(plain, {"pear", "Apple", "banana"});
    EXPECT_EQ(Texts(plain), (std::vector<std::string>{"pear", "Apple", "banana"}));
}

TEST_F(ListBoxTest, TextReadsAreBoundedAndBadIndexesFail)
{
    HWND lb = List(0);
    Fill(lb, {"hello", ""});
    ASSERT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 0, 0), 5);
    char buf[10];
    // The filler shows how far LB_GETTEXT writes: five letters and a terminator fill bytes 0 to 5,
    // and byte 6 must still be '#'.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 5);
    // Taking exactly six bytes keeps the comparison bounded; a missing terminator would show up as
    // "hello#".
    EXPECT_STREQ(std::string(buf, 6).c_str(), "hello");
    EXPECT_EQ(buf[6], '#'); // nothing past GETTEXTLEN + 1
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 0);
    EXPECT_EQ(buf[0], '\0');
    // With two items the valid indexes are 0 and 1, so 2 tests the first one past the end.
    for (int bad : {-1, 2, 1000})
    {
        EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, bad, reinterpret_cast<LPARAM>(buf)), LB_ERR) << bad;
        EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, bad, 0), LB_ERR) << bad;
        EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, bad, 0), LB_ERR) << bad;
        EXPECT_EQ(SendMessageA(lb, LB_SETITEMDATA, bad, 5), LB_ERR) << bad;
    }
    // A null buffer and a null string are refused, and the refused add leaves the count at 2.
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(ListBoxTest, FindAndSelectStringSearchPrefixesAfterTheStartAndWrap)
{
    HWND lb = List(0);
    Fill(lb, {"Red", "green", "Greenish", "blue", "GREEN"});
    // The search starts at the item after the given index, wraps at the end and ignores case. From
    // 4 it goes on at 0 and finds "green" at 1. An exact search from 1 passes over Greenish and
    // reaches GREEN at 4. A start of 99, past the end, searches from the first item.
    struct Case
    {
        UINT msg;
        int start;
        const char* text;
        LRESULT want;
    } cases[] = {
        {LB_FINDSTRING, -1, "gr", 1},
        {LB_FINDSTRING, 1, "gr", 2},
        {LB_FINDSTRING, 4, "gr", 1},
        {LB_FINDSTRING, -1, "purple", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, "green", 1},
        {LB_FINDSTRINGEXACT, 1, "green", 4},
        {LB_FINDSTRINGEXACT, -1, "gree", LB_ERR},
        {LB_FINDSTRING, 99, "r", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(lb, c.msg, c.start, reinterpret_cast<LPARAM>(c.text)), c.want)
            << c.text << " from " << c.start;
    // Searching after index 2 meets "blue" at 3, which is both returned and selected.
    EXPECT_EQ(SendMessageA(lb, LB_SELECTSTRING, 2, reinterpret_cast<LPARAM>("B")), 3);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, -1, 0), LB_ERR);
}

TEST_F(ListBoxTest, SingleSelectionByMessageDoesNotNotifyButClicksDo)
{
    HWND lb = List(LBS_NOTIFY);
    Fill(lb, {"a", "b", "c"});
    Pump();
    Take();
    EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    // Index -1 clears the selection. LB_ERR is the expected answer here even though the clearing
    // works, as the next line confirms.
    EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, -1, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_SETSEL, TRUE, 1), LB_ERR); // multiple-selection lists only
    EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_TRUE(Commands(lb).empty());

    ClickItem(lb, 1);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), lb);
    // Reading the commands also empties the record, so the later check sees just what the second
    // click caused.
    EXPECT_EQ(Commands(lb), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    m_clock.Advance(2000); // not a double click
    ClickItem(lb, 1);      // no change, no notification
    EXPECT_TRUE(Commands(lb).empty());
}

TEST_F(ListBoxTest, ExtendedSelectionFollowsShiftAndCtrlClicks)
{
    HWND lb = List(LBS_EXTENDEDSEL | LBS_NOTIFY, 200);
    Fill(lb, {"0", "1", "2", "3", "4", "5", "6"});
    ClickItem(lb, 1);
    EXPECT_EQ(Selected(lb), (std::vector<int>{1}));
    m_display->InjectKey(VK_SHIFT, true);
    ClickItem(lb, 4);
    m_display->InjectKey(VK_SHIFT, false);
    EXPECT_EQ(Selected(lb), (std::vector<int>{1, 2, 3, 4}));
    // With Ctrl held a click toggles one item and leaves the others: 2 goes out of 1..4 and 6
    // comes in. The last item clicked becomes both anchor and caret, which the following Shift
    // click relies on.
    m_display->InjectKey(VK_CONTROL, true);
    ClickItem(lb, 2);
    ClickItem(lb, 6);
    m_display->InjectKey(VK_CONTROL, false);
    EXPECT_EQ(Selected(lb), (std::vector<int>{1, 3, 4, 6}));
    EXPECT_EQ(SendMessageA(lb, LB_GETANCHORINDEX, 0, 0), 6);
    EXPECT_EQ(SendMessageA(lb, LB_GETCARETINDEX, 0, 0), 6);
    // Shift extends from the anchor and drops the rest; a plain click keeps only itself.
    m_display->InjectKey(VK_SHIFT, true);
    ClickItem(lb, 5);
    m_display->InjectKey(VK_SHIFT, false);
    EXPECT_EQ(Selected(lb), (std::vector<int>{5, 6}));
    ClickItem(lb, 0);
    EXPECT_EQ(Selected(lb), (std::vector<int>{0}));
    EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 1);

    // The caller's array bounds the copy.
    SendMessageA(lb, LB_SETSEL, TRUE, -1);
    // The array has three places but the message is told of two, so the third must keep its -1
    // although all seven items are selected.
    int out[3] = {-1, -1, -1};
    EXPECT_EQ(SendMessageA(lb, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(out)), 2);
    EXPECT_EQ(out[2], -1);
    EXPECT_EQ(SendMessageA(lb, LB_GETSELITEMS, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_SETSEL, FALSE, 3), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETSEL, 3, 0), 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETSEL, 4, 0), 1);
    // Index 70 lies past the seven items and is refused.
    EXPECT_EQ(SendMessageA(lb, LB_SETSEL, TRUE, 70), LB_ERR);
}

TEST_F(ListBoxTest, DraggingExtendsAndADoubleClickNotifies)
{
    HWND lb = List(LBS_EXTENDEDSEL | LBS_NOTIFY, 200);
    Fill(lb, {"0", "1", "2", "3", "4"});
    // Both points are taken before the press, so nothing the drag does to the list can shift them.
    POINT from = ItemPoint(lb, 1);
    POINT to = ItemPoint(lb, 3);
    Press(from.x, from.y);
    Move(to.x, to.y);
    Release(to.x, to.y);
    Pump();
    EXPECT_EQ(Selected(lb), (std::vector<int>{1, 2, 3}));
    // Capture must end with the release; a list that kept it would go on receiving the mouse.
    EXPECT_EQ(GetCapture(), nullptr);
    Move(from.x, from.y); // without the button nothing changes
    Pump();
    EXPECT_EQ(Selected(lb), (std::vector<int>{1, 2, 3}));
    // Drops the notifications of the drag so that the next check sees the two clicks alone.
    Commands(lb);

    POINT p = ItemPoint(lb, 4);
    // Separates the first click from the drag's press. The clock is not moved between the two
    // clicks, which is what makes the second a double click; ClickItem would move it.
    m_clock.Advance(1000);
    Click(p.x, p.y);
    Click(p.x, p.y);
    EXPECT_EQ(Commands(lb), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
    EXPECT_EQ(Selected(lb), (std::vector<int>{4}));
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAsTheListKindDoes)
{
    HWND single = List(LBS_NOTIFY, 60);
    Fill(single, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    SetFocus(single);
    EXPECT_EQ(Commands(single), (std::vector<int>{LBN_SETFOCUS}));
    // With nothing selected yet, Down lands on item 0, not 1.
    Tap(VK_DOWN);
    EXPECT_EQ(SendMessageA(single, LB_GETCURSEL, 0, 0), 0);
    Tap(VK_END);
    EXPECT_EQ(SendMessageA(single, LB_GETCURSEL, 0, 0), 9);
    EXPECT_GT(SendMessageA(single, LB_GETTOPINDEX, 0, 0), 0); // scrolled to show the last item
    Tap(VK_HOME);
    EXPECT_EQ(SendMessageA(single, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(single, LB_GETTOPINDEX, 0, 0), 0);
    Tap(VK_UP); // already first: no change
    // Three notifications stand for Down, End and Home. Up on the first item changes nothing and
    // adds none.
    EXPECT_EQ(Commands(single), (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));

    HWND ext = List(LBS_EXTENDEDSEL, 200);
    Fill(ext, {"0", "1", "2", "3", "4"});
    SetFocus(ext);
    Pump();
    // Two steps from no selection reach item 1, which becomes the anchor. Two more with Shift held
    // extend the range to 3.
    Tap(VK_DOWN);
    Tap(VK_DOWN);
    m_display->InjectKey(VK_SHIFT, true);
    Tap(VK_DOWN);
    Tap(VK_DOWN);
    m_display->InjectKey(VK_SHIFT, false);
    EXPECT_EQ(Selected(ext), (std::vector<int>{1, 2, 3}));

    HWND multi = List(LBS_MULTIPLESEL, 200);
    Fill(multi, {"0", "1", "2", "3"});
    SetFocus(multi);
    Pump();
    // In a multiple-selection list arrows move just the caret and Space toggles the item there:
    // item 0 is toggled, the caret goes on to 2, and the second Space there undoes the first.
    Tap(VK_DOWN);
    Tap(VK_SPACE, " ");
    Tap(VK_DOWN);
    Tap(VK_DOWN);
    Tap(VK_SPACE, " ");
    EXPECT_EQ(Selected(multi), (std::vector<int>{0, 2}));
    Tap(VK_SPACE, " ");
    EXPECT_EQ(Selected(multi), (std::vector<int>{0}));
}

TEST_F(ListBoxTest, TypeAheadFindsPrefixesAndRepeatedLettersStep)
{
    HWND lb = List(LBS_SORT);
    Fill(lb, {"Bravo", "alpha", "Beta", "charlie", "Bramble"});
    // alpha, Beta, Bramble, Bravo, charlie
    SetFocus(lb);
    Pump();
    Tap('B', "b");
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
    // Letters typed without moving the clock build one prefix: "br" and "bra" fit Bramble at 2,
    // and "brav" moves on to Bravo at 3.
    Tap('R', "r");
    Tap('A', "a");
    Tap('V', "v");
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    // The pause makes the list forget "brav", so the next b starts a new search after the current
    // item.
    m_clock.Advance(2000);
    Tap('B', "b");
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1); // wraps from Bravo to the first b
    // A second b is not searched as "bb" but steps to the next item with that letter, from Beta to
    // Bramble.
    Tap('B', "b");
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    m_clock.Advance(2000);
    Tap('C', "c");
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 4);
    Tap('Q', "q"); // "cq": nothing, stays
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 4);
}

TEST_F(ListBoxTest, EmptiedOrDestroyedInItsOwnSelChangeIsNotTouchedAfterwards)
{
    for (bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "emptied");
        HWND lb = List(LBS_NOTIFY | LBS_EXTENDEDSEL);
        Fill(lb, {"a", "b", "c"});
        Pump();
        int seen = 0;
        // The handler runs while the list is still inside its own selection code, so the list must
        // check that it still exists and has items once the notification returns.
        m_onCommand = [&](HWND from, int code)
        {
            if (from != lb || code != LBN_SELCHANGE)
                return;
            ++seen;
            if (destroy)
                DestroyWindow(lb);
            else
                SendMessageA(lb, LB_RESETCONTENT, 0, 0);
        };
        ClickItem(lb, 2);
        // After the destroying pass the handle is stale here; the focus call and the key are sent
        // all the same, to show that later input does not reach the dead list.
        SetFocus(lb);
        Tap(VK_UP);
        // The handler holds references to locals of this loop pass, so it must be removed before
        // they go out of scope.
        m_onCommand = nullptr;
        EXPECT_GE(seen, 1);
        if (destroy)
            EXPECT_FALSE(IsWindow(lb));
        else
        {
            EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
            EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 0);
            DestroyWindow(lb);
        }
        Pump();
    }
}

TEST_F(ListBoxTest, OwnerDrawVariableWithoutStringsAsksTheParent)
{
    // Set before the list exists, because heights and sort order are asked for while items are
    // added. The height depends on the data: 1, 3 and 5 give 11, 13 and 15.
    m_measure = [](MEASUREITEMSTRUCT& mis) { mis.itemHeight = static_cast<UINT>(10 + mis.itemData); };
    m_compare = [](const COMPAREITEMSTRUCT& cis) {
        return cis.itemData1 < cis.itemData2 ? -1 : cis.itemData1 > cis.itemData2 ? 1 : 0;
    };
    HWND lb = List(LBS_OWNERDRAWVARIABLE | LBS_SORT, 200);
    for (LPARAM data : {5, 1, 3})
        SendMessageA(lb, LB_ADDSTRING, 0, data);
    ASSERT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 0, 0), 1);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 2, 0), 5);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 11);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 2, 0), 15);
    RECT rc{};
    SendMessageA(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc));
    // Item 2 lies below heights 11 and 13, so it runs from 24 to 39.
    EXPECT_EQ(rc.top, 11 + 13);
    EXPECT_EQ(rc.bottom, 11 + 13 + 15);
    // The first item needs no comparison; the second and the third need at least one each.
    EXPECT_GE(m_compares, 2);
    // Without strings the text is the item's data, and searches compare data.
    ULONG_PTR data = 0;
    // What is copied is the item's data value itself, and the return value is its size in bytes,
    // so the receiver must be as wide as a ULONG_PTR.
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&data)),
              static_cast<LRESULT>(sizeof data));
    EXPECT_EQ(data, 3u);
    EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, -1, 5), 2);

    SendMessageA(lb, LB_SETCURSEL, 1, 0);
    // Forgets earlier drawing, so the records that follow belong to the one forced repaint. The
    // items take 39 pixels of a height of 200, so all three are drawn.
    m_draws.clear();
    InvalidateRect(lb, nullptr, TRUE);
    UpdateWindow(lb);
    ASSERT_EQ(m_draws.size(), 3u);
    for (const DRAWITEMSTRUCT& d : m_draws)
    {
        EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(d.CtlID, 7u);
        EXPECT_EQ(d.hwndItem, lb);
        EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 1) << d.itemID;
        EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, static_cast<LONG>(10 + d.itemData));
    }

    SendMessageA(lb, LB_DELETESTRING, 0, 0);
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    std::vector<ULONG_PTR> deleted;
    for (const DELETEITEMSTRUCT& d : m_deletes)
        deleted.push_back(d.itemData);
    // The order in which LB_RESETCONTENT reports its items is left open. Sorting checks just that
    // each value was reported once, whether deleted singly or by the reset.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<ULONG_PTR>{1, 3, 5}));
}

TEST_F(ListBoxTest, OwnerDrawStyleGivenAfterCreationMeasuresAgain)
{
    HWND lb = List(LBS_HASSTRINGS);
    Fill(lb, {"a", "b"});
    // Must be set before the style changes, since the change itself makes the list ask its parent
    // for the height.
    m_measure = [](MEASUREITEMSTRUCT& mis) { mis.itemHeight = 33; };
    SetWindowLongA(lb, GWL_STYLE, GetWindowLongA(lb, GWL_STYLE) | LBS_OWNERDRAWFIXED);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 33);
    m_draws.clear();
    InvalidateRect(lb, nullptr, TRUE);
    UpdateWindow(lb);
    // Two rows of 33 fit in the list, so the repaint asks the owner for both items.
    EXPECT_EQ(m_draws.size(), 2u);
    EXPECT_EQ(Text(lb, 1), "b"); // strings are kept
}

TEST_F(ListBoxTest, TopIndexScrollingAndHitTesting)
{
    // With no border and no rounding, 50 pixels hold exactly five rows of 10. That makes 15 the
    // highest top index for 20 items.
    HWND lb = List(LBS_NOINTEGRALHEIGHT, 50);
    SendMessageA(lb, LB_SETITEMHEIGHT, 0, 10);
    for (int i = 0; i < 20; ++i)
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, 19, 0), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 15); // the last page stays full
    EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, 20, 0), LB_ERR);
    SendMessageA(lb, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);
    SendMessageA(lb, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageA(lb, WM_VSCROLL, SB_PAGEDOWN, 0);
    // One line and then a page of five rows lead from 0 to 6.
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 6);
    SendMessageA(lb, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 12), 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 12);
    // With 12 on top, y 25 falls in the third row, giving 14. The high word is 0 inside the client
    // area and 1 outside it.
    EXPECT_EQ(SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 25)), MAKELONG(14, 0));
    EXPECT_EQ(HIWORD(SendMessageA(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 500))), 1);
    RECT rc{};
    SendMessageA(lb, LB_GETITEMRECT, 11, reinterpret_cast<LPARAM>(&rc));
    // Items above the view still have a rectangle, at negative coordinates; 11 is one row above
    // the top.
    EXPECT_EQ(rc.top, -10);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMRECT, 20, reinterpret_cast<LPARAM>(&rc)), LB_ERR);
    SendMessageA(lb, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 2); // brought into view
    SetFocus(lb);
    POINT mid{20, 20};
    ClientToScreen(lb, &mid);
    m_display->InjectWheel(mid.x, mid.y, -WHEEL_DELTA);
    Pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 5); // three lines a notch
    EXPECT_EQ(SendMessageA(lb, LB_SETITEMHEIGHT, 0, 300), LB_ERR);

    SendMessageA(lb, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETHORIZONTALEXTENT, 0, 0), 400);
    SendMessageA(lb, WM_HSCROLL, SB_BOTTOM, 0);
    SendMessageA(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc));
    RECT client{};
    GetClientRect(lb, &client);
    // Scrolled fully right, the 400 pixels of content end at the client's right edge. A client 120
    // wide puts the left side at -280.
    EXPECT_EQ(rc.left, client.right - 400);
    EXPECT_EQ(rc.right, client.right);
}

TEST_F(ListBoxTest, TheVerticalBarFollowsTheCountTheTopIndexTheItemHeightAndTheSize)
{
    HWND lb = List(WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 54);
    SendMessageA(lb, LB_SETITEMHEIGHT, 0, 10);
    auto bar = [&]
    {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(lb, SB_VERT, &si);
        return si;
    };
    // The list takes WS_VSCROLL off its own style while the bar is hidden, so the style bit tells
    // whether the bar is present. It was asked for at creation and must come back when needed.
    auto shown = [&] { return (GetWindowLongA(lb, GWL_STYLE) & WS_VSCROLL) != 0; };
    Fill(lb, {"a", "b", "c"});
    EXPECT_FALSE(shown()); // every item fits
    RECT client{};
    GetClientRect(lb, &client);
    const LONG wide = client.right;

    for (int i = 0; i < 17; ++i)
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    ASSERT_TRUE(shown());
    GetClientRect(lb, &client);
    EXPECT_LT(client.right, wide); // the bar takes its room
    SaveShot(lb, "listbox-bar.png");
    SCROLLINFO si = bar();
    EXPECT_EQ(si.nMin, 0);
    // The range counts items: 20 give a last position of 19, and 54 pixels hold five whole rows of
    // 10. The highest position is then 19 - 5 + 1 = 15.
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPage, 5u);
    EXPECT_EQ(si.nPos, 0);

    SendMessageA(lb, LB_SETTOPINDEX, 9, 0);
    EXPECT_EQ(bar().nPos, 9);
    SendMessageA(lb, LB_SETTOPINDEX, 19, 0); // the last page stays full
    EXPECT_EQ(bar().nPos, 15);
    SendMessageA(lb, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(bar().nPos, 10);
    SendMessageA(lb, LB_SETITEMHEIGHT, 0, 5);
    // Halving the row height doubles the page: 54 / 5 is 10 whole rows. After the resize below, 34
    // / 5 gives 6.
    EXPECT_EQ(bar().nPage, 10u);
    EXPECT_EQ(bar().nPos, SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
    SetWindowPos(lb, nullptr, 0, 0, 120, 34, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(bar().nPage, 6u);
    SendMessageA(lb, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(bar().nMax, 18);

    // Emptied or grown tall enough, the bar goes again.
    SetWindowPos(lb, nullptr, 0, 0, 120, 200, SWP_NOMOVE | SWP_NOZORDER);
    // The 19 items left need 95 pixels, so at a height of 200 they all fit.
    EXPECT_FALSE(shown());
    SetWindowPos(lb, nullptr, 0, 0, 120, 34, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(shown());
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(shown());
    GetClientRect(lb, &client);
    EXPECT_EQ(client.right, wide);

    // With LBS_DISABLENOSCROLL the bar stays, disabled, while everything fits.
    HWND keep = List(WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL, 54);
    Fill(keep, {"a", "b"});
    EXPECT_TRUE(GetWindowLongA(keep, GWL_STYLE) & WS_VSCROLL);
    // EnableScrollBar returns FALSE when the arrows already are in the state asked for, which
    // makes this a query of the disabled state.
    EXPECT_FALSE(EnableScrollBar(keep, SB_VERT, ESB_DISABLE_BOTH)); // already disabled

    // A list without the style gets no bar.
    HWND plain = List(LBS_NOINTEGRALHEIGHT, 54);
    for (int i = 0; i < 20; ++i)
        SendMessageA(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    EXPECT_FALSE(GetWindowLongA(plain, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBoxTest, HeightShowsWholeItemsUnlessNoIntegralHeight)
{
    HWND whole = List(WS_BORDER, 100);
    HWND free = List(WS_BORDER | LBS_NOINTEGRALHEIGHT, 100);
    int h = static_cast<int>(SendMessageA(whole, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 5);
    auto clientHeight = [](HWND hwnd)
    {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        return static_cast<int>(rc.bottom);
    };
    // The border takes two of the 100 pixels. With a row height of 13, for example, 98 holds seven
    // rows and the client shrinks to 91.
    EXPECT_EQ(clientHeight(whole), (98 / h) * h);
    EXPECT_EQ(clientHeight(free), 98);
    // The second height leaves room for two and a half rows, so the half must be cut. The third
    // leaves one pixel, less than a row, and is kept as it is.
    for (int height : {77, 2 * h + 2 + h / 2, 3})
    {
        MoveWindow(whole, 10, 10, 100, height, TRUE);
        MoveWindow(free, 10, 10, 100, height, TRUE);
        int client = std::max(height - 2, 0);
        EXPECT_EQ(clientHeight(whole), client > h ? client - client % h : client) << height;
        EXPECT_EQ(clientHeight(free), client) << height;
    }
}

TEST_F(ListBoxTest, TabStopsPlaceTextAfterTabs)
{
    HDC dc = GetDC(m_parent);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The old font goes back before the DC is released, so the stock font does not stay selected
    // in it.
    SelectObject(dc, old);
    ReleaseDC(m_parent, dc);
    int unit = static_cast<int>(tm.tmAveCharWidth);
    ASSERT_GT(unit, 0);
    // The first column of ink right of x0 in the first item's row.
    auto inkFrom = [&](HWND lb, int x0)
    {
        raster::OwnedSurface shot = Shot(lb);
        int h = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
        // Columns are the outer loop, so the first hit is the leftmost ink in the row. A row
        // without ink gives -1, which fails the lower bound checked below.
        for (int x = x0; x < shot.width; ++x)
            for (int y = 0; y < h; ++y)
                if (PixelRgb(shot, x, y) != GetSysColor(COLOR_WINDOW))
                    return x;
        return -1;
    };
    // An empty list of stops leaves the default in force, one stop per 32 dialog units.
    struct Case
    {
        std::vector<int> stops;
        int stopDlu;
    } cases[] = {{{}, 32}, {{20}, 20}, {{1, 44}, 44}}; // the last: "ii" is past the first stop
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stopDlu);
        HWND lb = List(LBS_USETABSTOPS, 40, 200);
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ii\tW"));
        if (!c.stops.empty())
        {
            EXPECT_TRUE(
                SendMessageA(lb, LB_SETTABSTOPS, c.stops.size(), reinterpret_cast<LPARAM>(c.stops.data())));
        }
        // Four horizontal dialog units make one average character width. With a width of 6, 32
        // units are 48 pixels, and the stop lies at 50.
        int stop = 2 + c.stopDlu * unit / 4;
        // Starting half a character early catches a W drawn short of its stop. The two pixels
        // allowed past it leave room for blank space at the glyph's left side.
        int x = inkFrom(lb, stop - unit / 2);
        EXPECT_GE(x, stop);
        EXPECT_LE(x, stop + 2);
        DestroyWindow(lb);
    }
    HWND plain = List(0);
    int stops[1] = {10};
    // Without LBS_USETABSTOPS the message is refused.
    EXPECT_FALSE(SendMessageA(plain, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)));
}

TEST_F(ListBoxTest, NoSelListMovesOnlyTheCaret)
{
    HWND lb = List(LBS_NOSEL | LBS_NOTIFY);
    Fill(lb, {"a", "b", "c"});
    ClickItem(lb, 1);
    Tap(VK_DOWN);
    // The click and the key move the caret to 1 and then 2, while the selection stays empty and no
    // LBN_SELCHANGE is sent.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_GETCARETINDEX, 0, 0), 2);
    EXPECT_EQ(Commands(lb), (std::vector<int>{LBN_SETFOCUS}));
}

TEST_F(ListBoxTest, WantKeyboardInputLetsTheParentTakeKeys)
{
    HWND lb = List(LBS_WANTKEYBOARDINPUT);
    Fill(lb, {"a", "b", "c", "d"});
    SetFocus(lb);
    Pump();
    std::vector<std::pair<WPARAM, LPARAM>> asked;
    // The parent's answer decides what the list does: -2 means the key is dealt with, -1 asks for
    // the usual handling, and an index selects that item.
    LRESULT answer = -2;
    m_vkeyToItem = [&](WPARAM wParam, LPARAM lParam)
    {
        asked.emplace_back(wParam, lParam);
        return answer;
    };
    Tap(VK_DOWN);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR); // the parent handled it
    answer = 3;
    Tap(VK_DOWN);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    answer = -1;
    Tap(VK_UP);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    ASSERT_EQ(asked.size(), 3u);
    // The high word carries the caret, and 0xFFFF is -1 cut to 16 bits: no caret yet. By the third
    // key it is 3, from the answer before.
    EXPECT_EQ(asked[0].first, MAKEWPARAM(VK_DOWN, 0xFFFF));
    EXPECT_EQ(asked[2].first, MAKEWPARAM(VK_UP, 3));
    EXPECT_EQ(asked[2].second, reinterpret_cast<LPARAM>(lb));
    m_vkeyToItem = nullptr;

    // Lists without strings hand characters over as WM_CHARTOITEM.
    HWND od = List(LBS_WANTKEYBOARDINPUT | LBS_OWNERDRAWFIXED);
    for (LPARAM d : {10, 20, 30})
        SendMessageA(od, LB_ADDSTRING, 0, d);
    SetFocus(od);
    Pump();
    std::vector<WPARAM> chars;
    m_charToItem = [&](WPARAM wParam, LPARAM)
    {
        chars.push_back(wParam);
        return 2;
    };
    Tap('X', "x");
    // The character itself is passed, not the key code, together with the caret. The answer 2 then
    // selects that item.
    EXPECT_EQ(chars, (std::vector<WPARAM>{MAKEWPARAM('x', 0xFFFF)}));
    EXPECT_EQ(SendMessageA(od, LB_GETCURSEL, 0, 0), 2);
    m_charToItem = nullptr;
}

TEST_F(ListBoxTest, PaintsSelectionInHighlightAndTakesTheParentsBrush)
{
    HWND lb = List(LBS_NOTIFY, 64, 100);
    Fill(lb, {"First item", "Second", "Third"});
    SendMessageA(lb, LB_SETCURSEL, 1, 0);
    SetFocus(lb);
    m_ctlColor = CreateSolidBrush(RGB(255, 255, 200));
    InvalidateRect(lb, nullptr, TRUE);
    raster::OwnedSurface shot = Shot(lb);
    SaveShot(lb, "listbox.png");
    // The brush is needed until the shot is taken. Clearing the member afterwards keeps the
    // fixture from holding a deleted handle for later paints.
    DeleteObject(m_ctlColor);
    m_ctlColor = nullptr;
    RECT sel{};
    SendMessageA(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&sel));
    RECT last{};
    SendMessageA(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last));
    // Near the right edge the row is clear of its short text, so the pixel shows the plain
    // background.
    EXPECT_EQ(PixelRgb(shot, sel.right - 3, sel.top + 3), GetSysColor(COLOR_HIGHLIGHT));
    // A point below the last item shows that the empty part of the list is filled with the
    // parent's brush too.
    EXPECT_EQ(PixelRgb(shot, sel.right - 3, last.bottom + 4), static_cast<COLORREF>(RGB(255, 255, 200)));
    // Text shows on both kinds of row.
    EXPECT_TRUE(
        HasColourOtherThan(shot, 3, sel.top + 1, 30, sel.bottom - sel.top - 2, GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_TRUE(HasColourOtherThan(shot, 3, 1, 30, sel.top - 2, RGB(255, 255, 200)));
}

} // namespace
