// The X11 driver among window managers: moves, close requests, hints, shapes, mapping, the keyboard
// with a window manager and without, minimising and the stacking order.
#include "X11Fixture.h"

using namespace display;
using namespace x11test;

// ---- window management ----

TEST_F(X11Test, MovesByOthersArriveOursDoNot)
{
    NativeId id = ShownWindow(R(10, 20, 110, 100));
    D().SetRect(id, R(30, 40, 150, 130));
    D().SetRect(id, R(35, 45, 150, 130));
    for (const Event& e : PumpAll(300))
        EXPECT_NE(e.kind, Event::Kind::Moved) << "our own SetRect comes back silently";
    int rx = 0, ry = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_x, id, DefaultRootWindow(m_x), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, 35);
    EXPECT_EQ(ry, 45);

    XMoveResizeWindow(m_x, id, 300, 200, 90, 70); // as a window manager would
    XSync(m_x, False);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::Moved, id, e));
    EXPECT_EQ(e.rect.left, 300);
    EXPECT_EQ(e.rect.top, 200);
    EXPECT_EQ(e.rect.right, 390);
    EXPECT_EQ(e.rect.bottom, 270);
}

TEST_F(X11Test, CloseRequestFromTheWindowManager)
{
    NativeId id = ShownWindow(R(0, 0, 40, 40));
    XEvent msg{};
    msg.xclient.type = ClientMessage;
    msg.xclient.window = id;
    msg.xclient.message_type = AtomOf("WM_PROTOCOLS");
    msg.xclient.format = 32;
    msg.xclient.data.l[0] = static_cast<long>(AtomOf("WM_DELETE_WINDOW"));
    msg.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_x, id, False, NoEventMask, &msg);
    XSync(m_x, False);
    auto start = Clock::now();
    D().Wait(10000); // the message wakes the wait
    EXPECT_LT(ElapsedMs(start), 3000);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::CloseRequest, id, e, 1000));
}

TEST_F(X11Test, StylesBecomeWindowManagerHints)
{
    NativeId owner = D().Create(R(0, 0, 10, 10), {}, "owner");
    Atom type = 0;
    std::vector<long> motif = LongProperty(owner, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0] & 2, 2) << "decorations are set";
    EXPECT_EQ(motif[2], 0) << "and none are wanted: the program draws its frames";
    EXPECT_EQ(LongProperty(owner, "XdndAware"), (std::vector<long>{5}));
    EXPECT_EQ(LongProperty(owner, "_NET_WM_PID"), (std::vector<long>{getpid()}));

    NativeWindowStyle tool;
    tool.topmost = true;
    tool.toolWindow = true;
    tool.owner = owner;
    NativeId t = D().Create(R(0, 0, 10, 10), tool, "Werkzeug \xC3\xBC");
    std::vector<long> state = LongProperty(t, "_NET_WM_STATE", &type);
    EXPECT_EQ(type, XA_ATOM);
    EXPECT_NE(std::find(state.begin(), state.end(), static_cast<long>(AtomOf("_NET_WM_STATE_ABOVE"))),
              state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), static_cast<long>(AtomOf("_NET_WM_STATE_SKIP_TASKBAR"))),
              state.end());
    EXPECT_EQ(LongProperty(t, "_NET_WM_WINDOW_TYPE"),
              (std::vector<long>{static_cast<long>(AtomOf("_NET_WM_WINDOW_TYPE_UTILITY"))}));
    ::Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(m_x, t, &transientFor));
    EXPECT_EQ(transientFor, owner);

    // The title, UTF-8 as it stands.
    unsigned char* name = nullptr;
    Atom nameType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    ASSERT_EQ(XGetWindowProperty(m_x, t, AtomOf("_NET_WM_NAME"), 0, 100, False, AnyPropertyType, &nameType,
                                 &format, &count, &after, &name),
              Success);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), count), "Werkzeug \xC3\xBC");
    EXPECT_EQ(nameType, AtomOf("UTF8_STRING"));
    XFree(name);
    D().SetTitle(t, "neu");
    D().Sync();
    char* wmName = nullptr;
    ASSERT_TRUE(XFetchName(m_x, t, &wmName));
    EXPECT_STREQ(wmName, "neu");
    XFree(wmName);

    // Popups are not managed; switching to popup changes that.
    NativeWindowStyle popup;
    popup.popup = true;
    NativeId p = D().Create(R(0, 0, 10, 10), popup, "");
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(m_x, p, &attrs));
    EXPECT_TRUE(attrs.override_redirect);
    ASSERT_TRUE(XGetWindowAttributes(m_x, owner, &attrs));
    EXPECT_FALSE(attrs.override_redirect);
    D().SetStyle(owner, popup);
    D().Sync();
    ASSERT_TRUE(XGetWindowAttributes(m_x, owner, &attrs));
    EXPECT_TRUE(attrs.override_redirect);
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

