// Keyboard input on the headless display: key messages to the focus window, their lParam,
// WM_CHAR from TranslateMessage, system keys, the thread's key state against the async one, and
// hot keys.
#include "InputTestSupport.h"

using namespace inputtest;

namespace
{

class KeyInput : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        m_top = Make(0, 0, 300, 300);
        m_edit = Make(10, 10, 100, 30, kPlainClass, WS_CHILD | WS_VISIBLE, m_top);
        SetForegroundWindow(m_top);
        SetFocus(m_edit);
        Pump();
        Take();
    }

    void Key(UINT vk, bool down, const std::string& text = {}, bool repeat = false)
    {
        m_display->InjectKey(vk, down, text, repeat);
    }
    void Tap(UINT vk, const std::string& text = {})
    {
        Key(vk, true, text);
        Key(vk, false);
    }
    std::vector<Logged> Keys()
    {
        return Take({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, WM_HOTKEY});
    }

    HWND m_top = nullptr;
    HWND m_edit = nullptr;
};

struct Expected
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    DWORD lParam;
};

void ExpectKeys(const std::vector<Logged>& got, const std::vector<Expected>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(got[i].hwnd, want[i].hwnd);
        EXPECT_EQ(got[i].msg, want[i].msg);
        EXPECT_EQ(got[i].wParam, want[i].wParam);
        EXPECT_EQ(static_cast<DWORD>(got[i].lParam), want[i].lParam) << std::hex << got[i].lParam;
    }
}

} // namespace

TEST_F(KeyInput, KeysGoToTheFocusWindowAndTranslateIntoCharacters)
{
    Tap('A');
    Pump();
    ExpectKeys(Keys(), {
                           {m_edit, WM_KEYDOWN, 'A', 0x001E0001u},
                           {m_edit, WM_CHAR, 'a', 0x001E0001u},
                           {m_edit, WM_KEYUP, 'A', 0xC01E0001u},
                       });

    Key(VK_LSHIFT, true);
    Tap('A');
    Key('2', true);
    Key('2', true, {}, true); // held: the auto-repeat
    Key('2', false);
    Key(VK_LSHIFT, false);
    Pump();
    ExpectKeys(Keys(), {
                           {m_edit, WM_KEYDOWN, VK_SHIFT, 0x002A0001u},
                           {m_edit, WM_KEYDOWN, 'A', 0x001E0001u},
                           {m_edit, WM_CHAR, 'A', 0x001E0001u},
                           {m_edit, WM_KEYUP, 'A', 0xC01E0001u},
                           {m_edit, WM_KEYDOWN, '2', 0x00030001u},
                           {m_edit, WM_CHAR, '@', 0x00030001u},
                           {m_edit, WM_KEYDOWN, '2', 0x40030001u},
                           {m_edit, WM_CHAR, '@', 0x40030001u},
                           {m_edit, WM_KEYUP, '2', 0xC0030001u},
                           {m_edit, WM_KEYUP, VK_SHIFT, 0xC02A0001u},
                       });

    // Extended keys and the right-hand modifiers.
    Tap(VK_LEFT);
    Tap(VK_RCONTROL);
    Pump();
    ExpectKeys(Keys(), {
                           {m_edit, WM_KEYDOWN, VK_LEFT, 0x014B0001u},
                           {m_edit, WM_KEYUP, VK_LEFT, 0xC14B0001u},
                           {m_edit, WM_KEYDOWN, VK_CONTROL, 0x011D0001u},
                           {m_edit, WM_KEYUP, VK_CONTROL, 0xC11D0001u},
                       });
}

TEST_F(KeyInput, TheTextTheDisplayReportsIsTypedByteForByte)
{
    Tap('E', "\xc3\xa9"); // é from a layout that has it
    m_display->InjectChar("\xc3\xbc");
    Pump();
    ExpectKeys(Keys(), {
                           {m_edit, WM_KEYDOWN, 'E', 0x00120001u},
                           {m_edit, WM_CHAR, 0xC3, 0x00120001u},
                           {m_edit, WM_CHAR, 0xA9, 0x00120001u},
                           {m_edit, WM_KEYUP, 'E', 0xC0120001u},
                           {m_edit, WM_CHAR, 0xC3, 1},
                           {m_edit, WM_CHAR, 0xBC, 1},
                       });
    // A key message that nobody translates types nothing.
    Key('Q', true);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    DispatchMessageA(&msg);
    Key('Q', false);
    Pump();
    ExpectKeys(Keys(), {
                           {m_edit, WM_KEYDOWN, 'Q', 0x00100001u},
                           {m_edit, WM_KEYUP, 'Q', 0xC0100001u},
                       });
}

