// The X11 driver's pointer and keyboard: clicks at the right place, leaving, grabs, cursors, keys with
// their virtual keys, text and scan codes, and the keypad as Num Lock says.
#include "X11Fixture.h"

using namespace display;
using namespace x11test;

// ---- pointer ----

TEST_F(X11Test, ClickArrivesAtTheRightPlace)
{
    NativeId id = ShownWindow(R(200, 100, 280, 160));
    struct Case
    {
        unsigned xButton;
        int button;
        uint32_t mask;
    };
    // The driver numbers the buttons differently from X: X's 3, the right one, becomes 2, and X's
    // 2, the middle one, becomes 3.
    const Case cases[] = {{1, 1, kLeftButton}, {3, 2, kRightButton}, {2, 3, kMiddleButton}};
    int n = 0;
    for (const Case& c : cases)
    {
        // A new point for each button, (230, 125), (231, 127) and (232, 129), so that a position
        // left over from the case before is noticed.
        int x = 230 + n, y = 125 + 2 * n;
        ++n;
        FakeMotion(x, y);
        FakeButton(c.xButton, true);
        Event down;
        ASSERT_TRUE(PumpFor(Event::Kind::ButtonDown, id, down)) << c.xButton;
        // Events carry screen coordinates; within the window this x would be 30.
        EXPECT_EQ(down.x, x);
        EXPECT_EQ(down.y, y);
        EXPECT_EQ(down.button, c.button);
        // The state includes the change that the event itself reports. X's own state field holds
        // what was true before, so the driver has to add the press here and remove the button on
        // release.
        EXPECT_EQ(down.state & (kLeftButton | kRightButton | kMiddleButton), c.mask)
            << "state after the press";
        FakeButton(c.xButton, false);
        Event up;
        ASSERT_TRUE(PumpFor(Event::Kind::ButtonUp, id, up));
        EXPECT_EQ(up.button, c.button);
        EXPECT_EQ(up.state & (kLeftButton | kRightButton | kMiddleButton), 0u);
    }

    // Wheel steps: one event a step, in 120s, up positive.
    FakeButton(4, true);
    FakeButton(4, false);
    FakeButton(5, true);
    FakeButton(5, false);
    Event wheel;
    ASSERT_TRUE(PumpFor(Event::Kind::Wheel, id, wheel));
    EXPECT_EQ(wheel.wheelDelta, 120);
    EXPECT_FALSE(wheel.horizontal);
    ASSERT_TRUE(PumpFor(Event::Kind::Wheel, id, wheel));
    EXPECT_EQ(wheel.wheelDelta, -120);

    FakeMotion(250, 150);
    Event move;
    // Waits for the position as well, so that a move left over from the clicks does not match.
    ASSERT_TRUE(
        PumpUntil([&](const Event& e) { return e.kind == Event::Kind::MouseMove && e.x == 250; }, move));
    EXPECT_EQ(move.y, 150);
    int px = 0, py = 0;
    // Asking for the pointer has to agree with the last move reported.
    D().GetPointer(px, py);
    EXPECT_EQ(px, 250);
    EXPECT_EQ(py, 150);
}

TEST_F(X11Test, LeavingOurWindowsIsReported)
{
    NativeId a = ShownWindow(R(0, 0, 100, 100));
    NativeId b = ShownWindow(R(100, 0, 200, 100));
    FakeMotion(50, 50);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::MouseMove, a, e));
    FakeMotion(150, 50); // from one of ours into another: no leave
    ASSERT_TRUE(PumpFor(Event::Kind::MouseMove, b, e));
    for (const Event& ev : PumpAll(200))
        EXPECT_NE(ev.kind, Event::Kind::PointerLeave);
    FakeMotion(600, 500);
    // The point is outside both windows. Any window is accepted here, and the next line checks
    // that the leave names the one the pointer was in last.
    ASSERT_TRUE(PumpFor(Event::Kind::PointerLeave, 0, e));
    EXPECT_EQ(e.window, b);
}

TEST_F(X11Test, GrabbedWindowGetsMovesOutside)
{
    NativeId a = ShownWindow(R(0, 0, 100, 100));
    FakeMotion(50, 50);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::MouseMove, a, e));
    // From here on pointer input goes to this window wherever the pointer is, still in screen
    // coordinates.
    D().GrabPointer(a, true);
    FakeMotion(500, 400);
    ASSERT_TRUE(
        PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::MouseMove && ev.x == 500; }, e));
    EXPECT_EQ(e.window, a);
    EXPECT_EQ(e.y, 400);
    FakeButton(1, true);
    ASSERT_TRUE(PumpFor(Event::Kind::ButtonDown, a, e));
    EXPECT_EQ(e.x, 500);
    FakeButton(1, false);
    ASSERT_TRUE(PumpFor(Event::Kind::ButtonUp, a, e));
    // `seen` was not cleared, so this covers the time since the test began. It also shows that the
    // leave awaited below is new.
    for (const Event& ev : seen)
        EXPECT_NE(ev.kind, Event::Kind::PointerLeave) << "no leave while grabbed";
    D().GrabPointer(a, false);
    ASSERT_TRUE(PumpFor(Event::Kind::PointerLeave, 0, e)) << "the leave held back comes on release";
    FakeMotion(510, 410); // not grabbed any more: nothing for us
    for (const Event& ev : PumpAll(200))
        EXPECT_NE(ev.kind, Event::Kind::MouseMove);
}

