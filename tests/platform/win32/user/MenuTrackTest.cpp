// The popup menu loop on the headless display: keys and mouse queued or injected while the menu
// shows, the notifications of the owner, WM_COMMAND or the returned id, owner-drawn items, and
// the look of a menu with columns and a background of its own.
#include "Png.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"
#include "scripted.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace wndtest;

namespace
{

// Open, separator, Save, Disabled (greyed), More > {Alpha, Beta}, Exit (checked)
struct TrackMenu
{
    // Item positions count the separator: Open 0, separator 1, Save 2, Disabled 3, More 4, Exit 5.
    // Several tests rely on these numbers, because Windows names an item that opens a popup by its
    // position and not by an id.
    HMENU menu = CreatePopupMenu();
    HMENU more = CreatePopupMenu();
    TrackMenu()
    {
        AppendMenuA(more, MF_STRING, 201, "&Alpha");
        AppendMenuA(more, MF_STRING, 202, "&Beta");
        AppendMenuA(menu, MF_STRING, 101, "&Open");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, 102, "&Save\tCtrl+S");
        AppendMenuA(menu, MF_STRING | MF_GRAYED, 103, "Disa&bled");
        // With MF_POPUP the id argument carries the handle of the submenu. From here on "more"
        // belongs to "menu".
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "&More");
        AppendMenuA(menu, MF_STRING | MF_CHECKED, 104, "E&xit");
    }
    // DestroyMenu also destroys attached submenus, so "more" must not be destroyed separately. A
    // test that has already destroyed the menu sets the handle to null before this destructor
    // runs.
    ~TrackMenu() { DestroyMenu(menu); }
};

class MenuTrack : public WindowFixture
{
  protected:
    void SetUp() override
    {
        // Creating and focusing the owner produces messages of its own. They are pumped first and
        // the records cleared last, so that a test finds only what its menu caused.
        WindowFixture::SetUp();
        m_owner = Make(20, 20, 300, 200);
        SetFocus(m_owner);
        Pump();
        ClearRecords();
    }
    void TearDown() override
    {
        // The hook is removed before the base class tears down, because a test may have installed
        // a lambda that refers to locals which no longer exist by now.
        win32::SetScriptedAnswers({});
        WindowFixture::TearDown();
    }

    // Queues a press and a release for each key and returns without waiting. The keys are read
    // only when the next TrackPopupMenu runs its loop, so no Pump may come between this call and
    // the menu. Letters are passed as upper-case characters, which equal their virtual key codes.
    void Keys(const std::vector<UINT>& vks)
    {
        for (UINT vk : vks)
        {
            m_display->InjectKey(vk, true);
            m_display->InjectKey(vk, false);
        }
    }
    // Menu windows still on the screen.
    int MenuWindows()
    {
        int n = 0;
        // Walks the top-level windows in z-order from the topmost one. The buffer holds 15
        // characters and the terminator; a longer class name is cut short. Each match adds 1
        // through the bool.
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        {
            char cls[16] = {};
            GetClassNameA(w, cls, sizeof cls);
            n += std::string(cls) == POPUPMENU_CLASS;
        }
        return n;
    }

    // The window that each test passes as the menu's owner, unless it makes another. Its recorded
    // messages are what Of() returns, and SetHandler lets a test act from inside a notification.
    HWND m_owner = nullptr;
};

TEST_F(MenuTrack, KeysQueuedBeforeTheCallChooseTheItem)
{
    struct Case
    {
        std::vector<UINT> keys;
        // The id expected from TPM_RETURNCMD; 0 stands for a menu that ended without a choice.
        UINT expected;
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, 101},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, 102},        // the separator is skipped
        {{VK_UP, VK_RETURN}, 104},                   // from nothing, Up starts at the end
        {{VK_DOWN, VK_UP, VK_RETURN}, 104},          // and wraps
        {{'S'}, 102},                                // a mnemonic chooses at once
        {{'B'}, 0},                                  // a disabled item does nothing
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 0}, // nor does Enter on it
        {{'M', VK_DOWN, VK_RETURN}, 202},            // the submenu opens on its first item
        {{'M', 'B'}, 202},                           // mnemonics of the open submenu
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, 201},
        {{'M', VK_LEFT, VK_DOWN, VK_RETURN}, 104},   // Left closes the submenu only
        {{'M', VK_ESCAPE, VK_DOWN, VK_RETURN}, 104}, // so does Escape in a submenu
        {{VK_DOWN, VK_ESCAPE, VK_RETURN}, 0},        // Escape at the top ends the menu
        {{VK_DOWN, VK_MENU, VK_RETURN}, 0},          // so does Alt
    };
    // One menu serves the whole table, so the cases must not change it. Example: Down four times
    // passes Open, Save, Disabled and More, Right opens the submenu on Alpha, and Return gives
    // 201.
    TrackMenu m;
    for (const Case& c : cases)
    {
        // A sequence such as a lone 'B' chooses nothing and leaves the menu open with no input.
        // The call still returns, because an idle menu on the headless display is dismissed, and
        // the result is then 0.
        Keys(c.keys);
        const BOOL got = TrackPopupMenu(m.menu, TPM_RETURNCMD | TPM_NONOTIFY, 40, 40, 0, m_owner, nullptr);
        EXPECT_EQ(static_cast<UINT>(got), c.expected) << "case " << (&c - cases);
        EXPECT_EQ(MenuWindows(), 0);
        // In {Down, Escape, Return} the menu is over before Return is used. Without this pump such
        // a leftover key could reach the menu of the next case.
        Pump(); // what the menu left in the queue
    }
}

