// The menu bar of a top-level window on the headless display: its room in the non-client area,
// the loop along it driven by keys and the mouse, the system menu from the keyboard, and the
// keyboard-cue state handed down a window tree.
#include "menubar.h"
#include "Png.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace wndtest;

namespace
{

// Caption and system menu are both part of the style because the tests hit-test the title bar and
// open the system menu with Alt+Space.
constexpr DWORD kFrame = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

// File {Open, Save, Exit}, Edit {Copy, Paste (greyed)}, View (greyed popup), Help (a command).
struct Bar
{
    // There is no destructor, so the handles outlive the object. Once the bar is set on a window
    // it is destroyed with that window, and the popups go with the bar that holds them, which is
    // why a temporary Bar is enough to build one.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    HMENU view = CreatePopupMenu();
    Bar()
    {
        // The expected values in the tests rest on these ids: 1xx is in File, 2xx in Edit, 301 is
        // the command on the bar itself. An expected {201} therefore means Copy was chosen.
        AppendMenuA(file, MF_STRING, 101, "&Open");
        AppendMenuA(file, MF_STRING, 102, "&Save");
        AppendMenuA(file, MF_STRING, 103, "E&xit");
        AppendMenuA(edit, MF_STRING, 201, "&Copy");
        AppendMenuA(edit, MF_STRING | MF_GRAYED, 202, "&Paste");
        AppendMenuA(view, MF_STRING, 401, "&Zoom");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        // Only the bar item is greyed, while Zoom inside the popup is enabled. A test that gets no
        // command from View thus shows that the popup itself was held back.
        AppendMenuA(bar, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(view), "&View");
        // Without MF_POPUP this item at position 3 opens nothing; choosing it sends 301 at once.
        AppendMenuA(bar, MF_STRING, 301, "&Help");
    }
};

class MenuBar : public WindowFixture
{
  protected:
    // A framed window showing a fresh bar (the window destroys it with itself).
    HWND MakeWithBar(int w = 320, int h = 200)
    {
        Bar b;
        HWND hwnd =
            CreateWindowExA(0, kRecordClass, "Bar", kFrame, 30, 30, w, h, nullptr, b.bar, nullptr, nullptr);
        m_windows.push_back(hwnd);
        // Injected keys go to the window with the focus. The messages of creation and focusing are
        // pumped and then dropped, in that order, so that what a test reads later comes from its
        // own input.
        SetFocus(hwnd);
        Pump();
        ClearRecords();
        return hwnd;
    }
    // The text goes with the press only, not with the release. Callers inject their whole sequence
    // first and pump afterwards, so a menu loop entered by the first key has to take the later
    // ones itself.
    void Press(UINT vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
    }
    void AltWith(UINT vk, const std::string& text)
    {
        // Alt stays down around the whole key press and comes up last. That late release must not
        // count as a tap of Alt alone, or it would close the popup that the key has just opened.
        m_display->InjectKey(VK_MENU, true);
        Press(vk, text);
        m_display->InjectKey(VK_MENU, false);
    }
    // The bar item's rectangle on the screen.
    RECT ItemOnScreen(HWND hwnd, int index)
    {
        RECT band, win;
        std::vector<RECT> items;
        // BarLayout answers in coordinates relative to the window's top-left corner, hence the
        // shift by the window's position: an item at left 4 in a window at 30 is at 34 on the
        // screen.
        EXPECT_TRUE(win32::menubar::BarLayout(hwnd, band, items));
        GetWindowRect(hwnd, &win);
        // at() throws on an index the bar does not have instead of reading past the vector.
        RECT r = items.at(index);
        OffsetRect(&r, win.left, win.top);
        return r;
    }
    void Click(int x, int y)
    {
        // The pointer is moved to the spot before the button goes down there, so hovering and
        // pressing agree on the item.
        m_display->InjectMouseMove(x, y);
        m_display->InjectButton(x, y, 1, true);
        m_display->InjectButton(x, y, 1, false);
    }
    std::vector<UINT> Commands(HWND hwnd)
    {
        std::vector<UINT> ids;
        // The id is in the low word of wParam. An empty result is a meaningful answer here:
        // several cases expect that no command was sent.
        for (const Record& r : Of(hwnd, {WM_COMMAND}))
            ids.push_back(LOWORD(r.wParam));
        return ids;
    }
    int MenuWindows()
    {
        int n = 0;
        // Walks the top-level windows in Z order and counts those of the menu class. Zero after a
        // loop means that no popup window was left behind.
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        {
            // A longer class name is cut to 15 characters, and the zero fill makes a failed call
            // compare as an empty string, so neither can overrun the buffer.
            char cls[16] = {};
            GetClassNameA(w, cls, sizeof cls);
            n += std::string(cls) == POPUPMENU_CLASS;
        }
        return n;
    }
};

int ClientHeight(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc.bottom - rc.top;
}

TEST_F(MenuBar, TheBarTakesItsRowsFromTheClientArea)
{
    HWND plain = Make(30, 30, 320, 200, kFrame);
    // The height without a menu is the baseline that every later height in this test is measured
    // against.
    const int full = ClientHeight(plain);
    const int row = GetSystemMetrics(SM_CYMENU);
    Bar b;
    ASSERT_TRUE(SetMenu(plain, b.bar));
    EXPECT_EQ(GetMenu(plain), b.bar);
    // At a width of 320 the four items fit one row, so exactly one menu height is lost; with a
    // full height of 170 and a row of 20 this would be 150. SetMenu alone has to bring this about,
    // as nothing else resizes the window.
    EXPECT_EQ(ClientHeight(plain), full - row);

    // Narrow, the items wrap to further rows, each taken from the client area.
    SetWindowPos(plain, nullptr, 0, 0, 130, 200, SWP_NOMOVE | SWP_NOZORDER);
    const int narrow = ClientHeight(plain);
    EXPECT_LT(narrow, full - row);
    // Together with the check before it this means at least two whole rows: less than one row's
    // loss is excluded above, and a remainder of 0 excludes a partial row.
    EXPECT_EQ((full - narrow) % row, 0);
    RECT band;
    std::vector<RECT> items;
    ASSERT_TRUE(win32::menubar::BarLayout(plain, band, items));
    // Ties the layout to the frame calculation: the band the items are drawn in is as high as the
    // room taken from the client area.
    EXPECT_EQ(band.bottom - band.top, full - narrow);
    EXPECT_GT(items.back().top, items.front().top);
    // BROVISTA_MENUBAR_WRAPPED keeps a picture of the wrapped bar.
    if (const char* env = std::getenv("BROVISTA_MENUBAR_WRAPPED"))
        win32::SaveWindowPng(plain, env);
    // Back to one row, so that the point just below the first item, used further down, lies in the
    // client area and not in a second row.
    SetWindowPos(plain, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER);

    // The point in the bar answers HTMENU; the client and caption stay theirs.
    RECT win;
    GetWindowRect(plain, &win);
    const RECT first = ItemOnScreen(plain, 0);
    const POINT in{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
    EXPECT_EQ(SendMessageA(plain, WM_NCHITTEST, 0, MAKELONG(in.x, in.y)), HTMENU);
    EXPECT_EQ(SendMessageA(plain, WM_NCHITTEST, 0, MAKELONG((win.left + win.right) / 2, win.top + 10)),
              HTCAPTION);
    EXPECT_EQ(SendMessageA(plain, WM_NCHITTEST, 0, MAKELONG(in.x, first.bottom + 2)), HTCLIENT);

    // Taken away, the client area gets the room back; a child has no bar.
    ASSERT_TRUE(SetMenu(plain, nullptr));
    EXPECT_EQ(ClientHeight(plain), full);
    HWND child = Make(0, 0, 50, 50, WS_CHILD | WS_VISIBLE, plain);
    // The handle is still valid here, since taking a menu off a window does not destroy it. The
    // refusal is therefore due to the child style.
    EXPECT_FALSE(SetMenu(child, b.bar));
    // The detached bar belongs to no window any more, so the test has to destroy it itself; its
    // popups go with it.
    DestroyMenu(b.bar);

    // A window made for AdjustWindowRectEx with a bar gets exactly the client area asked for.
    RECT want{0, 0, 250, 120};
    // TRUE adds room for one menu row only, so the result is exact as long as the items fit one
    // row at a client width of 250. The corners move outwards, which is why the size is taken as
    // right minus left and bottom minus top.
    AdjustWindowRectEx(&want, kFrame, TRUE, 0);
    HWND fitted = CreateWindowExA(0, kRecordClass, "Fit", kFrame, 10, 10, want.right - want.left,
                                  want.bottom - want.top, nullptr, Bar().bar, nullptr, nullptr);
    m_windows.push_back(fitted);
    EXPECT_EQ(ClientHeight(fitted), 120);
}

INT_PTR CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM)
{
    // FALSE leaves every message to the dialog's default handling.
    return FALSE;
}

// A dialog template (no font) naming the menu resource, or none.
std::vector<WORD> DialogWithMenu(const char* menu)
{
    // The words follow the order of DLGTEMPLATE: style, extended style, item count, position and
    // size, then menu, class and title. The reader finds each field by its place alone, so none
    // can be left out.
    std::vector<WORD> t;
    // Without DS_SETFONT no font data is expected after the title, so the template may end there.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.push_back(LOWORD(style));
    t.push_back(HIWORD(style));
    t.push_back(0); // extended style
    t.push_back(0);
    t.push_back(0); // no items
    for (WORD v : {WORD(10), WORD(10), WORD(160), WORD(80)})
        t.push_back(v);
    // The name is widened to one word per character and closed by the zero pushed next:
    // "context_menu" takes 12 words and the zero. For a null menu the loop writes nothing, and the
    // same zero alone says that there is no menu.
    for (const char* c = menu; c && *c; ++c)
        t.push_back(static_cast<WORD>(*c));
    t.push_back(0);
    t.push_back(0);                                           // the dialog class
    for (WORD c : {WORD('D'), WORD('l'), WORD('g'), WORD(0)}) // the title
        t.push_back(c);
    return t;
}

TEST_F(MenuBar, ADialogShowsItsTemplatesMenuAboveAClientAreaOfTheSameSize)
{
    // The two templates differ in the menu field only, so any difference in size between the
    // dialogs comes from the bar.
    const std::vector<WORD> plain = DialogWithMenu(nullptr), barred = DialogWithMenu("context_menu");
    HWND a = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(plain.data()), nullptr,
                                        NoProc, 0);
    HWND b = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(barred.data()), nullptr,
                                        NoProc, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetMenu(a), nullptr);
    const HMENU menu = GetMenu(b);
    ASSERT_TRUE(IsMenu(menu));
    EXPECT_GT(GetMenuItemCount(menu), 0);
    RECT ra, rb, wa, wb;
    GetClientRect(a, &ra);
    GetClientRect(b, &rb);
    GetWindowRect(a, &wa);
    GetWindowRect(b, &wb);
    EXPECT_EQ(rb.bottom, ra.bottom);
    EXPECT_EQ(rb.right, ra.right);
    // The client areas are equal, so the row for the menu has to be added to the outer height.
    EXPECT_EQ((wb.bottom - wb.top) - (wa.bottom - wa.top), GetSystemMetrics(SM_CYMENU));
    DestroyWindow(a);
    DestroyWindow(b);
    // The handle was fetched before the window was destroyed and is only asked about now, which is
    // how the test sees that the dialog owned its menu.
    EXPECT_FALSE(IsMenu(menu)) << "the bar goes with its window";
}