TEST_F(X11Test, ShapesComeFromRectangles)
{
    NativeId id = ShownWindow(R(0, 0, 100, 100));
    D().SetShape(id, {R(0, 0, 100, 50), R(20, 50, 80, 100), R(5, 5, 5, 90)});
    D().Sync();
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(m_x, id, ShapeBounding, &count, &ordering);
    ASSERT_NE(rects, nullptr);
    // The server keeps the region its own way: check the area and a few points.
    long area = 0;
    auto inside = [&](int x, int y)
    {
        for (int i = 0; i < count; ++i)
            if (x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y &&
                y < rects[i].y + rects[i].height)
                return true;
        return false;
    };
    for (int i = 0; i < count; ++i)
        area += static_cast<long>(rects[i].width) * rects[i].height;
    EXPECT_EQ(area, 100 * 50 + 60 * 50) << "the empty rectangle adds nothing";
    EXPECT_TRUE(inside(0, 0));
    EXPECT_TRUE(inside(50, 99));
    EXPECT_FALSE(inside(10, 80));
    XFree(rects);

    // A click where the shape has cut the window away does not reach it.
    FakeMotion(10, 80);
    FakeButton(1, true);
    FakeButton(1, false);
    for (const Event& e : PumpAll(300))
        EXPECT_NE(e.kind, Event::Kind::ButtonDown);

    D().SetShape(id, {});
    D().Sync();
    rects = XShapeGetRectangles(m_x, id, ShapeBounding, &count, &ordering);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rects[0].width, 100);
    EXPECT_EQ(rects[0].height, 100);
    XFree(rects);
}

TEST_F(X11Test, HiddenAndEmptyWindowsAreNotMapped)
{
    NativeId id = D().Create(R(0, 0, 0, 0), {}, "");
    D().SetVisible(id, true);
    D().Sync();
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(m_x, id, &attrs));
    EXPECT_EQ(attrs.map_state, IsUnmapped) << "X has no empty windows";
    D().SetRect(id, R(5, 5, 25, 25));
    D().Sync();
    ASSERT_TRUE(XGetWindowAttributes(m_x, id, &attrs));
    EXPECT_EQ(attrs.map_state, IsViewable);
    D().SetVisible(id, false);
    D().Sync();
    ASSERT_TRUE(XGetWindowAttributes(m_x, id, &attrs));
    EXPECT_EQ(attrs.map_state, IsUnmapped);
    D().Destroy(id);
    D().Sync();
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

// ---- the keyboard without a window manager ----

TEST_F(X11Test, WithoutAWindowManagerShownAndClickedWindowsTakeTheKeyboard)
{
    // The X focus, once the driver has handled what the server told it.
    auto focusIs = [&](::Window want)
    {
        for (int i = 0; i < 100; ++i)
        {
            PumpAll(20);
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_x, &focus, &revert);
            if (focus == want)
                return true;
        }
        return false;
    };
    NativeId a = ShownWindow(R(0, 0, 100, 100));
    EXPECT_TRUE(focusIs(a)) << "a window shown takes the keyboard";
    NativeId b = ShownWindow(R(200, 0, 300, 100));
    EXPECT_TRUE(focusIs(b));

    // Typing reaches the focused window wherever the pointer is.
    FakeMotion(50, 50);
    seen.clear();
    FakeKey(XK_x, true);
    FakeKey(XK_x, false);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, 0, e));
    EXPECT_EQ(e.window, b);

    // A click takes the keyboard to the window clicked.
    FakeButton(1, true);
    FakeButton(1, false);
    EXPECT_TRUE(focusIs(a)) << "clicked";
    seen.clear();
    FakeMotion(250, 50);
    FakeKey(XK_y, true);
    FakeKey(XK_y, false);
    ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, 0, e));
    EXPECT_EQ(e.window, a);

    // An owned window takes it and gives it back to its owner when it goes; a popup never takes it.
    NativeWindowStyle owned;
    owned.owner = b;
    NativeId dialog = ShownWindow(R(400, 0, 500, 100), owned);
    EXPECT_TRUE(focusIs(dialog));
    D().SetVisible(dialog, false);
    EXPECT_TRUE(focusIs(b)) << "back to the owner";
    NativeWindowStyle popupStyle;
    popupStyle.popup = true;
    NativeId popup = ShownWindow(R(600, 0, 700, 100), popupStyle);
    FakeMotion(650, 50);
    FakeButton(1, true);
    FakeButton(1, false);
    PumpAll(100);
    EXPECT_TRUE(focusIs(b)) << "a popup leaves the keyboard where it is";
    D().Destroy(popup);
    D().Destroy(dialog);
    D().Destroy(a);
    D().Destroy(b);
    D().Sync();
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