TEST_F(KeyInput, AltMakesSystemKeysAndCharacters)
{
    Key(VK_LMENU, true);
    Tap('F');
    Key(VK_LMENU, false);
    Tap(VK_F10);
    Pump();
    ExpectKeys(Keys(), {
                           {m_edit, WM_SYSKEYDOWN, VK_MENU, 0x20380001u},
                           {m_edit, WM_SYSKEYDOWN, 'F', 0x20210001u},
                           {m_edit, WM_SYSCHAR, 'f', 0x20210001u},
                           {m_edit, WM_SYSKEYUP, 'F', 0xE0210001u},
                           {m_edit, WM_SYSKEYUP, VK_MENU, 0xC0380001u},
                           {m_edit, WM_SYSKEYDOWN, VK_F10, 0x00440001u},
                           {m_edit, WM_SYSKEYUP, VK_F10, 0xC0440001u},
                       });
    // Ctrl with Alt (AltGr) gives plain key messages.
    Key(VK_LCONTROL, true);
    Key(VK_LMENU, true);
    Tap('Q');
    Key(VK_LMENU, false);
    Key(VK_LCONTROL, false);
    Pump();
    auto got = Keys();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[2].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>('Q'));
    EXPECT_EQ(got[3].msg, static_cast<UINT>(WM_KEYUP));
}

TEST_F(KeyInput, WithoutAFocusWindowKeysGoToTheActiveWindowAsSystemKeys)
{
    SetFocus(nullptr);
    Take();
    Tap('B');
    Pump();
    auto got = Keys();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].hwnd, m_top);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_SYSCHAR));
    EXPECT_EQ(got[2].msg, static_cast<UINT>(WM_SYSKEYUP));

    // With no active window either, keys go nowhere.
    SetActiveWindow(nullptr);
    Take();
    Tap('B');
    Pump();
    EXPECT_TRUE(Keys().empty());
}

TEST_F(KeyInput, GetKeyStateFollowsTheMessagesTakenGetAsyncKeyStateTheKeyboard)
{
    MSG msg;
    Key(VK_LSHIFT, true);
    // Looking at the queue brings the display's event in: the keyboard is known to be down ...
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    // ... but this thread has not taken the key's message yet.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    ASSERT_EQ(msg.wParam, static_cast<WPARAM>(VK_SHIFT));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_RSHIFT), 0);

    Key('A', true);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_LT(GetAsyncKeyState('A'), 0);
    EXPECT_GE(GetKeyState('A'), 0);
    Pump();
    EXPECT_LT(GetKeyState('A'), 0);

    Key(VK_LSHIFT, false);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState('A'), 0);
    Key('A', false);
    Pump();
    EXPECT_GE(GetKeyState('A'), 0);
}

TEST_F(KeyInput, HotKeysArriveAsWmHotkeyInsteadOfTheKey)
{
    ASSERT_TRUE(RegisterHotKey(m_top, 40960, MOD_CONTROL, VK_F9));
    // The same combination cannot be had twice, by any window.
    SetLastError(0);
    EXPECT_FALSE(RegisterHotKey(m_edit, 5, MOD_CONTROL, VK_F9));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    // Another combination of the same key is another hot key.
    ASSERT_TRUE(RegisterHotKey(nullptr, 9, MOD_ALT | MOD_NOREPEAT, VK_F9));

    Key(VK_LCONTROL, true);
    Key(VK_F9, true);
    Key(VK_F9, true, {}, true);
    Key(VK_F9, false);
    Key(VK_LCONTROL, false);
    Pump();
    auto got = Keys();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_KEYDOWN)); // Ctrl
    for (int i : {1, 2})
    {
        EXPECT_EQ(got[i].hwnd, m_top);
        EXPECT_EQ(got[i].msg, static_cast<UINT>(WM_HOTKEY));
        EXPECT_EQ(got[i].wParam, 40960u);
        EXPECT_EQ(got[i].lParam, MAKELPARAM(MOD_CONTROL, VK_F9));
    }
    EXPECT_EQ(got[3].msg, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(got[3].wParam, static_cast<WPARAM>(VK_F9));

    // F9 alone is no hot key; Alt+F9 goes to the thread (no window), once while held.
    Tap(VK_F9);
    Key(VK_LMENU, true);
    Key(VK_F9, true);
    Key(VK_F9, true, {}, true);
    Key(VK_F9, false);
    Key(VK_LMENU, false);
    int threadHotKeys = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (!msg.hwnd && msg.message == WM_HOTKEY)
        {
            ++threadHotKeys;
            EXPECT_EQ(msg.wParam, 9u);
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(threadHotKeys, 1);
    got = Keys();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(VK_F9));

    // Unregistered, the key is a key again.
    EXPECT_TRUE(UnregisterHotKey(m_top, 40960));
    SetLastError(0);
    EXPECT_FALSE(UnregisterHotKey(m_top, 40960));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_NOT_REGISTERED));
    Key(VK_LCONTROL, true);
    Tap(VK_F9);
    Key(VK_LCONTROL, false);
    Pump();
    got = Keys();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(VK_F9));
    EXPECT_TRUE(UnregisterHotKey(nullptr, 9));
}