TEST_F(MenuBar, KeysMoveAlongTheBarAndChooseCommands)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<UINT, bool>> keys; // key, with Alt held
        // Take "Left wraps to the command item": Alt+F opens File at position 0, Left goes round
        // to Help at position 3, and Return sends 301. In "Right switches popups" the Edit popup
        // opens with Copy already selected, so Return alone gives 201.
        std::vector<UINT> expected;
    } cases[] = {
        {"Alt alone, Down opens File", {{VK_MENU, false}, {VK_DOWN, false}, {VK_RETURN, false}}, {101}},
        {"F10 then Right to Edit",
         {{VK_F10, false}, {VK_RIGHT, false}, {VK_DOWN, false}, {VK_RETURN, false}},
         {201}},
        {"Alt+F then a mnemonic", {{'F', true}, {'S', false}}, {102}},
        {"a greyed item sends nothing", {{'E', true}, {'P', false}}, {}},
        {"Right switches popups", {{'F', true}, {VK_RIGHT, false}, {VK_RETURN, false}}, {201}},
        {"Left wraps to the command item", {{'F', true}, {VK_LEFT, false}, {VK_RETURN, false}}, {301}},
        {"Escape keeps the bar",
         {{'F', true}, {VK_ESCAPE, false}, {VK_RIGHT, false}, {VK_DOWN, false}, {VK_RETURN, false}},
         {201}},
        {"two Escapes leave it", {{'F', true}, {VK_ESCAPE, false}, {VK_ESCAPE, false}, {'O', false}}, {}},
        {"letters in the bar", {{VK_MENU, false}, {'E', false}, {'C', false}}, {201}},
        {"a greyed popup does not open", {{'V', true}, {VK_DOWN, false}, {VK_RETURN, false}}, {}},
        {"Alt+H is the command item", {{'H', true}}, {301}},
    };
    for (const Case& c : cases)
    {
        // Each case has its own window, so neither records nor highlights can carry over from the
        // one before.
        HWND hwnd = MakeWithBar();
        for (const auto& [vk, alt] : c.keys)
        {
            // The added 32 turns the key code into its lower-case letter, 'F' (70) into 'f' (102).
            // This holds because the entries with Alt are letters only.
            if (alt)
                AltWith(vk, std::string(1, static_cast<char>(vk + ('a' - 'A'))));
            else
                Press(vk);
        }
        Pump();
        EXPECT_EQ(Commands(hwnd), c.expected) << c.what;
        // Checked for the cases without a command too: a loop left by Escape or ended on a greyed
        // item must also take its popups down.
        EXPECT_EQ(MenuWindows(), 0) << c.what;
        // The bar's highlight is gone with the loop.
        for (int i = 0; i < GetMenuItemCount(GetMenu(hwnd)); ++i)
            EXPECT_FALSE(GetMenuState(GetMenu(hwnd), i, MF_BYPOSITION) & MF_HILITE) << c.what;
        DestroyWindow(hwnd);
        Pump();
    }
}

