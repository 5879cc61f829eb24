// The "ComboBox" control on the headless display: the drop-down list opened and driven by keys and
// mouse, the choice kept (CBN_SELENDOK) or put back (CBN_SELENDCANCEL), owner-draw records as the
// combo box's own, the edit part, and a combo box destroyed inside its own notification.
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

// Drives combo boxes through messages, keys and mouse and compares the state they report with the
// notifications their parent received. Tests create a box with Combo or Fruits, act on it and then
// call Commands, which hands over the codes gathered since the last call; a bare call discards
// earlier ones. Injected input takes effect when it is pumped, which ClickAt and AltDown do
// themselves. Fruits sorts its strings, so the indices used throughout are apple 0, banana 1,
// cherry 2 and date 3.
class ComboBoxTest : public ListFixture
{
  protected:
    // For the drop-down styles the height given here is that of the opened box, and the closed
    // field is lower; a CBS_SIMPLE box keeps it in full. The control id 9 is what owner-draw
    // records must carry later.
    HWND Combo(DWORD style, int height = 120)
    {
        HWND cb =
            CreateWindowExA(0, "ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 20, 20, 140,
                            height, m_parent, reinterpret_cast<HMENU>(9), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(cb, nullptr);
        return cb;
    }
    // The strings are added out of order on purpose of CBS_SORT, so an index follows from the
    // alphabet and not from the order of the calls.
    HWND Fruits(DWORD style)
    {
        HWND cb = Combo(style | CBS_SORT);
        for (const char* s : {"cherry", "apple", "banana", "date"})
            SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return cb;
    }
    std::string Text(HWND cb)
    {
        char buf[64] = {};
        GetWindowTextA(cb, buf, sizeof buf);
        return buf;
    }
    LRESULT Cur(HWND cb) { return SendMessageA(cb, CB_GETCURSEL, 0, 0); }
    bool Dropped(HWND cb) { return SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // Screen point in the middle of item i of the dropped list.
    POINT ListItemPoint(HWND cb, int i)
    {
        // Holds for a list that opens downwards and is not scrolled. It starts at the field's
        // bottom edge with a 1-pixel border: with 16-pixel items, item 2 is hit at bottom + 1 + 32
        // + 8.
        RECT rc{};
        GetWindowRect(cb, &rc);
        int h = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0));
        return POINT{rc.left + 20, rc.bottom + 1 + i * h + h / 2};
    }
    void ClickAt(POINT pt)
    {
        // Moves the test clock on so that two clicks in a row are not taken for a double click.
        m_clock.Advance(1000);
        Click(pt.x, pt.y);
        Pump();
    }
    void AltDown()
    {
        // Alt is held down around the whole press of Down; that combination opens the list, while
        // Down alone would move the choice.
        m_display->InjectKey(VK_MENU, true);
        m_display->InjectKey(VK_DOWN, true);
        m_display->InjectKey(VK_DOWN, false);
        m_display->InjectKey(VK_MENU, false);
        Pump();
    }
};