TEST_F(X11Test, WithoutAWindowManagerTheProgramsActiveWindowTakesTheKeyboard)
{
    auto focus = [&]
    {
        D().Sync();
        ::Window f = 0;
        int revert = 0;
        XGetInputFocus(m_x, &f, &revert);
        return f;
    };
    NativeId owner = ShownWindow(R(0, 0, 100, 100));
    EXPECT_EQ(focus(), owner);
    // An owned window (a dialog) does not take the keyboard by being shown: it takes it because
    // the program activates it, also when that came first.
    NativeWindowStyle owned;
    owned.owner = owner;
    owned.toolWindow = true;
    NativeId dialog = D().Create(R(200, 0, 300, 100), owned, "dialog");
    D().Activate(dialog);
    EXPECT_EQ(focus(), owner) << "not before it shows";
    D().SetVisible(dialog, true);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::FocusIn, dialog, e));
    EXPECT_EQ(focus(), dialog);
    NativeId other = ShownWindow(R(400, 0, 500, 100), owned);
    PumpAll(50);
    EXPECT_EQ(focus(), dialog) << "shown without being activated";
    D().Activate(owner);
    EXPECT_EQ(focus(), owner);
    D().Activate(dialog);
    EXPECT_EQ(focus(), dialog);
    // Focus changes the server reported before the program's last request are overtaken by it.
    std::vector<Event> events = PumpAll(100);
    for (const Event& ev : events)
        EXPECT_FALSE(ev.kind == Event::Kind::FocusIn && ev.window != dialog)
            << "a stale focus-in of window " << ev.window;
    D().Destroy(other);
    D().Destroy(dialog);
    D().Destroy(owner);
    D().Sync();
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