TEST_F(MenuTrack, TheOwnerIsToldAndGetsTheCommandAfterwards)
{
    TrackMenu m;
    // 'M' opens More and 'A' then chooses Alpha in it, so the command to expect is 201.
    Keys({'M', 'A'});
    // Without TPM_RETURNCMD the result tells only success or failure; the chosen id travels in
    // WM_COMMAND.
    ASSERT_TRUE(TrackPopupMenu(m.menu, TPM_LEFTALIGN, 40, 40, 0, m_owner, nullptr));
    // WM_COMMAND is part of the filter on purpose: if it were sent while the loop runs it would
    // show up in this list, although it belongs after the loop.
    std::vector<Record> seen = Of(m_owner, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT,
                                            WM_EXITMENULOOP, WM_COMMAND});
    // Guards the indexing below, both from the front and from the back.
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_ENTERMENULOOP));
    // TRUE in wParam marks a loop that was started by TrackPopupMenu and not from a menu bar.
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(seen[2].msg, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(seen[2].wParam, reinterpret_cast<WPARAM>(m.menu));
    // Selecting "More" names the popup by its position; its own popup is announced.
    bool sawMoreSelected = false, sawMoreOpened = false, sawAlphaSelected = false;
    for (const Record& r : seen)
    {
        // The low word of wParam is a position when MF_POPUP is set in the high word, and an id
        // otherwise. That is why More is looked for as 4 and Alpha as 201. lParam is the menu that
        // contains the item. The flags are assigned and not accumulated, so the last matching
        // record decides.
        if (r.msg == WM_MENUSELECT && (r.wParam & 0xFFFF) == 4 && ((r.wParam >> 16) & MF_POPUP))
            sawMoreSelected = r.lParam == reinterpret_cast<LPARAM>(m.menu);
        // For WM_INITMENUPOPUP, wParam is the menu about to open and the low word of lParam is the
        // position of the item that opens it. The high word is 0, as this is no window menu, so
        // the whole value equals 4.
        if (r.msg == WM_INITMENUPOPUP && r.wParam == reinterpret_cast<WPARAM>(m.more))
            sawMoreOpened = r.lParam == 4;
        if (r.msg == WM_MENUSELECT && (r.wParam & 0xFFFF) == 201)
            sawAlphaSelected = r.lParam == reinterpret_cast<LPARAM>(m.more);
    }
    EXPECT_TRUE(sawMoreSelected);
    EXPECT_TRUE(sawMoreOpened);
    EXPECT_TRUE(sawAlphaSelected);
    EXPECT_EQ(seen[seen.size() - 2].msg, static_cast<UINT>(WM_MENUSELECT));
    // Flags of 0xFFFF in the high word with no item in the low word are the way WM_MENUSELECT
    // reports that the menu has closed.
    EXPECT_EQ(seen[seen.size() - 2].wParam, 0xFFFF0000u); // closed
    EXPECT_EQ(seen.back().msg, static_cast<UINT>(WM_EXITMENULOOP));
    EXPECT_TRUE(Of(m_owner, {WM_COMMAND}).empty()); // posted, not sent

    // The posted command is delivered only when the queue is dispatched, so the same query that
    // was empty above finds exactly one record after this.
    Pump();
    auto commands = Of(m_owner, {WM_COMMAND});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 201u);
    EXPECT_EQ(commands[0].lParam, 0);
}

TEST_F(MenuTrack, NoNotifyAndReturnCmdKeepTheOwnerQuiet)
{
    TrackMenu m;
    Keys({'S'});
    // TPM_RIGHTALIGN affects placement only. The choice by mnemonic must work the same and still
    // return Save's id.
    EXPECT_EQ(
        TrackPopupMenu(m.menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTALIGN, 200, 40, 0, m_owner, nullptr),
        102);
    Pump();
    EXPECT_TRUE(Of(m_owner, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MENUSELECT, WM_COMMAND}).empty());

    // TPM_RETURNCMD alone: notifications, but the id comes back instead of a WM_COMMAND.
    Keys({'S'});
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 200, 40, 0, m_owner, nullptr), 102);
    Pump();
    EXPECT_FALSE(Of(m_owner, {WM_INITMENUPOPUP}).empty());
    EXPECT_TRUE(Of(m_owner, {WM_COMMAND}).empty());

    // Dismissed: nothing chosen, nothing sent.
    ClearRecords();
    Keys({VK_ESCAPE});
    // A dismissed menu is not a failure: without TPM_RETURNCMD the call returns TRUE although
    // nothing was chosen.
    EXPECT_TRUE(TrackPopupMenu(m.menu, 0, 200, 40, 0, m_owner, nullptr));
    Pump();
    EXPECT_TRUE(Of(m_owner, {WM_COMMAND}).empty());
}