TEST_F(KeyInput, HotKeysAreTakenFromTheWholeScreen)
{
    // Another program holds Ctrl+F11: it cannot be ours.
    m_display->SetForeignHotKey(VK_F11, MOD_CONTROL, true);
    SetLastError(0);
    EXPECT_FALSE(RegisterHotKey(m_top, 1, MOD_CONTROL, VK_F11));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    m_display->SetForeignHotKey(VK_F11, MOD_CONTROL, false);

    ASSERT_TRUE(RegisterHotKey(m_top, 40960, MOD_ALT, VK_F12));
    EXPECT_TRUE(m_display->HotKeyGrabbed(VK_F12, MOD_ALT));
    // Pressed while another program has the keyboard: the key comes without a window, its
    // modifier only in the event's state.
    SetActiveWindow(nullptr);
    Pump();
    Take();
    display::Event key;
    key.kind = display::Event::Kind::KeyDown;
    key.vk = VK_F12;
    key.state = display::kAlt;
    m_display->Inject(key);
    key.kind = display::Event::Kind::KeyUp;
    m_display->Inject(key);
    Pump();
    auto got = Keys();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, m_top);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_HOTKEY));
    EXPECT_EQ(got[0].lParam, MAKELPARAM(MOD_ALT, VK_F12));
    EXPECT_TRUE(UnregisterHotKey(m_top, 40960));
    EXPECT_FALSE(m_display->HotKeyGrabbed(VK_F12, MOD_ALT));
}

TEST_F(KeyInput, ADestroyedWindowsHotKeysAreFreed)
{
    HWND other = Make(400, 0, 100, 100);
    ASSERT_TRUE(RegisterHotKey(other, 1, MOD_SHIFT, VK_F2));
    DestroyWindow(other);
    EXPECT_FALSE(m_display->HotKeyGrabbed(VK_F2, MOD_SHIFT));
    EXPECT_TRUE(RegisterHotKey(m_top, 2, MOD_SHIFT, VK_F2));
    EXPECT_FALSE(RegisterHotKey(m_top, 3, 0, 0));
    EXPECT_FALSE(RegisterHotKey(m_top, 3, 0x100, VK_F3));
}

TEST_F(KeyInput, KeysTypedRightAfterAClickReachTheControlTheClickFocused)
{
    HWND other = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 60, 120, 24, m_top,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    Pump();
    Take();
    // The click and the keys are all queued before any of them is read: the keys still follow
    // the focus the click gives.
    Click(30, 70);
    Tap('Q', "q");
    Tap('W', "w");
    Pump();
    EXPECT_EQ(GetFocus(), other);
    char text[16] = {};
    GetWindowTextA(other, text, sizeof text);
    EXPECT_STREQ(text, "qw");
    EXPECT_TRUE(Of(m_edit, WM_KEYDOWN).empty());
    EXPECT_TRUE(Of(m_edit, WM_CHAR).empty());
    DestroyWindow(other);
}

TEST_F(KeyInput, AKeyNeverFollowsTheFocusIntoAnotherWindow)
{
    HWND second = Make(150, 150, 100, 100);
    SetForegroundWindow(m_top);
    SetFocus(m_edit);
    Pump();
    Take();
    Tap('A', "a");
    // The key is queued for the focus window (peeking takes in the display's events) ...
    MSG peeked;
    ASSERT_TRUE(PeekMessageA(&peeked, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    ASSERT_EQ(peeked.hwnd, m_edit);
    // ... then the focus moves to another top-level window before the key is read: the key
    // stays with the window it was typed into.
    SetFocus(second);
    Pump();
    EXPECT_FALSE(Of(m_edit, WM_KEYDOWN).empty());
    EXPECT_TRUE(Of(second, WM_KEYDOWN).empty());
}