TEST_F(X11Test, CursorsAreSetWithoutError)
{
    NativeId id = ShownWindow(R(0, 0, 50, 50));
    // Walks the values from Arrow to Hidden, which relies on them being consecutive with these two
    // at the ends.
    for (int c = static_cast<int>(display::Cursor::Arrow); c <= static_cast<int>(display::Cursor::Hidden);
         ++c)
        D().SetCursor(id, static_cast<display::Cursor>(c));
    D().GrabPointer(id, true);
    D().SetCursor(id, display::Cursor::SizeAll); // changes the grab's cursor too
    D().GrabPointer(id, false);
    // Passing an unknown id on to the server would raise an X error, which the count below would
    // show.
    D().SetCursor(12345, display::Cursor::Hand); // not ours: ignored
    // X errors arrive some time after the request that caused them, so the count is only final
    // after a round trip.
    D().Sync();
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

// ---- keyboard ----

TEST_F(X11Test, KeysArriveWithVirtualKeysAndText)
{
    NativeId id = ShownWindow(R(0, 0, 100, 100));
    D().Raise(id);
    Event e;
    // Keys go to the window with the focus; any pressed before it arrives could be lost.
    ASSERT_TRUE(PumpFor(Event::Kind::FocusIn, id, e));

    struct Case
    {
        KeySym sym;
        bool shift;
        uint32_t vk;
        const char* text;
        bool extended;
    };
    // The virtual key names the key and stays the same with Shift, while the text follows it: 7
    // gives "7" or "&", as on a US keyboard. X gives Shift+Tab a symbol of its own, yet it must
    // still come as Tab. The last column marks the keys that share a scan code with another, such
    // as the arrows and the keypad's divide.
    const Case cases[] = {
        {XK_a, false, 'A', "a", false},          {XK_a, true, 'A', "A", false},
        {XK_7, false, '7', "7", false},          {XK_7, true, '7', "&", false},
        {XK_Return, false, 0x0D, "\r", false},   {XK_BackSpace, false, 0x08, "\b", false},
        {XK_Escape, false, 0x1B, "\x1B", false}, {XK_Tab, true, 0x09, "\t", false},
        {XK_F5, false, 0x74, "", false},         {XK_Left, false, 0x25, "", true},
        {XK_Delete, false, 0x2E, "", true},      {XK_Home, false, 0x24, "", true},
        {XK_semicolon, true, 0xBA, ":", false},  {XK_slash, false, 0xBF, "/", false},
        {XK_KP_Divide, false, 0x6F, "/", true},  {XK_space, false, 0x20, " ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(XKeysymToString(c.sym));
        seen.clear();
        if (c.shift)
        {
            FakeKey(XK_Shift_L, true);
            ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, id, e));
            // The left Shift key is reported as itself (0xA0), not as the general Shift key.
            // Taking its event here also leaves the tested key as the next KeyDown.
            EXPECT_EQ(e.vk, 0xA0u);
            EXPECT_EQ(e.state & kShift, static_cast<uint32_t>(kShift));
        }
        FakeKey(c.sym, true);
        ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, id, e));
        EXPECT_EQ(e.vk, c.vk);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.extended, c.extended);
        EXPECT_FALSE(e.repeat);
        EXPECT_EQ((e.state & kShift) != 0, c.shift);
        FakeKey(c.sym, false);
        ASSERT_TRUE(PumpFor(Event::Kind::KeyUp, id, e));
        EXPECT_EQ(e.vk, c.vk);
        // Text belongs to the press alone; if the release had it too, each letter would be typed
        // twice.
        EXPECT_EQ(e.text, "");
        if (c.shift)
        {
            FakeKey(XK_Shift_L, false);
            ASSERT_TRUE(PumpFor(Event::Kind::KeyUp, id, e));
            EXPECT_EQ(e.state & kShift, 0u) << "state after the release";
        }
    }

    // Control with a letter types the control character.
    FakeKey(XK_Control_L, true);
    FakeKey(XK_c, true);
    // Control's own press comes first, so the wait has to name the key.
    ASSERT_TRUE(
        PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyDown && ev.vk == 'C'; }, e));
    // The control character is the letter's code without its upper bits: 0x43 & 0x1F = 3.
    EXPECT_EQ(e.text, "\x03");
    EXPECT_EQ(e.state & kControl, static_cast<uint32_t>(kControl));
    FakeKey(XK_c, false);
    FakeKey(XK_Control_L, false);

    // A held key repeats: presses marked as repeats, one release at the end.
    ASSERT_TRUE(XkbSetAutoRepeatRate(m_x, XkbUseCoreKbd, 100, 20));
    XSync(m_x, False);
    seen.clear();
    FakeKey(XK_b, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    FakeKey(XK_b, false);
    // X by default sends a release before each repeated press. If the driver passed those on, this
    // wait would end at the first one and the count of repeats would fall short.
    ASSERT_TRUE(PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyUp && ev.vk == 'B'; }, e));
    int first = 0, repeats = 0, releases = 0;
    for (const Event& ev : seen)
    {
        // Skips the events of the Control test's releases, which may arrive only now.
        if (ev.vk != 'B')
            continue;
        if (ev.kind == Event::Kind::KeyDown)
            (ev.repeat ? repeats : first)++;
        else if (ev.kind == Event::Kind::KeyUp)
            ++releases;
    }
    EXPECT_EQ(first, 1);
    EXPECT_GE(repeats, 2);
    EXPECT_EQ(releases, 1);
}

