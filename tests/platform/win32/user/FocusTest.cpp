// Focus and activation: the message order on a click and on SetFocus, WM_MOUSEACTIVATE answers,
// the program's activation, and windows that are hidden or destroyed while they hold focus or
// activation.
#include "InputTestSupport.h"

#include <thread>

using namespace inputtest;

namespace
{

class FocusInput : public InputFixture
{
  protected:
    // The activation and focus messages, as (window, message, wParam) in the order they came.
    std::vector<Logged> Sequence()
    {
        return Take({WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS,
                     WM_SETCURSOR, WM_LBUTTONDOWN});
    }
};

struct Expected
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
};

void ExpectSequence(const std::vector<Logged>& got, const std::vector<Expected>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(got[i].hwnd, want[i].hwnd);
        EXPECT_EQ(got[i].msg, want[i].msg);
        EXPECT_EQ(got[i].wParam, want[i].wParam);
    }
}

WPARAM W(HWND h)
{
    return reinterpret_cast<WPARAM>(h);
}

} // namespace

TEST_F(FocusInput, ClickOnAnInactiveWindowsChildActivatesThenFocusesThenDelivers)
{
    HWND a = Make(0, 0, 200, 200);
    HWND b = Make(300, 0, 200, 200);
    HWND c = Make(10, 10, 50, 50, kPlainClass, WS_CHILD | WS_VISIBLE, b);
    SetForegroundWindow(a);
    ASSERT_EQ(GetActiveWindow(), a);
    ASSERT_EQ(GetFocus(), a);
    Move(320, 20);
    Pump();
    Take();

    Press(320, 20);
    Pump();
    auto got = Sequence();
    ExpectSequence(got, {
                            {c, WM_MOUSEACTIVATE, W(b)},
                            {a, WM_NCACTIVATE, FALSE},
                            {a, WM_ACTIVATE, WA_INACTIVE},
                            {b, WM_NCACTIVATE, TRUE},
                            {b, WM_ACTIVATE, WA_CLICKACTIVE},
                            {a, WM_KILLFOCUS, W(b)},
                            {b, WM_SETFOCUS, W(a)},
                            {c, WM_SETCURSOR, W(c)},
                            {c, WM_LBUTTONDOWN, MK_LBUTTON},
                        });
    if (got.size() == 9)
    {
        EXPECT_EQ(got[0].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
        EXPECT_EQ(got[2].lParam, reinterpret_cast<LPARAM>(b)); // the window that takes over
        EXPECT_EQ(got[4].lParam, reinterpret_cast<LPARAM>(a)); // the window that had it
    }
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetForegroundWindow(), b);
    Release(320, 20);

    // Clicking the child of the active window asks WM_MOUSEACTIVATE again but changes nothing.
    m_clock.Advance(1000);
    Pump();
    Take();
    Press(320, 20);
    Pump();
    ExpectSequence(Sequence(), {
                                   {c, WM_MOUSEACTIVATE, W(b)},
                                   {c, WM_SETCURSOR, W(c)},
                                   {c, WM_LBUTTONDOWN, MK_LBUTTON},
                               });
    Release(320, 20);
    // The active window itself is not asked.
    m_clock.Advance(1000);
    Move(450, 150);
    Pump();
    Take();
    Press(450, 150);
    Pump();
    ExpectSequence(Sequence(), {
                                   {b, WM_SETCURSOR, W(b)},
                                   {b, WM_LBUTTONDOWN, MK_LBUTTON},
                               });
    Release(450, 150);
}