// A window manager on a connection of its own that frames every window it maps (as real ones do),
// announces _NET_ACTIVE_WINDOW and records the client messages it receives on the root.
class FramingWindowManager
{
  public:
    explicit FramingWindowManager(const std::string& display)
    {
        m_x = XOpenDisplay(display.c_str());
        if (!m_x)
            return;
        m_root = DefaultRootWindow(m_x);
        XSelectInput(m_x, m_root, SubstructureRedirectMask | SubstructureNotifyMask);
        ::Atom active = Intern("_NET_ACTIVE_WINDOW");
        XChangeProperty(m_x, m_root, Intern("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&active), 1);
        // Where the manager keeps the keyboard when it gives it to no client.
        m_own = XCreateSimpleWindow(m_x, m_root, 900, 700, 10, 10, 0, 0, 0);
        XMapWindow(m_x, m_own);
        XSync(m_x, False);
    }
    ~FramingWindowManager()
    {
        if (!m_x)
            return;
        XDeleteProperty(m_x, m_root, Intern("_NET_SUPPORTED"));
        XCloseDisplay(m_x);
    }
    bool Ok() const { return m_x != nullptr; }
    ::Atom Intern(const char* name) { return XInternAtom(m_x, name, False); }
    ::Window Own() const { return m_own; }

    void Serve()
    {
        while (XPending(m_x) > 0)
        {
            XEvent e;
            XNextEvent(m_x, &e);
            if (e.type == MapRequest)
            {
                const ::Window client = e.xmaprequest.window;
                XWindowAttributes a{};
                XGetWindowAttributes(m_x, client, &a);
                const ::Window frame = XCreateSimpleWindow(m_x, m_root, a.x, a.y, std::max(1, a.width),
                                                           std::max(1, a.height), 0, 0, 0);
                XReparentWindow(m_x, client, frame, 0, 0);
                XMapWindow(m_x, client);
                XMapWindow(m_x, frame);
            }
            else if (e.type == ClientMessage)
                messages.push_back(e.xclient);
        }
        XSync(m_x, False);
    }
    // Gives the keyboard to the window as a window manager does, with the time of the user's act.
    void Focus(::Window w)
    {
        XSetInputFocus(m_x, w, RevertToParent, CurrentTime);
        XSync(m_x, False);
    }
    void OfferFocus(::Window client)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = client;
        e.xclient.message_type = Intern("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(Intern("WM_TAKE_FOCUS"));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_x, client, False, NoEventMask, &e);
        XSync(m_x, False);
    }

    std::vector<XClientMessageEvent> messages;

  private:
    ::Display* m_x = nullptr;
    ::Window m_root = 0;
    ::Window m_own = 0;
};

// Under a window manager the keyboard follows the program's own activation: the active window
// takes it once its frame shows, a dialog that goes hands it back to its owner before the window
// manager picks a window of its own, the window offered the keyboard (WM_TAKE_FOCUS) takes it,
// and no window takes it from another program.
TEST_F(X11Test, UnderAWindowManagerTheKeyboardFollowsTheProgramsActiveWindow)
{
    FramingWindowManager wm(DisplayName());
    ASSERT_TRUE(wm.Ok());
    std::unique_ptr<X11> driver = X11::Open(DisplayName().c_str());
    ASSERT_NE(driver, nullptr);
    auto focus = [&]
    {
        driver->Sync();
        ::Window f = 0;
        int revert = 0;
        XGetInputFocus(m_x, &f, &revert);
        return f;
    };
    std::vector<Event> events;
    auto until = [&](const std::function<bool()>& done)
    {
        for (int i = 0; i < 300; ++i)
        {
            wm.Serve();
            Event e;
            while (driver->Poll(e))
                events.push_back(e);
            if (done())
                return true;
            driver->Wait(10);
        }
        return false;
    };
    wm.Focus(wm.Own());

    NativeId main = driver->Create(R(10, 10, 210, 160), {}, "main");
    std::vector<long> protocols = LongProperty(main, "WM_PROTOCOLS");
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), static_cast<long>(AtomOf("WM_TAKE_FOCUS"))),
              protocols.end());
    driver->SetVisible(main, true);
    driver->Activate(main); // the program's first window
    EXPECT_TRUE(until([&] { return focus() == main; })) << "the first window once its frame shows";

    NativeWindowStyle owned;
    owned.owner = main;
    owned.toolWindow = true;
    NativeId dialog = driver->Create(R(40, 40, 140, 120), owned, "dialog");
    driver->SetVisible(dialog, true);
    driver->Activate(dialog);
    EXPECT_TRUE(until([&] { return focus() == dialog; })) << "a dialog opens with the keyboard";
    driver->SetVisible(dialog, false);
    EXPECT_EQ(focus(), main) << "back to the owner before the window manager sees the dialog go";

    // The window manager offers the keyboard to the window.
    wm.Focus(wm.Own());
    ASSERT_TRUE(until([&] { return focus() == wm.Own(); }));
    wm.OfferFocus(main);
    EXPECT_TRUE(until([&] { return focus() == main; })) << "WM_TAKE_FOCUS answered";
    EXPECT_TRUE(until(
        [&]
        {
            return std::any_of(events.begin(), events.end(),
                               [&](const Event& e)
                               { return e.kind == Event::Kind::FocusIn && e.window == main; });
        }));

    // Raising asks the window manager to activate that very window.
    wm.messages.clear();
    driver->Raise(main);
    EXPECT_TRUE(until(
        [&]
        {
            for (const XClientMessageEvent& m : wm.messages)
                if (m.message_type == wm.Intern("_NET_ACTIVE_WINDOW"))
                    return m.window == main && m.data.l[0] == 1;
            return false;
        }))
        << "_NET_ACTIVE_WINDOW names the window";

    // Another program has the keyboard now: activating a window of ours does not take it back.
    wm.Focus(wm.Own());
    ASSERT_TRUE(until(
        [&]
        {
            return focus() == wm.Own() &&
                   std::any_of(events.begin(), events.end(),
                               [&](const Event& e)
                               { return e.kind == Event::Kind::FocusOut && e.window == main; });
        }));
    driver->Activate(main);
    driver->SetVisible(dialog, true);
    driver->Activate(dialog);
    until([] { return false; });
    EXPECT_EQ(focus(), wm.Own());

    driver->Destroy(dialog);
    driver->Destroy(main);
    driver.reset();
}

// ---- minimising ----

TEST_F(X11Test, WithoutAWindowManagerNothingIsIconified)
{
    NativeId id = ShownWindow(R(10, 10, 110, 110));
    EXPECT_FALSE(D().SetIconic(id, true));
    D().Sync();
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(m_x, id, &attrs));
    EXPECT_EQ(attrs.map_state, IsViewable) << "the window stays for the caller to show minimised";
    D().Destroy(id);
}