TEST_F(MenuTrack, TheScriptedAnswerSeesTheShownPopupAndDisabledItemsSendNothing)
{
    TrackMenu m;
    int asked = 0;
    // The hook captures this by reference, so assigning to it between calls changes what the next
    // menu is told. An empty optional means no scripted answer.
    std::optional<INT_PTR> answer = 202;
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            ++asked;
            EXPECT_EQ(kind, win32::ModalKind::Menu);
            // The hook is asked once the popup is on the screen, owned by the menu's owner.
            EXPECT_EQ(window, win32::ActiveMenuWindow(m.menu));
            EXPECT_TRUE(IsWindowVisible(window));
            EXPECT_EQ(GetWindow(window, GW_OWNER), m_owner);
            // Only the top popup exists at this point. The answer 202 lies in the submenu, so it
            // has to be found without that submenu being open.
            EXPECT_EQ(MenuWindows(), 1);
            return answer;
        });
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 202); // inside the submenu
    EXPECT_EQ(MenuWindows(), 0);
    answer = 103; // greyed
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 0);
    // The same greyed answer without TPM_RETURNCMD: the call succeeds but must not post anything.
    // This is proved further down, where a single WM_COMMAND, the one for 104, is found after six
    // menus.
    EXPECT_TRUE(TrackPopupMenu(m.menu, 0, 0, 0, 0, m_owner, nullptr));
    answer = 4242; // no such item
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 0);
    answer = 0; // dismissed
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 0);
    answer = 104;
    EXPECT_TRUE(TrackPopupMenu(m.menu, 0, 0, 0, 0, m_owner, nullptr));
    Pump();
    auto commands = Of(m_owner, {WM_COMMAND});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 104u);
    // The hook is asked once for each TrackPopupMenu call, whatever it answers: four calls that
    // return an id and two that do not.
    EXPECT_EQ(asked, 6);

    // No answer: the loop runs on and reads what was queued.
    answer.reset();
    Keys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 101);
    EXPECT_EQ(asked, 7);
    EXPECT_EQ(MenuWindows(), 0);
}

TEST_F(MenuTrack, BadArgumentsFailAndAMenuInsideAMenuIsRefused)
{
    TrackMenu m;
    EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 0, 0, 0, m_owner, nullptr));
    EXPECT_FALSE(TrackPopupMenu(m.menu, 0, 0, 0, 0, nullptr, nullptr));
    // -1 is neither TRUE nor FALSE, so the final check tells a refused inner menu from a handler
    // that was never reached.
    BOOL inner = -1;
    SetHandler(m_owner,
               [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT>
               {
                   // While the nested call runs, inner is still -1. The refusal therefore has to
                   // come before the inner menu announces its popup, or this handler would be
                   // entered again and try once more.
                   if (msg == WM_INITMENUPOPUP && inner == -1)
                       inner = TrackPopupMenu(m.more, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr);
                   return std::nullopt;
               });
    // Ends the outer menu, which must go on working after the inner one was refused.
    Keys({VK_ESCAPE});
    TrackPopupMenu(m.menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr);
    EXPECT_EQ(inner, FALSE);
}

TEST_F(MenuTrack, PlacementFollowsTheAlignmentAndStaysOnTheScreen)
{
    TrackMenu m;
    struct Case
    {
        UINT flags;
        int x, y;
        // Tell which edge of the popup has to lie on the given point: right instead of left,
        // bottom instead of top.
        bool rightAt, bottomAt;
    } cases[] = {
        {TPM_LEFTALIGN | TPM_TOPALIGN, 100, 100, false, false},
        {TPM_RIGHTALIGN, 300, 100, true, false},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 300, 300, true, true},
    };
    for (const Case& c : cases)
    {
        // Starts empty for each case, so a menu that never shows fails the checks instead of
        // passing with the rectangle of the case before.
        RECT seen{};
        SetHandler(m_owner,
                   [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT>
                   {
                       // WM_ENTERIDLE arrives when the loop has run out of input, by which time
                       // the popup is placed and on the screen. Its lParam is the menu's window.
                       // EndMenu then lets TrackPopupMenu return without any key.
                       if (msg == WM_ENTERIDLE)
                       {
                           GetWindowRect(reinterpret_cast<HWND>(l), &seen);
                           EndMenu();
                       }
                       return std::nullopt;
                   });
        TrackPopupMenu(m.menu, c.flags, c.x, c.y, 0, m_owner, nullptr);
        // With TPM_RIGHTALIGN and x = 300 the right edge of the window rectangle must be exactly
        // 300, while the top stays at 100 because no bottom alignment was asked for.
        EXPECT_EQ(c.rightAt ? seen.right : seen.left, c.x) << c.flags;
        EXPECT_EQ(c.bottomAt ? seen.bottom : seen.top, c.y) << c.flags;
        // A popup with text in it is wider than this; the check keeps an empty or collapsed window
        // from passing.
        EXPECT_GT(seen.right - seen.left, 40);
    }
    // Near the screen's corner the menu moves back onto it.
    RECT seen{};
    SetHandler(m_owner,
               [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (msg == WM_ENTERIDLE)
                   {
                       GetWindowRect(reinterpret_cast<HWND>(l), &seen);
                       EndMenu();
                   }
                   return std::nullopt;
               });
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Only 5 pixels remain to the right and below, far too few for the menu. It must move just far
    // enough to end flush with both screen edges.
    TrackPopupMenu(m.menu, 0, sw - 5, sh - 5, 0, m_owner, nullptr);
    EXPECT_EQ(seen.right, sw);
    EXPECT_EQ(seen.bottom, sh);
}