TEST_F(MenuBar, TheMouseOpensPopupsBelowTheirItemsAndChooses)
{
    struct Case
    {
        const char* what;
        std::vector<int> barClicks; // items pressed on the bar, in order (-1: only moved over Edit)
        int popupRow;               // row of the last popup clicked, -1 none
        std::vector<UINT> expected;
    } cases[] = {
        {"File, Open", {0}, 0, {101}},
        {"Edit, Copy", {1}, 0, {201}},
        {"Edit, greyed Paste", {1}, 1, {}},
        {"File, then over to Edit, Copy", {0, -1}, 0, {201}},
        {"a command on the bar", {3}, -1, {301}},
        {"pressing the open item closes it", {0, 0}, -1, {}},
    };
    for (const Case& c : cases)
    {
        HWND hwnd = MakeWithBar();
        // The item whose popup should be open after the steps so far. For {0, -1} it becomes 0
        // with the click on File, then 1 as the pointer moves over Edit, and the row is then
        // looked for below Edit.
        int open = -1;
        for (int item : c.barClicks)
        {
            const RECT r = ItemOnScreen(hwnd, item < 0 ? 1 : item);
            const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            if (item < 0)
                m_display->InjectMouseMove(x, y);
            else
                Click(x, y);
            open = item < 0 ? 1 : item;
        }
        // With -1 the bar clicks are the whole case: Help sends its command without a popup, and a
        // second press on File closes the popup again.
        if (c.popupRow >= 0)
        {
            // The popup's top-left corner is the item's bottom-left; its rows start inside the edge.
            const RECT r = ItemOnScreen(hwnd, open);
            // The pointer first enters the popup near its top edge, then clicks. Row 0 is hit 12
            // pixels below the bar item and row 1 at 12 + 17 = 29, so the step of 17 has to follow
            // the height of a popup row.
            m_display->InjectMouseMove(r.left + 30, r.bottom + 6);
            Click(r.left + 30, r.bottom + 12 + c.popupRow * 17);
        }
        Pump();
        EXPECT_EQ(Commands(hwnd), c.expected) << c.what;
        EXPECT_EQ(MenuWindows(), 0) << c.what;
        DestroyWindow(hwnd);
        Pump();
    }
}