TEST_F(X11Test, TheWindowManagerIconifiesAndTheUserRestores)
{
    // A small window manager on a connection of its own: it maps what asks to be mapped, unmaps
    // what asks to be iconified, and announces that it activates windows.
    ::Display* wm = XOpenDisplay(DisplayName().c_str());
    ASSERT_NE(wm, nullptr);
    const ::Window root = DefaultRootWindow(wm);
    XSelectInput(wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
    Atom active = XInternAtom(wm, "_NET_ACTIVE_WINDOW", False);
    Atom changeState = XInternAtom(wm, "WM_CHANGE_STATE", False);
    XChangeProperty(wm, root, XInternAtom(wm, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&active), 1);
    XSync(wm, False);
    std::unique_ptr<X11> driver = X11::Open(DisplayName().c_str());
    ASSERT_NE(driver, nullptr);
    int iconifyRequests = 0;
    auto serveWm = [&]
    {
        while (XPending(wm) > 0)
        {
            XEvent e;
            XNextEvent(wm, &e);
            if (e.type == MapRequest)
                XMapWindow(wm, e.xmaprequest.window);
            else if (e.type == ClientMessage && e.xclient.message_type == changeState &&
                     e.xclient.data.l[0] == IconicState)
            {
                ++iconifyRequests;
                XUnmapWindow(wm, e.xclient.window);
            }
        }
        XSync(wm, False);
    };
    auto viewable = [&](NativeId id)
    {
        XWindowAttributes attrs{};
        return XGetWindowAttributes(m_x, id, &attrs) && attrs.map_state == IsViewable;
    };
    // Runs the window manager and the driver until `done` or a time-out; the driver's events are kept.
    std::vector<Event> events;
    auto until = [&](const std::function<bool()>& done, int rounds = 300)
    {
        for (int i = 0; i < rounds; ++i)
        {
            serveWm();
            Event e;
            while (driver->Poll(e))
                events.push_back(e);
            if (done())
                return true;
            driver->Wait(10);
        }
        return false;
    };

    NativeId id = driver->Create(R(10, 10, 110, 110), {}, "icon");
    driver->SetVisible(id, true);
    ASSERT_TRUE(until([&] { return viewable(id); }));
    events.clear();
    EXPECT_TRUE(driver->SetIconic(id, true));
    ASSERT_TRUE(until([&] { return iconifyRequests == 1 && !viewable(id); }));
    // The driver hides nothing else meanwhile: showing it again is the window manager's.
    driver->SetVisible(id, true);
    until([] { return false; }, 20); // settles
    EXPECT_FALSE(viewable(id));
    for (const Event& e : events)
        EXPECT_NE(e.kind, Event::Kind::Restore) << "not restored by being iconified";

    // The user picks the icon: the window manager maps it and the driver reports the restore.
    XMapWindow(wm, id);
    XSync(wm, False);
    ASSERT_TRUE(until(
        [&]
        {
            for (const Event& e : events)
                if (e.kind == Event::Kind::Restore && e.window == id)
                    return true;
            return false;
        }));
    EXPECT_TRUE(viewable(id));

    // Iconified again and brought back by the program itself: mapped, and no restore reported.
    events.clear();
    EXPECT_TRUE(driver->SetIconic(id, true));
    ASSERT_TRUE(until([&] { return iconifyRequests == 2 && !viewable(id); }));
    EXPECT_TRUE(driver->SetIconic(id, false));
    ASSERT_TRUE(until([&] { return viewable(id); }));
    until([] { return false; }, 20); // settles
    for (const Event& e : events)
        EXPECT_NE(e.kind, Event::Kind::Restore);

    driver->Destroy(id);
    driver.reset();
    XDeleteProperty(wm, root, XInternAtom(wm, "_NET_SUPPORTED", False));
    XCloseDisplay(wm);
}

TEST_F(X11Test, ZOrderRestacks)
{
    NativeId a = ShownWindow(R(0, 0, 50, 50));
    NativeId b = ShownWindow(R(0, 0, 50, 50));
    raster::OwnedSurface red(50, 50, 0xFFFF0000u), blue(50, 50, 0xFF0000FFu);
    D().SetZOrder({a, b});
    D().Present(a, red, R(0, 0, 50, 50));
    D().Present(b, blue, R(0, 0, 50, 50));
    D().Sync();
    EXPECT_EQ(PixelAt(DefaultRootWindow(m_x), 10, 10), 0xFF0000u) << "a is on top";
    D().SetZOrder({b, a});
    D().Present(b, blue, R(0, 0, 50, 50));
    D().Sync();
    EXPECT_EQ(PixelAt(DefaultRootWindow(m_x), 10, 10), 0x0000FFu);
}