TEST_F(ComboBoxTest, KeyboardOpensChoosesAndCancels)
{
    HWND cb = Fruits(CBS_DROPDOWNLIST);
    SendMessageA(cb, CB_SETCURSEL, 0, 0);
    SetFocus(cb);
    // Discards what setting the focus reported, so the list compared below starts with the
    // opening.
    Commands(cb);
    EXPECT_EQ(Text(cb), "apple");

    Tap(VK_F4);
    EXPECT_TRUE(Dropped(cb));
    // The choice moves at once while the list is open, and CBN_SELCHANGE is sent before anything
    // is confirmed.
    Tap(VK_DOWN);
    EXPECT_EQ(Cur(cb), 1);
    Tap(VK_RETURN, "\r");
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 1);
    EXPECT_EQ(Text(cb), "banana");
    // The order matters to a parent: whether the choice stands is known before the list reports
    // that it has closed.
    EXPECT_EQ(Commands(cb), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    AltDown();
    EXPECT_TRUE(Dropped(cb));
    Tap(VK_DOWN);
    Tap(VK_DOWN);
    // Two steps down from banana at 1 lead to date at 3, each with its own CBN_SELCHANGE. Escape
    // then has to restore the choice from before the opening and not just undo the last step.
    EXPECT_EQ(Cur(cb), 3);
    Tap(VK_ESCAPE, "\x1b");
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 1); // put back
    EXPECT_EQ(Text(cb), "banana");
    EXPECT_EQ(Commands(cb),
              (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP}));

    // Closed, the arrows and typed letters choose directly.
    Tap(VK_DOWN);
    EXPECT_EQ(Cur(cb), 2);
    // Typing d selects the next item with that first letter, date at 3.
    Tap('D', "d");
    EXPECT_EQ(Cur(cb), 3);
    EXPECT_EQ(Commands(cb), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
    EXPECT_FALSE(Dropped(cb));

    // So does the wheel, a notch an item.
    RECT rc{};
    GetWindowRect(cb, &rc);
    // A positive delta turns the wheel away from the user, which moves up the list: two notches
    // take the choice from 3 to 1 with one notification each.
    m_display->InjectWheel(rc.left + 5, rc.top + 5, 2 * WHEEL_DELTA);
    Pump();
    EXPECT_EQ(Cur(cb), 1);
    EXPECT_EQ(Commands(cb), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
}

TEST_F(ComboBoxTest, MouseOpensChoosesAndAClickOutsideCancels)
{
    HWND cb = Fruits(CBS_DROPDOWNLIST);
    SendMessageA(cb, CB_SETCURSEL, 0, 0);
    RECT rc{};
    GetWindowRect(cb, &rc);
    EXPECT_LT(rc.bottom - rc.top, 40); // the given height is the dropped height
    POINT field{rc.left + 10, (rc.top + rc.bottom) / 2};
    ClickAt(field);
    EXPECT_EQ(GetFocus(), cb);
    ASSERT_TRUE(Dropped(cb));
    RECT drop{};
    SendMessageA(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    // The dropped rectangle takes in the field as well as the list, so its top is the top of the
    // box.
    EXPECT_EQ(drop.top, rc.top);
    EXPECT_GT(drop.bottom, rc.bottom);
    Commands(cb);

    // Hovering highlights quietly; the click reports the choice once.
    POINT over = ListItemPoint(cb, 3);
    Move(over.x, over.y);
    Pump();
    EXPECT_EQ(Cur(cb), 3);
    EXPECT_TRUE(Commands(cb).empty());
    // Item 3 is highlighted from hovering when item 2 is clicked; the single CBN_SELCHANGE
    // expected below belongs to the click.
    ClickAt(ListItemPoint(cb, 2));
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 2);
    EXPECT_EQ(Text(cb), "cherry");
    EXPECT_EQ(Commands(cb), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    ClickAt(field);
    ASSERT_TRUE(Dropped(cb));
    Commands(cb);
    // The box is 140 wide, so 250 to the right of its left edge is clear of both field and list.
    // Cancelling sends no CBN_SELCHANGE here, as the choice did not move.
    ClickAt(POINT{rc.left + 250, rc.top + 200}); // outside both
    EXPECT_FALSE(Dropped(cb));
    EXPECT_EQ(Cur(cb), 2);
    EXPECT_EQ(Commands(cb), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, OpensUpwardsWithoutRoomBelow)
{
    int screen = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screen, 300);
    // Puts the parent's top 60 pixels above the screen's lower edge. The box starts 20 further
    // down, so at most 40 pixels are left, too few for the field and four items.
    SetWindowPos(m_parent, nullptr, 0, screen - 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND cb = Fruits(CBS_DROPDOWNLIST);
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    // The dropped list is a top-level window of its own and not a child of the box, so it is
    // looked up by class.
    HWND list = FindWindowA("ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    RECT self{};
    RECT drop{};
    GetWindowRect(cb, &self);
    GetWindowRect(list, &drop);
    EXPECT_EQ(drop.bottom, self.top);
    EXPECT_GT(drop.bottom - drop.top, 0);
    SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
}

// A drop-down box keeps its field's height when it is given a taller size later: the rest is the
// height of the dropped list, as at creation; a list box (CBS_SIMPLE) takes the size it is given.
TEST_F(ComboBoxTest, ATallerSizeGivenLaterIsTheDroppedListsHeight)
{
    for (DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN)})
    {
        HWND cb = Combo(style, 24);
        // Thirty items are more than the list can show, so its height comes from the size given
        // and not from the number of items.
        for (int i = 0; i < 30; ++i)
            SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
        RECT before{};
        GetWindowRect(cb, &before);
        const int field = before.bottom - before.top;
        ASSERT_GT(field, 0);
        ASSERT_LT(field, 24 + 1);
        // Asks for the field and 150 pixels more; the field must stay as it was and the 150 go to
        // the list.
        SetWindowPos(cb, nullptr, 0, 0, 140, field + 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT after{};
        GetWindowRect(cb, &after);
        EXPECT_EQ(after.bottom - after.top, field);
        SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
        HWND list = FindWindowA("ComboLBox", nullptr);
        ASSERT_NE(list, nullptr);
        RECT drop{};
        GetWindowRect(list, &drop);
        // The list takes that height, less what does not make a whole item.
        EXPECT_LE(drop.bottom - drop.top, 150);
        // The list may fall short by less than one item. With 16-pixel items and a 2-pixel border,
        // 9 items fit and the list is 146 high, between 134 and 150.
        EXPECT_GT(drop.bottom - drop.top, 150 - static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0)));
        SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
        // Destroyed within the loop so that the next pass cannot find this box's list by its class
        // name.
        DestroyWindow(cb);
    }
    HWND simple = Combo(CBS_SIMPLE, 120);
    SetWindowPos(simple, nullptr, 0, 0, 140, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc{};
    GetWindowRect(simple, &rc);
    EXPECT_EQ(rc.bottom - rc.top, 160);
}

TEST_F(ComboBoxTest, ItemMessagesReachTheListAndTextReadsAreBounded)
{
    HWND cb = Fruits(CBS_DROPDOWNLIST);
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 4);
    // A start of -1 searches from the first item. The whole string has to match, but case does not
    // count.
    EXPECT_EQ(SendMessageA(cb, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("DATE")), 3);
    // Here a prefix is enough: "ch" selects cherry and returns its index.
    EXPECT_EQ(SendMessageA(cb, CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>("ch")), 2);
    EXPECT_EQ(Text(cb), "cherry");
    char small[4];
    std::memset(small, '#', sizeof small);
    // The limit of 3 counts the NUL, so two characters are copied. The '#' in the fourth byte
    // shows that nothing is written past the limit.
    EXPECT_EQ(GetWindowTextA(cb, small, 3), 2);
    EXPECT_STREQ(small, "ch");
    EXPECT_EQ(small[3], '#');
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXTLEN, 1, 0), 6);
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(small)), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMDATA, 1, 77), CB_OKAY);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMDATA, 1, 0), 77);
    // Index -1 clears the choice. CB_ERR is the documented result of that and does not mean the
    // call failed.
    EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, -1, 0), CB_ERR);
    EXPECT_EQ(Text(cb), "");
    // Returns the number of items left, 3 of the 4.
    EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 0, 0), 3);
    SendMessageA(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDCONTROLRECT, 0, 0), CB_ERR);
    EXPECT_TRUE(Commands(cb).empty()); // messages never notify
}