TEST_F(FocusInput, MouseActivateAnswersDecideActivationAndDelivery)
{
    struct Case
    {
        LRESULT answer;
        bool activates;
        bool delivered;
    } cases[] = {
        {MA_ACTIVATE, true, true},
        {MA_ACTIVATEANDEAT, true, false},
        {MA_NOACTIVATE, false, true},
        {MA_NOACTIVATEANDEAT, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("answer " + std::to_string(c.answer));
        HWND a = Make(0, 0, 200, 200);
        HWND b = Make(300, 0, 200, 200);
        Behaviours()[b].mouseActivate = c.answer;
        SetForegroundWindow(a);
        Pump();
        Take();
        Press(400, 100);
        Pump();
        EXPECT_EQ(GetActiveWindow() == b, c.activates);
        EXPECT_EQ(Of(b, WM_LBUTTONDOWN).size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(Of(b, WM_SETCURSOR).empty(), false);
        Release(400, 100);
        m_clock.Advance(1000);
        Pump();
        DestroyWindow(b);
        DestroyWindow(a);
        Pump();
    }
}

TEST_F(FocusInput, FirstActivationTellsEveryTopLevelWindowThatTheProgramIsActive)
{
    HWND a = Make(0, 0, 100, 100);
    HWND hidden = Make(200, 0, 100, 100, kPlainClass, WS_POPUP);
    StartInactive();
    ASSERT_EQ(GetActiveWindow(), nullptr);
    ASSERT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(SetActiveWindow(a), nullptr);
    auto got = Sequence();
    ASSERT_EQ(got.size(), 5u);
    // WM_ACTIVATEAPP goes to every top-level window of the thread, hidden ones too, before the
    // window itself is activated.
    std::set<HWND> told;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(got[i].msg, static_cast<UINT>(WM_ACTIVATEAPP));
        EXPECT_EQ(got[i].wParam, static_cast<WPARAM>(TRUE));
        told.insert(got[i].hwnd);
    }
    EXPECT_EQ(told, (std::set<HWND>{a, hidden}));
    ExpectSequence({got.begin() + 2, got.end()}, {
                                                     {a, WM_NCACTIVATE, TRUE},
                                                     {a, WM_ACTIVATE, WA_ACTIVE},
                                                     {a, WM_SETFOCUS, 0},
                                                 });
    // Deactivating the program: the window, then the program, then the focus.
    EXPECT_EQ(SetActiveWindow(nullptr), a);
    got = Sequence();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_NCACTIVATE));
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(WA_INACTIVE));
    EXPECT_EQ(got[2].msg, static_cast<UINT>(WM_ACTIVATEAPP));
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(got[4].msg, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(FocusInput, SetFocusKillsThenSetsAndReturnsTheWindowBefore)
{
    HWND top = Make(0, 0, 300, 300);
    HWND one = Make(0, 0, 50, 50, kPlainClass, WS_CHILD | WS_VISIBLE, top);
    HWND two = Make(60, 0, 50, 50, kPlainClass, WS_CHILD | WS_VISIBLE, top);
    SetForegroundWindow(top);
    EXPECT_EQ(SetFocus(one), top);
    Take();
    EXPECT_EQ(SetFocus(two), one);
    ExpectSequence(Sequence(), {{one, WM_KILLFOCUS, W(two)}, {two, WM_SETFOCUS, W(one)}});
    EXPECT_EQ(GetFocus(), two);
    // Focusing the focus window again sends nothing.
    EXPECT_EQ(SetFocus(two), two);
    EXPECT_TRUE(Sequence().empty());

    // Refused: a disabled window, a window of another thread, no window at all.
    EnableWindow(one, FALSE);
    EXPECT_EQ(SetFocus(one), nullptr);
    EXPECT_EQ(GetFocus(), two);
    std::thread(
        [&]
        {
            EXPECT_EQ(SetFocus(top), nullptr);
            EXPECT_EQ(GetFocus(), nullptr); // focus is the calling thread's
        })
        .join();
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x7654321)), nullptr);
    EXPECT_EQ(GetFocus(), two);
    Take();
    EXPECT_EQ(SetFocus(nullptr), two);
    ExpectSequence(Sequence(), {{two, WM_KILLFOCUS, 0}});
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(FocusInput, SetFocusOnAnInactiveTopLevelActivatesItFirst)
{
    HWND a = Make(0, 0, 100, 100);
    HWND b = Make(200, 0, 200, 200);
    HWND child = Make(0, 0, 50, 50, kPlainClass, WS_CHILD | WS_VISIBLE, b);
    SetForegroundWindow(a);
    Take();
    EXPECT_EQ(SetFocus(child), a);
    ExpectSequence(Sequence(), {
                                   {a, WM_NCACTIVATE, FALSE},
                                   {a, WM_ACTIVATE, WA_INACTIVE},
                                   {b, WM_NCACTIVATE, TRUE},
                                   {b, WM_ACTIVATE, WA_ACTIVE},
                                   {a, WM_KILLFOCUS, W(b)},
                                   {b, WM_SETFOCUS, W(a)},
                                   {b, WM_KILLFOCUS, W(child)},
                                   {child, WM_SETFOCUS, W(b)},
                               });
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), child);
}