TEST_F(MenuTrack, CancelModeClosesTheOpenPopup)
{
    TrackMenu m;
    HWND popup = nullptr;
    SetHandler(m_owner,
               [&](HWND, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   // MSGF_MENU tells a menu's idle state from that of a dialog box. The test on
                   // popup limits the cancel to the first idle turn and keeps the handle for the
                   // checks after the loop.
                   if (msg == WM_ENTERIDLE && w == MSGF_MENU && !popup)
                   {
                       popup = reinterpret_cast<HWND>(l);
                       // SendMessage is synchronous, so the cancel reaches the menu while its own
                       // loop is still waiting for the owner to return from WM_ENTERIDLE.
                       SendMessageA(popup, WM_CANCELMODE, 0, 0);
                   }
                   return std::nullopt;
               });
    Keys({'M'}); // with its submenu open
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 0);
    ASSERT_NE(popup, nullptr);
    // The popup must be destroyed and not merely hidden; the count below covers the submenu as
    // well.
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(MenuWindows(), 0);
    // A cancelled menu still has to tell its owner that the loop is over.
    EXPECT_FALSE(Of(m_owner, {WM_EXITMENULOOP}).empty());
}

TEST_F(MenuTrack, CancelModeToTheOwnerClosesItsMenuToo)
{
    TrackMenu m;
    bool sent = false;
    SetHandler(m_owner,
               [&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT>
               {
                   if (msg == WM_ENTERIDLE && w == MSGF_MENU && !sent)
                   {
                       // Set before the call, so that an idle notification arriving during it does
                       // not send the cancel a second time.
                       sent = true;
                       // Handled by the default procedure, as a window that does not know of menus.
                       DefWindowProcA(m_owner, WM_CANCELMODE, 0, 0);
                   }
                   return std::nullopt;
               });
    Keys({'M'});
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 0);
    EXPECT_TRUE(sent);
    EXPECT_EQ(MenuWindows(), 0);
}

// Drives the pointer down the column of a menu window one step per idle turn until the item
// wanted is selected, then clicks it (or goes on to the next target).
class Pointer
{
  public:
    struct Target
    {
        HMENU menu;
        UINT id; // the item's id, or its position for a popup
        bool click;
    };
    // The targets are visited in the given order. The display is borrowed and must outlive this
    // object.
    Pointer(MenuTrack* test, display::Headless* d, std::vector<Target> targets)
        : m_display(d), m_targets(std::move(targets))
    {
        (void)test;
    }

    // Meant to be called from the owner's handler for each message. WM_MENUSELECT only notes that
    // the target is selected; WM_ENTERIDLE does the work, one mouse event or click per turn. The
    // result is always empty, so normal handling of the message continues.
    std::optional<LRESULT> Handle(UINT msg, WPARAM w, LPARAM l)
    {
        // The bounds check comes first because the menu may still report selections after the last
        // target was done. Both the item and its menu must match, since a position in one menu may
        // equal a number used in another.
        if (msg == WM_MENUSELECT && m_at < m_targets.size() && (w & 0xFFFF) == m_targets[m_at].id &&
            l == reinterpret_cast<LPARAM>(m_targets[m_at].menu))
            m_reached = true;
        if (msg != WM_ENTERIDLE)
            return std::nullopt;
        // The first condition ends a menu that stayed open after the last target was clicked. The
        // second gives up after 400 turns over all targets together, so an item that can never be
        // selected fails the test instead of hanging it.
        if (m_at >= m_targets.size() || ++m_turns > 400)
        {
            EndMenu();
            return std::nullopt;
        }
        // Every idle turn must queue something: an idle menu on the headless display is dismissed.
        if (m_reached)
        {
            const bool click = m_targets[m_at].click;
            ++m_at;
            m_reached = false;
            // The next target is searched from the top of its own column, which may belong to
            // another menu window.
            m_step = 0;
            if (click)
            {
                // The pointer has not moved since the turn that selected the item, so m_x and m_y
                // still lie on it. Button 1 is pressed and released there.
                m_display->InjectButton(m_x, m_y, 1, true);
                m_display->InjectButton(m_x, m_y, 1, false);
                return std::nullopt;
            }
            // The last target was to be hovered only, so there is nothing left to aim at.
            if (m_at >= m_targets.size())
            {
                EndMenu();
                return std::nullopt;
            }
        }
        // For an item in a submenu this is null until hovering has opened that submenu. The menu
        // is then ended, and the test fails on the returned id.
        HWND wnd = win32::ActiveMenuWindow(m_targets[m_at].menu);
        if (!wnd)
        {
            EndMenu();
            return std::nullopt;
        }
        RECT r;
        GetWindowRect(wnd, &r);
        // A point 30 pixels inside the left edge, starting 4 pixels below the top and moving down
        // 2 per turn: step 0 is top + 4, step 10 is top + 24. The small step keeps it from jumping
        // over an item.
        m_x = r.left + 30;
        m_y = r.top + 4 + 2 * m_step++;
        m_display->InjectMouseMove(m_x, m_y);
        return std::nullopt;
    }