TEST_F(ComboBoxTest, DestroyedInsideItsOwnNotificationIsNotTouchedAfterwards)
{
    // Each code destroys the box at a different moment: on opening, on moving the choice, on
    // confirming and on cancelling.
    for (int code : {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELENDCANCEL})
    {
        SCOPED_TRACE(code);
        HWND cb = Fruits(CBS_DROPDOWNLIST);
        SetFocus(cb);
        Pump();
        // The handler refers to variables of this pass, so it is taken away again before they go
        // out of scope.
        m_onCommand = [&](HWND from, int c)
        {
            if (from == cb && c == code)
                DestroyWindow(cb);
        };
        Tap(VK_F4);
        // The box may already be gone after any key, so each further key is sent only while it
        // exists. Enter would confirm and never cause CBN_SELENDCANCEL, hence Escape for that
        // code.
        if (IsWindow(cb))
            Tap(VK_DOWN);
        if (IsWindow(cb))
            Tap(code == CBN_SELENDCANCEL ? VK_ESCAPE : VK_RETURN);
        m_onCommand = nullptr;
        EXPECT_FALSE(IsWindow(cb));
        EXPECT_EQ(FindWindowA("ComboLBox", nullptr), nullptr); // the dropped list went with it
        Commands(cb);
    }
}