TEST_F(X11Test, KeysOfLettersBeyondAsciiTypeTheirUtf8Text)
{
    NativeId id = ShownWindow(R(0, 0, 100, 100));
    D().Raise(id);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::FocusIn, id, e));
    // A key the server's keyboard leaves without symbols is given those of other layouts in turn.
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(m_x, &minCode, &maxCode);
    KeyCode spare = 0;
    // Searches from the highest key code down for one whose symbols are all empty, so that no key
    // in use is changed.
    for (int code = maxCode; code >= minCode && !spare; --code)
    {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(m_x, KeyCode(code), 1, &perCode);
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && syms[i] == XNone;
        XFree(syms);
        if (empty)
            spare = KeyCode(code);
    }
    if (!spare)
        GTEST_SKIP() << "the server's keyboard has no spare key";
    // A symbol of 0x1000000 plus a code point is X's form for any Unicode character. The last one
    // lies beyond 16 bits and needs four bytes of UTF-8.
    const struct
    {
        KeySym sym;
        const char* text;
    } cases[] = {
        {XK_udiaeresis, "\xC3\xBC"},
        {XK_ssharp, "\xC3\x9F"},
        {XK_EuroSign, "\xE2\x82\xAC"},
        {XK_Cyrillic_zhe, "\xD0\xB6"},
        {0x1000000 + 0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        KeySym sym = c.sym;
        // The server tells every client of the new mapping, and the driver has to take it in
        // before it translates the next key, or it would use the symbol of the case before.
        XChangeKeyboardMapping(m_x, spare, 1, &sym, 1);
        XSync(m_x, False);
        seen.clear();
        // Pressed by key code, because Xlib's lookup from symbol to key may still hold the old
        // mapping.
        XTestFakeKeyEvent(m_x, spare, True, 0);
        XSync(m_x, False);
        ASSERT_TRUE(PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyDown; }, e));
        EXPECT_EQ(e.text, c.text);
        XTestFakeKeyEvent(m_x, spare, False, 0);
        XSync(m_x, False);
        // The release is awaited before the key gets its next symbol, so that no event is
        // translated with the wrong one.
        ASSERT_TRUE(PumpFor(Event::Kind::KeyUp, id, e));
    }
    KeySym none = XNone;
    // The mapping lives in the server, not in the connection, so the key is emptied again for the
    // tests that follow.
    XChangeKeyboardMapping(m_x, spare, 1, &none, 1);
    XSync(m_x, False);
}