  private:
    display::Headless* m_display;
    std::vector<Target> m_targets;
    size_t m_at = 0;
    // Set by WM_MENUSELECT and consumed by the next WM_ENTERIDLE.
    bool m_reached = false;
    // m_step restarts with each target, while m_turns keeps counting as the overall limit.
    int m_step = 0, m_turns = 0, m_x = 0, m_y = 0;
};

TEST_F(MenuTrack, TheMouseChoosesOpensSubmenusOnHoverAndIgnoresDisabledItems)
{
    TrackMenu m;
    {
        // The handler below refers to p, so the menu has to run inside this block. The next block
        // installs its own handler before it opens a menu, and the last part of the test removes
        // the handler.
        Pointer p(this, m_display, {{m.menu, 102, true}});
        SetHandler(m_owner, [&](HWND, UINT msg, WPARAM w, LPARAM l) { return p.Handle(msg, w, l); });
        EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 102);
    }
    {
        // Hovering "More" opens it; then down its own column to "Beta".
        Pointer p(this, m_display, {{m.menu, 4, false}, {m.more, 202, true}});
        SetHandler(m_owner, [&](HWND, UINT msg, WPARAM w, LPARAM l) { return p.Handle(msg, w, l); });
        EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 202);
    }
    {
        // A click on the greyed item leaves the menu open: the next click still chooses.
        Pointer p(this, m_display, {{m.menu, 103, true}, {m.menu, 104, true}});
        SetHandler(m_owner, [&](HWND, UINT msg, WPARAM w, LPARAM l) { return p.Handle(msg, w, l); });
        EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 104);
    }
    // A click outside dismisses it.
    m_display->InjectButton(600, 500, 1, true);
    m_display->InjectButton(600, 500, 1, false);
    SetHandler(m_owner, nullptr);
    EXPECT_EQ(TrackPopupMenu(m.menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 0);
    EXPECT_EQ(MenuWindows(), 0);
}

TEST_F(MenuTrack, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner)
{
    HMENU menu = CreatePopupMenu();
    // With MF_OWNERDRAW the last argument is not text but a value of the application's own, which
    // must come back unchanged as itemData.
    AppendMenuA(menu, MF_OWNERDRAW, 301, reinterpret_cast<LPCSTR>(0x5151));
    AppendMenuA(menu, MF_STRING, 302, "&Plain");
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    raster::OwnedSurface pixels;
    RECT where{};
    SetHandler(m_owner,
               [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (msg == WM_MEASUREITEM)
                   {
                       auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
                       // Copied before the size is filled in, so the record shows what the owner
                       // was asked and not its answer.
                       measured.push_back(*mis);
                       mis->itemWidth = 120;
                       mis->itemHeight = 30;
                       return TRUE;
                   }
                   if (msg == WM_DRAWITEM)
                   {
                       auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
                       drawn.push_back(*dis);
                       HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                       FillRect(dis->hDC, &dis->rcItem, red);
                       DeleteObject(red);
                       return TRUE;
                   }
                   // The first idle turn comes after the items were drawn. IsEmpty makes sure the
                   // picture is taken once.
                   if (msg == WM_ENTERIDLE && pixels.IsEmpty())
                   {
                       HWND popup = reinterpret_cast<HWND>(l);
                       pixels = win32::ReadWindowPixels(popup);
                       GetWindowRect(popup, &where);
                       EndMenu();
                   }
                   return std::nullopt;
               });
    TrackPopupMenu(menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr);
    // Only the owner-drawn item may ask for its size; "Plain" is measured by the menu itself.
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(measured[0].itemID, 301u);
    EXPECT_EQ(measured[0].itemData, 0x5151u);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].CtlType, static_cast<UINT>(ODT_MENU));
    // For a menu, hwndItem holds the menu handle and not a window.
    EXPECT_EQ(drawn[0].hwndItem, reinterpret_cast<HWND>(menu));
    EXPECT_EQ(drawn[0].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(drawn[0].rcItem.bottom - drawn[0].rcItem.top, 30);
    // The height is taken as answered, but the width may grow, since the items of a column share
    // the widest one's width and the menu may add room of its own.
    EXPECT_GE(drawn[0].rcItem.right - drawn[0].rcItem.left, 120);
    ASSERT_FALSE(pixels.IsEmpty());
    EXPECT_GE(where.right - where.left, 120);
    // The item's rectangle serves directly as coordinates in the window's picture. Five pixels
    // inside its corner must be the red of the owner's brush, and five pixels below its bottom
    // edge, in "Plain", must not be.
    EXPECT_EQ(PixelAt(pixels, drawn[0].rcItem.left + 5, drawn[0].rcItem.top + 5), 0xFF0000u);
    EXPECT_NE(PixelAt(pixels, drawn[0].rcItem.left + 5, drawn[0].rcItem.bottom + 5), 0xFF0000u);
    DestroyMenu(menu);
}