TEST_F(ComboBoxTest, OwnerDrawRecordsComeAsTheComboBoxsOwn)
{
    // Set before the box is created, because the item height is asked for during creation.
    m_measure = [](MEASUREITEMSTRUCT& mis) { mis.itemHeight = 21; };
    HWND cb = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    ASSERT_FALSE(m_measures.empty());
    EXPECT_EQ(m_measures[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
    // The inner list asks for the measuring, but the parent must see the box's id and type and not
    // those of the list.
    EXPECT_EQ(m_measures[0].CtlID, 9u);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0), 21);
    SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
    SendMessageA(cb, CB_SETCURSEL, 1, 0);
    m_draws.clear();
    Pump();
    ASSERT_FALSE(m_draws.empty());
    // The last record drawn is the field's. ODS_COMBOBOXEDIT tells it apart from list items, and
    // its item is the current choice.
    const DRAWITEMSTRUCT& field = m_draws.back();
    EXPECT_EQ(field.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(field.hwndItem, cb);
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_NE(field.itemState & ODS_COMBOBOXEDIT, 0u);

    m_draws.clear();
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    int listItems = 0;
    for (const DRAWITEMSTRUCT& d : m_draws)
        if (!(d.itemState & ODS_COMBOBOXEDIT))
        {
            ++listItems;
            EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_COMBOBOX));
            EXPECT_EQ(d.CtlID, 9u);
            EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 21);
        }
    EXPECT_EQ(listItems, 2);
    SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
    // Opening and closing by message reports just these two; no CBN_SELENDOK or CBN_SELENDCANCEL
    // comes between them.
    EXPECT_EQ(Commands(cb), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, OwnerDrawStyleGivenAfterCreationReachesTheList)
{
    HWND cb = Fruits(CBS_DROPDOWNLIST);
    SendMessageA(cb, CB_SETCURSEL, 2, 0);
    // An itemID of -1 asks for the height of the field, other values for that of an item.
    // Different answers show whether the two are kept apart.
    m_measure = [](MEASUREITEMSTRUCT& mis)
    { mis.itemHeight = mis.itemID == static_cast<UINT>(-1) ? 30 : 24; };
    m_measures.clear();
    SetWindowLongA(cb, GWL_STYLE, GetWindowLongA(cb, GWL_STYLE) | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0), 24);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 30);
    RECT rc{};
    GetClientRect(cb, &rc);
    // The 30 measured for the field and 6 more around it.
    EXPECT_EQ(rc.bottom, 36); // the field grew to what its owner measured
    ASSERT_FALSE(m_measures.empty());
    for (const MEASUREITEMSTRUCT& m : m_measures)
        EXPECT_EQ(m.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXTLEN, 2, 0), 6); // strings kept
    m_draws.clear();
    InvalidateRect(cb, nullptr, TRUE);
    Pump();
    ASSERT_FALSE(m_draws.empty());
    EXPECT_EQ(m_draws.back().itemID, 2u);
    EXPECT_NE(m_draws.back().itemState & ODS_COMBOBOXEDIT, 0u);
}

TEST_F(ComboBoxTest, SimpleComboShowsItsListAlways)
{
    HWND cb = Fruits(CBS_SIMPLE);
    // The list of a simple box is a child window with id 1000, unlike the top-level window of a
    // drop-down.
    HWND list = GetDlgItem(cb, 1000);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowVisible(list));
    RECT rc{};
    GetWindowRect(cb, &rc);
    EXPECT_EQ(rc.bottom - rc.top, 120); // no drop-down: the given height stays
    // The message is accepted, yet the box does not count as dropped, since its list is part of it
    // and always shown.
    EXPECT_EQ(SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_FALSE(Dropped(cb));
    Commands(cb);

    RECT item{};
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT pt{item.left + 10, (item.top + item.bottom) / 2};
    // The item's rectangle is in the list's client coordinates, while the mouse is moved in screen
    // coordinates.
    ClientToScreen(list, &pt);
    Move(pt.x, pt.y);
    Pump();
    // This differs from a dropped list, where the choice follows the pointer.
    EXPECT_EQ(Cur(cb), CB_ERR); // hovering chooses nothing
    ClickAt(pt);
    EXPECT_EQ(Cur(cb), 1);
    // The list must have let go of the mouse after the click, or other windows would get no mouse
    // input.
    EXPECT_EQ(GetCapture(), nullptr);
    std::vector<int> got = Commands(cb);
    // Searched for rather than compared as a whole, as the click may bring other notifications
    // with it.
    EXPECT_NE(std::find(got.begin(), got.end(), CBN_SELCHANGE), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), CBN_SELENDCANCEL), got.end());
    SaveShot(cb, "combosimple.png");
}