TEST_F(MenuBar, AWindowDestroyedByItsOwnNotificationEndsTheLoop)
{
    // All three messages reach the owner before any command is sent. After each of them the loop
    // has to notice that its window is gone.
    for (UINT when : {WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT})
    {
        HWND hwnd = MakeWithBar();
        SetHandler(hwnd,
                   [when](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT>
                   {
                       if (msg == when)
                           DestroyWindow(h);
                       return std::nullopt;
                   });
        AltWith('F', "f");
        // These keys would choose an item of File if the loop were still running, so an empty
        // command list shows that it stopped.
        Press(VK_DOWN);
        Press(VK_RETURN);
        Pump();
        EXPECT_FALSE(IsWindow(hwnd)) << when;
        EXPECT_EQ(MenuWindows(), 0) << when;
        // The handle is dead by now and serves only to look up the records.
        EXPECT_TRUE(Of(hwnd, {WM_COMMAND}).empty()) << when;
    }
}

TEST_F(MenuBar, TheOwnerHearsTheLoopInOrder)
{
    HWND hwnd = MakeWithBar();
    const HMENU bar = GetMenu(hwnd);
    // The rectangle is taken before the first click, while no menu loop is running.
    const RECT r = ItemOnScreen(hwnd, 1);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Click(r.left + 30, r.bottom + 12);
    Pump();
    // Only these five messages are picked out, so menu selection and idle messages in between do
    // not shift the indexes used below.
    const std::vector<Record> seen =
        Of(hwnd, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_ENTERMENULOOP));
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(FALSE)); // not a popup of TrackPopupMenu
    EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(seen[1].wParam, reinterpret_cast<WPARAM>(bar));
    EXPECT_EQ(seen[2].msg, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(seen[2].wParam, reinterpret_cast<WPARAM>(GetSubMenu(bar, 1)));
    // The low word is the popup's position in its parent, 1 for Edit. The high word would mark the
    // system menu, which the Alt+Space test looks at.
    EXPECT_EQ(LOWORD(seen[2].lParam), 1);
    EXPECT_EQ(seen[3].msg, static_cast<UINT>(WM_EXITMENULOOP));
    // The command comes after the end of the loop, so an owner that opens a dialog from it is no
    // longer inside the menu's modal state.
    EXPECT_EQ(seen[4].msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(seen[4].wParam), 201);

    // The bar item was announced as a popup by its position; the close as 0xFFFF with no menu.
    const std::vector<Record> selects = Of(hwnd, {WM_MENUSELECT});
    // Only the first and the last selection are fixed; how many come between them depends on the
    // pointer's path.
    ASSERT_GE(selects.size(), 2u);
    EXPECT_EQ(LOWORD(selects.front().wParam), 1);
    EXPECT_TRUE(HIWORD(selects.front().wParam) & MF_POPUP);
    EXPECT_EQ(selects.front().lParam, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(HIWORD(selects.back().wParam), 0xFFFF);
    EXPECT_EQ(selects.back().lParam, 0);
}

TEST_F(MenuBar, AltSpaceOpensTheSystemMenuWithOrWithoutABar)
{
    for (bool withBar : {true, false})
    {
        HWND hwnd = withBar ? MakeWithBar() : Make(30, 30, 300, 200, kFrame);
        // The window from Make has not been given the focus yet, and without it Alt+Space would
        // not reach it.
        SetFocus(hwnd);
        Pump();
        ClearRecords();
        // Answering WM_CLOSE with 0 keeps the default handling from destroying the window, which
        // the test still needs for its checks and destroys itself.
        SetHandler(hwnd,
                   [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT>
                   { return msg == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt; });
        AltWith(VK_SPACE, " ");
        Press('C');
        Pump();
        const std::vector<Record> popups = Of(hwnd, {WM_INITMENUPOPUP});
        ASSERT_EQ(popups.size(), 1u) << withBar;
        EXPECT_EQ(HIWORD(popups[0].lParam), 1) << "the system menu";
        bool closed = false;
        // The low four bits of wParam are used by the system and have to be masked off: 0xF063
        // becomes 0xF060, which is SC_CLOSE. The loop looks for one match because opening the menu
        // from the keyboard can produce a system command as well.
        for (const Record& r : Of(hwnd, {WM_SYSCOMMAND}))
            closed |= (r.wParam & 0xFFF0) == SC_CLOSE;
        EXPECT_TRUE(closed) << withBar;
        // A choice from the system menu arrives as WM_SYSCOMMAND and must not appear as an
        // ordinary command too.
        EXPECT_TRUE(Commands(hwnd).empty());
        DestroyWindow(hwnd);
        Pump();
    }
    // Alt alone on a window without a bar starts nothing.
    HWND plain = Make(30, 30, 300, 200, kFrame);
    SetFocus(plain);
    Pump();
    ClearRecords();
    Press(VK_MENU);
    Pump();
    EXPECT_TRUE(Of(plain, {WM_ENTERMENULOOP}).empty());
}

TEST_F(MenuBar, CueStateReachesEveryWindowBelowTheTop)
{
    // The tree is top, then child, then button and grandchild side by side, so a state can be
    // asked for in one branch and checked in the other.
    HWND top = Make(30, 30, 300, 200, kFrame);
    HWND child = Make(5, 5, 200, 100, WS_CHILD | WS_VISIBLE, top);
    // For a child window the menu argument carries its id, here 7, not a menu.
    HWND button = CreateWindowExA(0, "Button", "&Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 80, 24,
                                  child, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    HWND grandchild = Make(100, 5, 50, 50, WS_CHILD | WS_VISIBLE, child);
    ClearRecords();

    // Asked from the bottom, decided at the top, told to all.
    SendMessageA(grandchild, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    for (HWND w : {top, child, grandchild, button})
        EXPECT_EQ(SendMessageA(w, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL | UISF_HIDEFOCUS);
    // Exactly one message each: the top window decides once and the news goes down the tree once.
    // The button is of a system class and is checked by its state only.
    for (HWND w : {top, child, grandchild})
        EXPECT_EQ(Of(w, {WM_UPDATEUISTATE}).size(), 1u);

    // Clearing one flag keeps the other: 3 (both hidden) without 1 (focus) leaves 2 (mnemonics).
    SendMessageA(button, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    for (HWND w : {top, child, grandchild, button})
        EXPECT_EQ(SendMessageA(w, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);

    // A child made now starts with its parent's state; a sibling subtree told alone stays apart.
    HWND late = Make(0, 60, 20, 20, WS_CHILD | WS_VISIBLE, child);
    EXPECT_EQ(SendMessageA(late, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);
    // WM_UPDATEUISTATE works downwards from its receiver, unlike WM_CHANGEUISTATE, which is passed
    // up first. The top window therefore keeps its flag.
    SendMessageA(grandchild, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    EXPECT_EQ(SendMessageA(grandchild, WM_QUERYUISTATE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(top, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);

    // An unknown action changes nothing and reaches no one.
    ClearRecords();
    // The defined actions are 1 to 3, so 9 is none of them.
    SendMessageA(grandchild, WM_CHANGEUISTATE, MAKEWPARAM(9, UISF_HIDEFOCUS), 0);
    EXPECT_TRUE(Of(top, {WM_UPDATEUISTATE}).empty());
    EXPECT_EQ(SendMessageA(top, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);

    SendMessageA(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    // The grandchild had gone to 0 on its own; the state set from the top brings it back in line
    // with the others.
    for (HWND w : {top, child, grandchild, button, late})
        EXPECT_EQ(SendMessageA(w, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS | UISF_HIDEACCEL);

    // Alt pressed in the button shows the mnemonics in the whole window; the focus stays hidden.
    SetFocus(button);
    m_display->InjectKey(VK_MENU, true);
    m_display->InjectKey(VK_MENU, false);
    Pump();
    for (HWND w : {top, child, grandchild, button, late})
        EXPECT_EQ(SendMessageA(w, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS);
}

TEST_F(MenuBar, ShowsItsItemsAndTheOpenPopupBelowTheHighlightedOne)
{
    HWND hwnd = MakeWithBar(300, 160);
    raster::OwnedSurface frame, popup;
    RECT popupRect{};
    // The popup exists only while the loop runs, so both pictures are taken from inside it, on the
    // first idle message, whose lParam is the menu's window. The locals are captured by reference
    // to carry the pictures out.
    SetHandler(hwnd,
               [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (msg == WM_ENTERIDLE && popup.IsEmpty())
                   {
                       HWND menu = reinterpret_cast<HWND>(l);
                       frame = win32::ReadWindowPixels(hwnd);
                       popup = win32::ReadWindowPixels(menu);
                       GetWindowRect(menu, &popupRect);
                       // No key is injected to close the menu, so without this the loop would go
                       // on waiting. It comes after the rectangle and the pixels have been read.
                       EndMenu();
                   }
                   return std::nullopt;
               });
    AltWith('E', "e");
    Pump();
    ASSERT_FALSE(frame.IsEmpty());
    ASSERT_FALSE(popup.IsEmpty());

    // One picture of both, as the screen shows them.
    RECT win;
    GetWindowRect(hwnd, &win);
    // The picture runs from the window's corner to the farther edge of the two: a window from 30
    // to 330 and a popup ending at 200 give a width of 300.
    const int w = std::max<int>(win.right, popupRect.right) - win.left;
    const int h = std::max<int>(win.bottom, popupRect.bottom) - win.top;
    raster::OwnedSurface shot(w, h, 0xFF808080u);
    // Copies are clipped at the right and the bottom only, so the offsets must not be negative;
    // the popup hangs below a bar item and meets this. The alpha byte is forced to full for every
    // pixel copied.
    auto put = [&](const raster::Surface& s, int ox, int oy)
    {
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (ox + x < w && oy + y < h)
                    shot.Row(oy + y)[ox + x] = s.Row(y)[x] | 0xFF000000u;
    };
    put(frame, 0, 0);
    // The popup is copied second, so it covers the frame where they overlap.
    put(popup, popupRect.left - win.left, popupRect.top - win.top);
    const char* env = std::getenv("BROVISTA_MENUBAR_SAMPLE");
    const std::string file = env && *env ? env : testenv::MakeScratchDir("menubar") + "bar.png";
    ASSERT_TRUE(display::SavePng(shot, file, display::PngAlpha::Opaque));

    // The highlighted Edit item sits in the bar, the popup's top-left at its bottom-left.
    const RECT edit = ItemOnScreen(hwnd, 1);
    EXPECT_EQ(popupRect.left, edit.left);
    EXPECT_EQ(popupRect.top, edit.bottom);
    const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    // COLORREF keeps red in the low byte, the pixels keep it in the high one: RGB(10, 36, 106) is
    // 0x6A240A as a COLORREF and 0x0A246A as a pixel.
    const uint32_t highlight = (GetRValue(hl) << 16) | (GetGValue(hl) << 8) | GetBValue(hl);
    const COLORREF mc = GetSysColor(COLOR_MENU);
    const uint32_t menu = (GetRValue(mc) << 16) | (GetGValue(mc) << 8) | GetBValue(mc);
    // One pixel in from the corner is background, clear of the item's text.
    EXPECT_EQ(PixelAt(frame, edit.left - win.left + 1, edit.top - win.top + 1), highlight);
    const RECT file0 = ItemOnScreen(hwnd, 0);
    EXPECT_EQ(PixelAt(frame, file0.left - win.left + 1, file0.top - win.top + 1), menu);
    // Some text in every item: darker pixels inside the File item.
    int ink = 0;
    // Counts pixels that are exactly black. More than 10 are asked for, so that a stray dot does
    // not pass for a label.
    for (int y = file0.top; y < file0.bottom; ++y)
        for (int x = file0.left; x < file0.right; ++x)
            ink += PixelAt(frame, x - win.left, y - win.top) == 0;
    EXPECT_GT(ink, 10);
}

} // namespace