TEST_F(MenuTrack, SystemMenuItemsSendSystemCommands)
{
    // FALSE asks for the window's own copy of the system menu, whose items carry SC_ values as
    // ids.
    HMENU sys = GetSystemMenu(m_owner, FALSE);
    ASSERT_NE(sys, nullptr);
    // 'C' is the mnemonic of Close, hence SC_CLOSE below.
    Keys({'C'});
    // A choice from the system menu must reach the owner as WM_SYSCOMMAND, even though the menu is
    // shown through the ordinary popup call.
    ASSERT_TRUE(TrackPopupMenu(sys, 0, 40, 40, 0, m_owner, nullptr));
    Pump();
    auto commands = Of(m_owner, {WM_SYSCOMMAND});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_TRUE(Of(m_owner, {WM_COMMAND}).empty());
    // TRUE discards the window's copy and goes back to the standard system menu.
    GetSystemMenu(m_owner, TRUE);
}

TEST_F(MenuTrack, ColumnsChecksAndTheMenuBackgroundShow)
{
    HMENU menu = CreatePopupMenu(), sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 1, "Inside");
    AppendMenuA(menu, MF_STRING | MF_CHECKED, 11, "&Checked");
    AppendMenuA(menu, MF_STRING, 12, "&Radio");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 13, "&Greyed\tCtrl+G");
    // MF_MENUBREAK starts a new column; MF_MENUBARBREAK, used below, also draws a line before it.
    // The columns are thus Checked, Radio, separator, Greyed; then Second column, Submenu; then
    // Third, Default.
    AppendMenuA(menu, MF_STRING | MF_MENUBREAK, 14, "&Second column");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Submenu");
    AppendMenuA(menu, MF_STRING | MF_MENUBARBREAK, 15, "&Third, after a bar");
    AppendMenuA(menu, MF_STRING, 16, "&Default");
    // A radio group of one item, from 12 to 12, which shows a bullet in place of a check mark.
    CheckMenuRadioItem(menu, 12, 12, 12, MF_BYCOMMAND);
    // FALSE means that 16 is an id and not a position.
    SetMenuDefaultItem(menu, 16, FALSE);
    HBRUSH back = CreateSolidBrush(RGB(255, 255, 204));
    MENUINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
    // The menu keeps using this brush, so it is deleted only after the menu has been destroyed at
    // the end of the test.
    mi.hbrBack = back;
    ASSERT_TRUE(SetMenuInfo(menu, &mi));

    raster::OwnedSurface pixels;
    SetHandler(m_owner,
               [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (msg == WM_ENTERIDLE && pixels.IsEmpty())
                   {
                       pixels = win32::ReadWindowPixels(reinterpret_cast<HWND>(l));
                       EndMenu();
                   }
                   return std::nullopt;
               });
    // The keys are taken before the loop first goes idle, so the highlight is already in place
    // when the handler reads the pixels. Three Downs give Checked, Radio and Greyed.
    Keys({VK_DOWN, VK_DOWN, VK_DOWN}); // the highlight on the greyed item, past the separator
    TrackPopupMenu(menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr);
    ASSERT_FALSE(pixels.IsEmpty());
    // BROVISTA_MENU_SAMPLE keeps the picture where one can look at it.
    const char* env = std::getenv("BROVISTA_MENU_SAMPLE");
    // An unset or empty variable both lead to the scratch directory.
    const std::string file = env && *env ? env : testenv::MakeScratchDir("menu") + "columns.png";
    ASSERT_TRUE(display::SavePng(pixels, file, display::PngAlpha::Opaque));

    // Three columns side by side: wider than tall, with the background brush between the items.
    EXPECT_GT(pixels.width, pixels.height);
    const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF keeps red in its lowest byte, while the pixels compared here have red in the
    // highest of the three. The same order makes RGB(255, 255, 204) appear as 0xFFFFCC below.
    const uint32_t highlightPixel = (GetRValue(hl) << 16) | (GetGValue(hl) << 8) | GetBValue(hl);
    // highlightTop starts at the height and highlightRight at 0, so the first match replaces both.
    // With no match at all their checks would pass on these start values, which is why the number
    // of highlighted pixels is checked too.
    int background = 0, highlight = 0, highlightTop = pixels.height, highlightRight = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const uint32_t p = PixelAt(pixels, x, y);
            background += p == 0xFFFFCCu;
            if (p == highlightPixel)
            {
                ++highlight;
                highlightTop = std::min(highlightTop, y);
                highlightRight = std::max(highlightRight, x);
            }
        }
    EXPECT_GT(background, pixels.width * pixels.height / 3);
    // The fourth item of the first column is highlighted, and only within that column.
    EXPECT_GT(highlight, 100);
    // Two items and the separator lie above the highlighted one, so it cannot begin near the top.
    EXPECT_GT(highlightTop, 40);
    // With three columns the first one ends before the middle of the menu; a highlight across the
    // whole width would fail here.
    EXPECT_LT(highlightRight, pixels.width / 2);
    DestroyMenu(menu);
    DeleteObject(back);
}

} // namespace

