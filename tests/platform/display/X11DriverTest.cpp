// The X11 driver itself: the screen and its work area, waiting and waking, the choice of driver and
// hot keys while another program has the keyboard.
#include "X11Fixture.h"

using namespace display;
using namespace x11test;

// ---- screen ----

TEST_F(X11Test, ScreenAndWorkArea)
{
    Rect screen = D().ScreenRect();
    EXPECT_EQ(screen.Width(), 1024);
    EXPECT_EQ(screen.Height(), 768);
    EXPECT_EQ(D().Monitors().size(), 1u);
    EXPECT_EQ(D().VirtualScreen().Width(), 1024);
    EXPECT_EQ(D().WorkArea().Height(), 768) << "no panel without a window manager";

    ::Window root = DefaultRootWindow(m_x);
    // Each desktop has four values: x, y, width and height. Xlib takes format 32 data as an array
    // of long, even where long has 64 bits, so a 32-bit type would be read wrongly.
    long work[8] = {0, 0, 1024, 768, 0, 24, 1024, 700}; // two desktops
    long desktop = 1;
    XChangeProperty(m_x, root, AtomOf("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(work), 8);
    XChangeProperty(m_x, root, AtomOf("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktop), 1);
    // The driver asks over its own connection, so the server must have handled these changes
    // before the question arrives.
    XSync(m_x, False);
    Rect area = D().WorkArea();
    EXPECT_EQ(area.top, 24);
    // The entry of desktop 1 holds a height, not a bottom edge: 24 + 700 = 724.
    EXPECT_EQ(area.bottom, 724);
    EXPECT_EQ(area.right, 1024);
    desktop = 7; // no such desktop: the first one
    XChangeProperty(m_x, root, AtomOf("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktop), 1);
    XDeleteProperty(m_x, root, AtomOf("_NET_WORKAREA"));
    XSync(m_x, False);
    EXPECT_EQ(D().WorkArea().bottom, 768);
}

// ---- waiting ----

TEST_F(X11Test, WakeInterruptsWait)
{
    auto start = Clock::now();
    std::thread other(
        [&]
        {
            // Gives the main thread time to enter Wait, so that the wake has to interrupt a wait
            // in progress.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            D().Wake();
        });
    // The time-out lies far above the 3000 ms allowed below, so only the wake can end the wait in
    // time. The lower bound of 95 catches a Wait that returns at once.
    D().Wait(10000);
    long took = ElapsedMs(start);
    other.join();
    EXPECT_GE(took, 95);
    EXPECT_LT(took, 3000);

    start = Clock::now();
    PumpAll(0);
    D().Wait(150); // nothing to come: the time-out
    took = ElapsedMs(start);
    EXPECT_GE(took, 145);
    EXPECT_LT(took, 3000);
}

// Present is called on one thread while another sits in Wait and Poll on the same driver, so both
// use one connection at the same time.
TEST_F(X11Test, PresentFromAnotherThreadWhileWaiting)
{
    NativeId id = ShownWindow(R(0, 0, 64, 64));
    raster::OwnedSurface frame = Pattern(64, 64);
    std::atomic<bool> done{false};
    std::thread painter(
        [&]
        {
            for (int i = 0; i < 50; ++i)
                D().Present(id, frame, R(0, 0, 64, 64));
            // Set before the wake: a loop woken first could still see false and wait through
            // another full second.
            done = true;
            D().Wake();
        });
    while (!done)
    {
        D().Wait(1000);
        Event e;
        // The events themselves do not matter here; they are drained so that the next Wait does
        // not return for old ones.
        while (D().Poll(e))
        {
        }
    }
    painter.join();
    // The pixel is read over the second connection, so what the driver has sent must reach the
    // server first.
    D().Sync();
    // The last corner shows that the frame arrived to its end. PixelAt returns 24 bits, hence the
    // mask that takes the alpha off the expected value.
    EXPECT_EQ(PixelAt(id, 63, 63), frame.Row(63)[63] & 0xFFFFFF);
}

TEST_F(X11Test, DriverChoiceFollowsTheEnvironment)
{
    struct Case
    {
        const char* choice; // BROVISTA_DISPLAY
        bool displaySet;    // DISPLAY names our server
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, true, "x11"},         {nullptr, false, "headless"}, {"x11", true, "x11"},
        {"headless", true, "headless"}, {"x11", false, "headless"}, // no display to open: headless rather
                                                                    // than nothing
    };
    for (const Case& c : cases)
    {
        if (c.choice)
            setenv("BROVISTA_DISPLAY", c.choice, 1);
        else
            unsetenv("BROVISTA_DISPLAY");
        if (c.displaySet)
            setenv("DISPLAY", DisplayName().c_str(), 1);
        else
            unsetenv("DISPLAY");
        // Drops the driver in use, so that GetDriver chooses again from the variables just set.
        SetDriver(nullptr);
        EXPECT_STREQ(GetDriver().Name(), c.expected)
            << (c.choice ? c.choice : "(unset)") << " " << c.displaySet;
    }
    SetDriver(nullptr);
    // The environment belongs to the whole process: tests that run later get the headless driver
    // instead of whatever the last case left behind.
    setenv("BROVISTA_DISPLAY", "headless", 1);
    unsetenv("DISPLAY");
}

TEST_F(X11Test, HotKeysReachUsWhileAnotherProgramHasTheFocus)
{
    // Another program's window has the keyboard.
    ::Window foreign = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 500, 500, 50, 50, 0, 0, 0);
    XSelectInput(m_x, foreign, KeyPressMask | KeyReleaseMask);
    XMapWindow(m_x, foreign);
    XSync(m_x, False);
    // The server refuses focus to a window that is not viewable yet, which is why the mapping is
    // synchronised first.
    XSetInputFocus(m_x, foreign, RevertToParent, CurrentTime);
    XSync(m_x, False);

    ASSERT_TRUE(D().GrabHotKey('K', kHotKeyControl | kHotKeyAlt, true));
    // The modifiers go down before K because a grab takes effect only when the key is pressed
    // while exactly its modifiers are held.
    FakeKey(XK_Control_L, true);
    FakeKey(XK_Alt_L, true);
    FakeKey(XK_k, true);
    FakeKey(XK_k, false);
    FakeKey(XK_Alt_L, false);
    FakeKey(XK_Control_L, false);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, 0, e));
    // A hot key belongs to no window of ours, so the event carries window 0. The 0 given to
    // PumpFor means any window and would not check this by itself.
    EXPECT_EQ(e.window, 0u);
    EXPECT_EQ(e.vk, static_cast<uint32_t>('K'));
    EXPECT_EQ(e.state & (kControl | kAlt | kShift), static_cast<uint32_t>(kControl | kAlt));
    ASSERT_TRUE(PumpFor(Event::Kind::KeyUp, 0, e));
    EXPECT_EQ(e.vk, static_cast<uint32_t>('K'));

    // Without the modifiers it is the other program's key; nor after we give it back.
    seen.clear();
    FakeKey(XK_k, true);
    FakeKey(XK_k, false);
    EXPECT_TRUE(D().GrabHotKey('K', kHotKeyControl | kHotKeyAlt, false));
    FakeKey(XK_Control_L, true);
    FakeKey(XK_Alt_L, true);
    FakeKey(XK_k, true);
    FakeKey(XK_k, false);
    FakeKey(XK_Alt_L, false);
    FakeKey(XK_Control_L, false);
    // Covers both attempts at once: K alone while the grab was held, and the full combination
    // after it was given back.
    for (const Event& ev : PumpAll(300))
        EXPECT_NE(ev.kind, Event::Kind::KeyDown);

    // A key another program grabbed first cannot be had.
    KeyCode f9 = XKeysymToKeycode(m_x, XK_F9);
    // Grabbed over the second connection, without modifiers. The server gives a combination of key
    // and modifiers to one client only, so the driver's request for the same pair must fail.
    XGrabKey(m_x, f9, 0, DefaultRootWindow(m_x), True, GrabModeAsync, GrabModeAsync);
    XSync(m_x, False);
    EXPECT_FALSE(D().GrabHotKey(0x78, 0, true));
    // Grabs conflict by combination, not by key: F9 with Shift is a different one from F9 alone.
    EXPECT_TRUE(D().GrabHotKey(0x78, kHotKeyShift, true)) << "with other modifiers it is free";
    EXPECT_TRUE(D().GrabHotKey(0x67, 0, true)) << "the keypad's 7 (VK_NUMPAD7)";
    XUngrabKey(m_x, f9, 0, DefaultRootWindow(m_x));
    XDestroyWindow(m_x, foreign);
}