TEST_F(X11Test, AltGrComesAsTheLeftControlKeyHeldWithTheRightAlt)
{
    if (!XKeysymToKeycode(m_x, XK_ISO_Level3_Shift))
        GTEST_SKIP() << "the server's keyboard has no AltGr";
    NativeId id = ShownWindow(R(0, 0, 100, 100));
    D().Raise(id);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::FocusIn, id, e));
    seen.clear();
    FakeKey(XK_ISO_Level3_Shift, true);
    // One physical key has to produce two virtual ones: 0xA2 is the left Control key and 0xA5 the
    // right Alt key.
    ASSERT_TRUE(
        PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyDown && ev.vk == 0xA5; }, e));
    FakeKey(XK_ISO_Level3_Shift, false);
    // The Control release is the last of the four events, so `seen` is complete once it has come.
    ASSERT_TRUE(PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyUp && ev.vk == 0xA2; }, e));
    std::vector<std::pair<Event::Kind, uint32_t>> keys;
    for (const Event& ev : seen)
        if (ev.kind == Event::Kind::KeyDown || ev.kind == Event::Kind::KeyUp)
            keys.emplace_back(ev.kind, ev.vk);
    // As Windows reports it: left Control down, right Alt down, right Alt up, left Control up.
    const std::vector<std::pair<Event::Kind, uint32_t>> expected = {{Event::Kind::KeyDown, 0xA2u},
                                                                    {Event::Kind::KeyDown, 0xA5u},
                                                                    {Event::Kind::KeyUp, 0xA5u},
                                                                    {Event::Kind::KeyUp, 0xA2u}};
    EXPECT_EQ(keys, expected);
    for (const Event& ev : seen)
    {
        if (ev.kind == Event::Kind::KeyDown && ev.vk == 0xA5u)
        {
            // Control was reported first, so it must already count as held when the Alt press
            // arrives.
            EXPECT_EQ(ev.state & (kControl | kAlt), static_cast<uint32_t>(kControl | kAlt));
        }
    }
    // The plain right Alt key stays Alt alone.
    const KeyCode altR = XKeysymToKeycode(m_x, XK_Alt_R);
    // Some layouts put AltGr on this key, so the check runs only where its plain symbol really is
    // the right Alt.
    if (altR && XkbKeycodeToKeysym(m_x, altR, 0, 0) == XK_Alt_R)
    {
        seen.clear();
        FakeKey(XK_Alt_R, true);
        FakeKey(XK_Alt_R, false);
        ASSERT_TRUE(
            PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyUp && ev.vk == 0xA5; }, e));
        for (const Event& ev : seen)
        {
            EXPECT_NE(ev.vk, 0xA2u) << "a Control key came with Alt";
        }
    }
}

TEST_F(X11Test, KeysCarryTheKeyboardsScanCodes)
{
    NativeId id = ShownWindow(R(0, 0, 100, 100));
    D().Raise(id);
    struct Case
    {
        // Scan codes are those of the PC keyboard, where pairs of keys share a code and differ
        // only in the extended flag: Return and the keypad's Enter are both 0x1C.
        KeySym sym;
        uint32_t scan;
        bool extended;
    } cases[] = {
        {XK_a, 0x1E, false},     {XK_Return, 0x1C, false},   {XK_Left, 0x4B, true},
        {XK_Delete, 0x53, true}, {XK_Control_R, 0x1D, true}, {XK_KP_Enter, 0x1C, true},
        {XK_F1, 0x3B, false},    {XK_Escape, 0x01, false},   {XK_Prior, 0x49, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(XKeysymToString(c.sym));
        // Press and release are both sent before pumping; the wait for the KeyDown stops there and
        // leaves the KeyUp for the second wait.
        FakeKey(c.sym, true);
        FakeKey(c.sym, false);
        Event e;
        ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, id, e));
        EXPECT_EQ(e.scan, c.scan);
        EXPECT_EQ(e.extended, c.extended);
        ASSERT_TRUE(PumpFor(Event::Kind::KeyUp, id, e));
        EXPECT_EQ(e.scan, c.scan);
    }
}

TEST_F(X11Test, NumLockDecidesTheKeypad)
{
    NativeId id = ShownWindow(R(0, 0, 100, 100));
    D().Raise(id);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::FocusIn, id, e));
    // Looked up by its symbol without Num Lock, Home, which is the same key that types 7.
    KeyCode kp7 = XKeysymToKeycode(m_x, XK_KP_Home);
    ASSERT_NE(kp7, 0);
    // Presses by key code, so the same physical key is used in both states. Only the KeyDown is
    // consumed; the release stays queued and later waits pass over it.
    auto press = [&](Event& out)
    {
        XTestFakeKeyEvent(m_x, kp7, True, 0);
        XTestFakeKeyEvent(m_x, kp7, False, 0);
        XSync(m_x, False);
        ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, id, out));
    };
    press(e);
    EXPECT_EQ(e.vk, 0x24u); // Home
    // The virtual key is the same as that of the separate Home key, and only the missing extended
    // flag tells that it came from the keypad.
    EXPECT_FALSE(e.extended);
    EXPECT_EQ(e.text, "");
    FakeKey(XK_Num_Lock, true);
    FakeKey(XK_Num_Lock, false);
    // 0x90 is Num Lock itself. Its release shows that the driver has processed the toggle before
    // the keypad key is pressed again.
    ASSERT_TRUE(PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyUp && ev.vk == 0x90; }, e));
    press(e);
    EXPECT_EQ(e.vk, 0x67u); // VK_NUMPAD7
    EXPECT_EQ(e.text, "7");
    // The lock is kept by the server and would outlast this test, so a second press switches it
    // back off.
    FakeKey(XK_Num_Lock, true);
    FakeKey(XK_Num_Lock, false);
}