TEST_F(FocusInput, AHiddenFocusedChildGivesTheFocusToItsParent)
{
    HWND top = Make(0, 0, 300, 300);
    HWND child = Make(0, 0, 50, 50, kPlainClass, WS_CHILD | WS_VISIBLE, top);
    HWND grandchild = Make(0, 0, 20, 20, kPlainClass, WS_CHILD | WS_VISIBLE, child);
    SetForegroundWindow(top);
    SetFocus(grandchild);
    Take();
    // Hiding an ancestor of the focus window takes the focus out of it.
    ShowWindow(child, SW_HIDE);
    auto got = Sequence();
    ExpectSequence(got, {{grandchild, WM_KILLFOCUS, W(top)}, {top, WM_SETFOCUS, W(grandchild)}});
    EXPECT_EQ(GetFocus(), top);
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(FocusInput, ADestroyedFocusedChildGivesTheFocusToItsParent)
{
    HWND top = Make(0, 0, 300, 300);
    HWND child = Make(0, 0, 50, 50, kPlainClass, WS_CHILD | WS_VISIBLE, top);
    SetForegroundWindow(top);
    SetFocus(child);
    Take();
    DestroyWindow(child);
    auto kill = Of(child, WM_KILLFOCUS);
    EXPECT_EQ(kill.size(), 1u);
    EXPECT_EQ(Of(top, WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(FocusInput, AHiddenOrDestroyedActiveWindowHandsActivationToItsOwnerOrTheNextWindow)
{
    HWND owner = Make(0, 0, 300, 300);
    HWND other = Make(400, 0, 100, 100);
    HWND dialog = Make(50, 50, 100, 100, kPlainClass, WS_POPUP | WS_VISIBLE, owner);
    SetForegroundWindow(other);
    SetForegroundWindow(owner);
    SetForegroundWindow(dialog);
    ASSERT_EQ(GetActiveWindow(), dialog);
    Take();
    // The owner takes over, even though another window was active more recently than it.
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
    auto got = Sequence();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].hwnd, dialog);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_NCACTIVATE));
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(got[1].lParam, reinterpret_cast<LPARAM>(owner));
    // The program stays active: no WM_ACTIVATEAPP.
    for (const Logged& l : got)
        EXPECT_NE(l.msg, static_cast<UINT>(WM_ACTIVATEAPP));

    // Without an owner the topmost other window that can be active follows.
    Take();
    DestroyWindow(owner); // its owned dialog goes with it
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetForegroundWindow(), other);

    // The last window going leaves the program inactive.
    Take();
    DestroyWindow(other);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(FocusInput, TheDisplaysKeyboardFocusActivatesAndDeactivates)
{
    HWND a = Make(0, 0, 100, 100);
    HWND b = Make(200, 0, 100, 100);
    SetForegroundWindow(a);
    EXPECT_EQ(m_display->FocusWindow(), win32::NativeIdOfWindow(a));
    Pump();
    Take();
    // The window manager gives b the keyboard.
    m_display->Raise(win32::NativeIdOfWindow(b));
    Pump();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);
    auto appMessages = Take({WM_ACTIVATEAPP});
    EXPECT_TRUE(appMessages.empty() || appMessages.size() == 4u); // a brief out-and-in is allowed

    // Another program takes it: ours goes inactive.
    win32::keyboard::SetAsyncKeyDown(VK_LSHIFT, true);
    display::Event out;
    out.kind = display::Event::Kind::FocusOut;
    out.window = win32::NativeIdOfWindow(b);
    m_display->Inject(out);
    Pump();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    auto deactivated = Of(a, WM_ACTIVATEAPP);
    ASSERT_EQ(deactivated.size(), 1u);
    EXPECT_EQ(deactivated[0].wParam, static_cast<WPARAM>(FALSE));
    // Keys held then are not seen to go up: none stays down.
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
}

// The display's keyboard follows the program's own activation: a dialog shown takes it, also one
// activated before it shows, and the owner gets it back when the dialog goes; a window shown
// without activation does not take it. What the display reported before, and the program has
// moved on from, does not move the activation back.
TEST_F(FocusInput, TheDisplaysKeyboardFollowsTheProgramsActivation)
{
    HWND owner = Make(0, 0, 300, 300);
    SetForegroundWindow(owner);
    Pump();
    ASSERT_EQ(m_display->FocusWindow(), win32::NativeIdOfWindow(owner));
    HWND dialog = Make(50, 50, 100, 100, kPlainClass, WS_POPUP, owner);
    SetActiveWindow(dialog); // still hidden: activated first, shown next
    EXPECT_EQ(m_display->FocusWindow(), win32::NativeIdOfWindow(owner));
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(m_display->FocusWindow(), win32::NativeIdOfWindow(dialog));
    HWND quiet = Make(400, 0, 100, 100, kPlainClass, WS_POPUP, owner);
    ShowWindow(quiet, SW_SHOWNOACTIVATE);
    EXPECT_EQ(m_display->FocusWindow(), win32::NativeIdOfWindow(dialog));
    Pump();
    EXPECT_EQ(GetActiveWindow(), dialog);
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(m_display->FocusWindow(), win32::NativeIdOfWindow(owner));
    // Two activations in a row before the display's news of the first is read: the second holds.
    SetActiveWindow(quiet);
    SetActiveWindow(owner);
    Pump();
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(m_display->FocusWindow(), win32::NativeIdOfWindow(owner));
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(FocusInput, SetForegroundWindowOfANonWindowFails)
{
    EXPECT_FALSE(SetForegroundWindow(nullptr));
    EXPECT_FALSE(SetForegroundWindow(reinterpret_cast<HWND>(0x7654321)));
}