TEST_F(ComboBoxTest, DropDownHasAnEditPartThatFollowsTheChoice)
{
    // A trial window shows whether the "Edit" class exists; without it the box cannot have an edit
    // part and the test is skipped.
    HWND probe = CreateWindowExA(0, "Edit", nullptr, WS_CHILD, 0, 0, 10, 10, m_parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (!probe)
        GTEST_SKIP() << "no \"Edit\" class yet";
    DestroyWindow(probe);
    HWND cb = Fruits(CBS_DROPDOWN);
    HWND edit = GetDlgItem(cb, 1001);
    ASSERT_NE(edit, nullptr);
    SendMessageA(cb, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(Text(cb), "cherry");
    EXPECT_TRUE(Commands(cb).empty()); // the combo box's own text change is not an edit
    SetFocus(cb);
    // Focus given to the box is passed on to its edit part, the child with id 1001.
    EXPECT_EQ(GetFocus(), edit);
    Commands(cb);
    // Puts the caret behind the text and drops any selection, so the s is appended and does not
    // replace the word.
    Tap(VK_END);
    Tap('S', "s");
    EXPECT_EQ(Text(cb), "cherrys");
    std::vector<int> got = Commands(cb);
    EXPECT_NE(std::find(got.begin(), got.end(), CBN_EDITCHANGE), got.end());
    // Keys for the list still reach the combo box from inside its edit part.
    Tap(VK_F4);
    EXPECT_TRUE(Dropped(cb));
    Tap(VK_ESCAPE, "\x1b");
    EXPECT_FALSE(Dropped(cb));
}

TEST_F(ComboBoxTest, LooksClassicClosedAndOpen)
{
    HWND cb = Fruits(CBS_DROPDOWNLIST);
    SendMessageA(cb, CB_SETCURSEL, 1, 0);
    SetFocus(cb);
    raster::OwnedSurface closed = Shot(cb);
    SaveShot(cb, "combobox.png");
    ASSERT_GT(closed.width, 0);
    // Focused and closed, the field shows the choice highlighted; the button is face-coloured.
    EXPECT_EQ(PixelRgb(closed, 5, closed.height / 2), GetSysColor(COLOR_HIGHLIGHT));
    // Something inside the highlighted part must have another colour, which shows that the text
    // was drawn and not just the background.
    EXPECT_TRUE(HasColourOtherThan(closed, 5, 4, 40, closed.height - 8, GetSysColor(COLOR_HIGHLIGHT)));
    // A point 3 pixels into the button, past its edge lines. For a closed width of 140 and a
    // 16-pixel scroll bar metric this is 140 - 2 - 16 + 3 = 125.
    int bx = closed.width - 2 - GetSystemMetrics(SM_CXVSCROLL) + 3;
    EXPECT_EQ(PixelRgb(closed, bx, 4), GetSysColor(COLOR_BTNFACE));

    Tap(VK_F4);
    HWND list = FindWindowA("ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowVisible(list));
    raster::OwnedSurface open = Shot(list);
    SaveShot(list, "combolist.png");
    int h = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0));
    // Four whole items and a 1-pixel border above and below.
    EXPECT_EQ(open.height, 4 * h + 2);
    // The middle of row 1, the chosen banana, must be highlighted, while row 0 on the next line
    // keeps the window colour. The leading 1 steps over the border.
    EXPECT_EQ(PixelRgb(open, 60, 1 + h + h / 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelRgb(open, 60, 1 + h / 2), GetSysColor(COLOR_WINDOW));
    Tap(VK_ESCAPE, "\x1b");
    EXPECT_FALSE(IsWindowVisible(list));
}

} // namespace