namespace
{

// Adds nothing to the fixture; it only gives the tests that destroy a menu or its owner a suite
// name of their own.
class MenuTrackFaults : public MenuTrack
{
};

TEST_F(MenuTrackFaults, AMenuDestroyedByItsOwnerWhileShowingEndsCleanly)
{
    // Destroyed before it opens: nothing shows, nothing is chosen.
    {
        auto* m = new TrackMenu;
        SetHandler(m_owner,
                   [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT>
                   {
                       // IsMenu keeps the handler from destroying the menu twice if another
                       // notification arrives. The submenu is destroyed along with it.
                       if (msg == WM_INITMENUPOPUP && IsMenu(m->menu))
                           DestroyMenu(m->menu);
                       return std::nullopt;
                   });
        Keys({'S'});
        EXPECT_EQ(TrackPopupMenu(m->menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 0);
        EXPECT_EQ(MenuWindows(), 0);
        // The handle is already dead. Clearing it keeps the destructor from passing a stale value
        // to DestroyMenu.
        m->menu = nullptr;
        delete m;
        // Takes out the 'S' that the menu never got to read, before the second half queues its own
        // keys.
        Pump();
    }
    // Destroyed (submenu and all) while an item is selected: the choice still comes back.
    {
        auto* m = new TrackMenu;
        SetHandler(m_owner,
                   [&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT>
                   {
                       // Down moves from Alpha to Beta, and the menu is destroyed inside that
                       // notification. Return is still to come, so the loop must answer 202
                       // without being able to ask the handle for it.
                       if (msg == WM_MENUSELECT && (w & 0xFFFF) == 202 && IsMenu(m->menu))
                           DestroyMenu(m->menu);
                       return std::nullopt;
                   });
        Keys({'M', VK_DOWN, VK_RETURN});
        EXPECT_EQ(TrackPopupMenu(m->menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 202);
        EXPECT_EQ(MenuWindows(), 0);
        m->menu = nullptr;
        delete m;
    }
}

TEST_F(MenuTrackFaults, AnOwnerDestroyedInsideANotificationEndsTheMenu)
{
    TrackMenu m;
    // A separate owner, so that the fixture's own window survives the test.
    HWND owner = Make(300, 20, 100, 100);
    SetHandler(owner,
               [&](HWND hwnd, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT>
               {
                   // The second Down selects Save, and the owner goes away while the menu is still
                   // waiting for this notification to return.
                   if (msg == WM_MENUSELECT && (w & 0xFFFF) == 102)
                       DestroyWindow(hwnd);
                   return std::nullopt;
               });
    Keys({VK_DOWN, VK_DOWN, VK_RETURN});
    // Losing the owner ends the menu but does not count as a failed call, so the result stays
    // TRUE.
    EXPECT_TRUE(TrackPopupMenu(m.menu, 0, 40, 40, 0, owner, nullptr));
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_EQ(MenuWindows(), 0);
    // Clears what is left, such as the Return that had no menu to go to.
    Pump();
}

TEST_F(MenuTrack, TheRightButtonChoosesOnlyWithTpmRightButton)
{
    TrackMenu m;
    for (UINT flags : {TPM_LEFTBUTTON, TPM_RIGHTBUTTON})
    {
        // Point at "Save", release the right button there, then end the menu.
        int turn = 0;
        int x = 0, y = 0;
        SetHandler(m_owner,
                   [&](HWND, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT>
                   {
                       // turn > 0 demands that the pointer has moved at least once, and turn <
                       // 1000 lets the switch happen only once.
                       if (msg == WM_MENUSELECT && (w & 0xFFFF) == 102 && turn > 0 && turn < 1000)
                           turn = 1000;
                       if (msg != WM_ENTERIDLE)
                           return std::nullopt;
                       RECT r;
                       GetWindowRect(reinterpret_cast<HWND>(l), &r);
                       if (turn == 1000)
                       {
                           // x and y are still the point that selected Save, as no move was
                           // injected since.
                           m_display->InjectButton(x, y, 2, true); // button 2: the right one
                           m_display->InjectButton(x, y, 2, false);
                           ++turn;
                       }
                       else if (turn > 200)
                           EndMenu();
                       else
                       {
                           x = r.left + 30;
                           y = r.top + 4 + 2 * turn++;
                           m_display->InjectMouseMove(x, y);
                       }
                       return std::nullopt;
                   });
        const UINT got = TrackPopupMenu(m.menu, TPM_RETURNCMD | flags, 40, 40, 0, m_owner, nullptr);
        // With TPM_LEFTBUTTON the right click must be ignored, so the menu stays open until
        // EndMenu and returns 0. With TPM_RIGHTBUTTON the same click chooses 102.
        EXPECT_EQ(got, flags == TPM_RIGHTBUTTON ? 102u : 0u) << flags << " turn " << turn;
    }
}

TEST_F(MenuTrack, BitmapItemsShowTheirPicture)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 24, 12);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 24, 12};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(mem, &all, green);
    // The bitmap has to be out of the memory DC before the menu draws it, since GDI lets a bitmap
    // be selected into only one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);

    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "Text");
    // With MF_BITMAP the last argument is the bitmap handle. The menu does not take ownership, so
    // the bitmap is deleted by the test, after the menu.
    AppendMenuA(menu, MF_BITMAP, 2, reinterpret_cast<LPCSTR>(bmp));
    int greens = 0;
    SetHandler(m_owner,
               [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (msg == WM_ENTERIDLE)
                   {
                       raster::OwnedSurface px = win32::ReadWindowPixels(reinterpret_cast<HWND>(l));
                       for (int y = 0; y < px.height; ++y)
                           for (int x = 0; x < px.width; ++x)
                               greens += PixelAt(px, x, y) == 0x00C800u;
                       EndMenu();
                   }
                   return std::nullopt;
               });
    TrackPopupMenu(menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr);
    // 24 * 12 = 288 pixels of exactly this green (200 is 0xC8): the picture must be shown once,
    // unscaled and not tinted. No key was queued, so no highlight disturbs it.
    EXPECT_EQ(greens, 24 * 12);
    DestroyMenu(menu);
    DeleteObject(bmp);
    DeleteObject(green);
}

} // namespace

namespace
{

TEST_F(MenuTrack, AnUnknownLetterAsksTheOwnerThroughMenuChar)
{
    TrackMenu m;
    struct Case
    {
        // The high word tells the menu what to do and the low word names an item by position.
        // Position 5 is Exit, so MNC_EXECUTE with 5 returns 104.
        LRESULT answer;
        UINT expected;
    } cases[] = {
        {(MNC_EXECUTE << 16) | 5, 104}, // choose "Exit"
        {(MNC_SELECT << 16) | 2, 0},    // only select "Save": the menu stays until dismissed
        {(MNC_CLOSE << 16), 0},
        {(MNC_EXECUTE << 16) | 1, 0},      // a separator is never chosen
        {(MNC_EXECUTE << 16) | 0xFFFF, 0}, // nor a position past the end
    };
    // After MNC_SELECT no further key follows, so the menu is dismissed when it goes idle and
    // returns 0, although Save is selected.
    for (const Case& c : cases)
    {
        std::vector<WPARAM> asked;
        SetHandler(m_owner,
                   [&](HWND, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT>
                   {
                       if (msg != WM_MENUCHAR)
                           return std::nullopt;
                       EXPECT_EQ(l, reinterpret_cast<LPARAM>(m.menu));
                       asked.push_back(w);
                       return c.answer;
                   });
        Keys({'Z'});
        EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m.menu, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr)),
                  c.expected)
            << (&c - cases);
        // One unknown letter may lead to only one question, whatever the answer was.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0] & 0xFFFF, static_cast<WPARAM>('Z'));
        // MF_POPUP in the high word says that the letter was typed in a popup and not in the
        // system menu.
        EXPECT_EQ(asked[0] >> 16, static_cast<WPARAM>(MF_POPUP));
        Pump();
    }
}

TEST_F(MenuTrack, EmptyAndVeryLongMenusNeitherHangNorLeaveWindows)
{
    HMENU empty = CreatePopupMenu();
    // Without items there is nothing to select, open or choose, so each of these keys must be
    // harmless and the search for the next item must come to an end.
    Keys({VK_DOWN, VK_UP, VK_RIGHT, VK_RETURN, 'A'});
    EXPECT_EQ(TrackPopupMenu(empty, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 0);
    DestroyMenu(empty);

    // Taller than the screen: the menu is kept on it and its items can still be reached by key.
    HMENU tall = CreatePopupMenu();
    // Ids run from 1 to 300 in order. From nothing, the first Up selects 300 and the second 299,
    // which Return chooses.
    for (UINT i = 1; i <= 300; ++i)
        AppendMenuA(tall, MF_STRING, i, ("Item " + std::to_string(i)).c_str());
    Keys({VK_UP, VK_UP, VK_RETURN});
    EXPECT_EQ(TrackPopupMenu(tall, TPM_RETURNCMD, 40, 40, 0, m_owner, nullptr), 299);
    EXPECT_EQ(MenuWindows(), 0);
    DestroyMenu(tall);
}

} // namespace

namespace
{

TEST_F(MenuTrack, LeftAndRightMoveBetweenColumns)
{
    // Three columns: One and Two, then Three and Four, then Five alone. Left and Right keep the
    // row. Example: Up selects Five in the first row, Left goes to Three, and Return gives 21.
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 11, "One");
    AppendMenuA(menu, MF_STRING, 12, "Two");
    AppendMenuA(menu, MF_STRING | MF_MENUBREAK, 21, "Three");
    AppendMenuA(menu, MF_STRING, 22, "Four");
    AppendMenuA(menu, MF_STRING | MF_MENUBARBREAK, 31, "Five");
    struct Case
    {
        std::vector<UINT> keys;
        UINT expected;
    } cases[] = {
        {{VK_DOWN, VK_RIGHT, VK_RETURN}, 21},
        {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, 22},           // level with "Two"
        {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT, VK_RETURN}, 31}, // no item level with it: the last one
        {{VK_UP, VK_LEFT, VK_RETURN}, 21},
        {{VK_DOWN, VK_LEFT, VK_RETURN}, 11}, // nothing further left
    };
    for (const Case& c : cases)
    {
        // The cases all end with a Return on an enabled item, so no key press is left for the next
        // one and no Pump is needed between them.
        Keys(c.keys);
        EXPECT_EQ(static_cast<UINT>(
                      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 40, 40, 0, m_owner, nullptr)),
                  c.expected)
            << (&c - cases);
    }
    DestroyMenu(menu);
}

} // namespace
