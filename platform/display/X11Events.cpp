// The X11 driver's input: X events become display events with Windows virtual-key codes;
// the pointer (cursors, warping, grabs) and hot keys grabbed on the root window.
#include "X11Impl.h"

namespace display
{

using namespace x11;

// ---- pointer ----

::Cursor X11::Impl::XCursorFor(Cursor c)
{
    auto it = cursors.find(c);
    if (it != cursors.end())
        return it->second;
    ::Cursor made = 0;
    if (c == Cursor::Hidden)
    {
        static const char empty[8] = {};
        Pixmap blank = XCreateBitmapFromData(dpy, root, empty, 8, 8);
        XColor black{};
        made = XCreatePixmapCursor(dpy, blank, blank, &black, &black, 0, 0);
        XFreePixmap(dpy, blank);
    }
    else
    {
        unsigned shape = XC_left_ptr;
        switch (c)
        {
        case Cursor::Arrow:
            shape = XC_left_ptr;
            break;
        case Cursor::IBeam:
            shape = XC_xterm;
            break;
        case Cursor::Wait:
            shape = XC_watch;
            break;
        case Cursor::Cross:
            shape = XC_crosshair;
            break;
        case Cursor::UpArrow:
            shape = XC_sb_up_arrow;
            break;
        case Cursor::SizeNWSE:
            shape = XC_bottom_right_corner;
            break;
        case Cursor::SizeNESW:
            shape = XC_bottom_left_corner;
            break;
        case Cursor::SizeWE:
            shape = XC_sb_h_double_arrow;
            break;
        case Cursor::SizeNS:
            shape = XC_sb_v_double_arrow;
            break;
        case Cursor::SizeAll:
            shape = XC_fleur;
            break;
        case Cursor::No:
            shape = XC_X_cursor;
            break;
        case Cursor::Hand:
            shape = XC_hand2;
            break;
        case Cursor::AppStarting:
            shape = XC_watch;
            break;
        case Cursor::Help:
            shape = XC_question_arrow;
            break;
        case Cursor::Hidden:
            break;
        }
        made = XCreateFontCursor(dpy, shape);
    }
    cursors[c] = made;
    return made;
}

void X11::SetCursor(NativeId id, Cursor cursor)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    w->cursor = cursor;
    ::Cursor xc = m->XCursorFor(cursor);
    XDefineCursor(m->dpy, id, xc);
    // While grabbed, the grabbing window's cursor shows wherever the pointer is.
    if (m->grab == id)
        XChangeActivePointerGrab(m->dpy, kGrabEvents, xc, CurrentTime);
    XFlush(m->dpy);
}

void X11::GetPointer(int& x, int& y) const
{
    Impl::Hold hold(*m);
    ::Window rootOut = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    x = y = 0;
    XQueryPointer(m->dpy, m->root, &rootOut, &child, &x, &y, &wx, &wy, &mask);
}

void X11::WarpPointer(int x, int y)
{
    Impl::Hold hold(*m);
    XWarpPointer(m->dpy, XNone, m->root, 0, 0, 0, 0, x, y);
    XFlush(m->dpy);
}

void X11::GrabPointer(NativeId id, bool grab)
{
    Impl::Hold hold(*m);
    if (grab)
    {
        Impl::Win* w = m->Find(id);
        if (!w || !w->mapped)
            return;
        // Not owner_events: every pointer event is reported to the grabbing window.
        if (XGrabPointer(m->dpy, id, False, kGrabEvents, GrabModeAsync, GrabModeAsync, XNone,
                         m->XCursorFor(w->cursor), CurrentTime) == GrabSuccess)
            m->grab = id;
        return;
    }
    if (!m->grab)
        return;
    XUngrabPointer(m->dpy, CurrentTime);
    XFlush(m->dpy);
    m->grab = 0;
    // The leave held back during the grab is due now if the pointer is outside our windows.
    if (m->pointerInside)
    {
        m->leaveCheck = true;
        m->WakeWaiter();
    }
}

::Window X11::Impl::WindowUnderPointer()
{
    // Down from the root through window-manager frames to one of ours.
    ::Window at = root;
    for (int level = 0; level < 8; ++level)
    {
        ::Window rootOut = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (!XQueryPointer(dpy, at, &rootOut, &child, &rx, &ry, &wx, &wy, &mask) || !child)
            return 0;
        if (windows.count(child))
            return child;
        at = child;
    }
    return 0;
}

// ---- events ----

bool X11::Poll(Event& event)
{
    Impl::Hold hold(*m);
    for (;;)
    {
        if (!m->pending.empty())
        {
            event = std::move(m->pending.front());
            m->pending.pop_front();
            if (event.window && !m->windows.count(event.window)) // destroyed since
                continue;
            return true;
        }
        if (XPending(m->dpy) > 0)
        {
            XEvent xe;
            XNextEvent(m->dpy, &xe);
            if (XFilterEvent(&xe, XNone)) // the input method's (dead keys, compose)
                continue;
            m->Translate(xe, hold.Lock());
            continue;
        }
        if (!m->leaveCheck)
            return false;
        // Nothing more queued: if no Enter into another of our windows came, the pointer left us.
        m->leaveCheck = false;
        if (m->pointerInside && !m->grab && !m->WindowUnderPointer())
        {
            Event leave;
            leave.kind = Event::Kind::PointerLeave;
            leave.window = m->windows.count(m->pointerWindow) ? m->pointerWindow : 0;
            m->pointerInside = false;
            m->pointerWindow = 0;
            m->Push(std::move(leave));
        }
    }
}

void X11::Wait(int timeoutMs)
{
    {
        Impl::Hold hold(*m);
        ++m->waiting;
        if (!m->pending.empty() || m->leaveCheck || XPending(m->dpy) > 0)
        {
            --m->waiting;
            return;
        }
    }
    pollfd fds[2] = {{ConnectionNumber(m->dpy), POLLIN, 0}, {m->wakePipe[0], POLLIN, 0}};
    int rc;
    do
        rc = poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
    while (rc < 0 && errno == EINTR);
    char buf[64];
    while (read(m->wakePipe[0], buf, sizeof buf) > 0)
    {
    }
    --m->waiting;
}

void X11::Wake()
{
    m->WakeWaiter();
}

void X11::Impl::Translate(XEvent& xe, std::unique_lock<std::recursive_mutex>& held)
{
    switch (xe.type)
    {
    case ButtonPress:
    case ButtonRelease:
        OnButton(xe.xbutton);
        break;
    case MotionNotify:
        OnMotion(xe);
        break;
    case KeyPress:
    case KeyRelease:
        OnKey(xe.xkey);
        break;
    case EnterNotify:
    case LeaveNotify:
        OnCrossing(xe.xcrossing);
        break;
    case XFocusIn:
    case XFocusOut:
        OnFocusChange(xe.xfocus);
        break;
    case XExpose:
    {
        Win* w = Find(xe.xexpose.window);
        if (!w)
            break;
        // Exposed means viewable, also inside a window manager's frame.
        if (!w->viewable && w->mapped)
            BecameViewable(xe.xexpose.window, *w);
        w->expose = Union(w->expose, {xe.xexpose.x, xe.xexpose.y, xe.xexpose.x + xe.xexpose.width,
                                      xe.xexpose.y + xe.xexpose.height});
        if (xe.xexpose.count > 0) // more of the same exposure follows
            break;
        Event e;
        e.kind = Event::Kind::Expose;
        e.window = static_cast<NativeId>(xe.xexpose.window);
        e.rect = {w->rect.left + w->expose.left, w->rect.top + w->expose.top, w->rect.left + w->expose.right,
                  w->rect.top + w->expose.bottom};
        w->expose = {};
        Push(std::move(e));
        break;
    }
    case ConfigureNotify:
        OnConfigure(xe.xconfigure);
        break;
    case MapNotify:
        if (Win* w = Find(xe.xmap.window))
        {
            // An icon the window manager shows again: the user restored the window.
            if (w->iconic && xe.xmap.serial >= w->iconicSince)
            {
                w->iconic = false;
                Event e;
                e.kind = Event::Kind::Restore;
                e.window = static_cast<NativeId>(xe.xmap.window);
                Push(std::move(e));
            }
            // A window shown is activated: without a window manager it takes the keyboard itself.
            if (!w->style.toolWindow && !xe.xmap.override_redirect)
                TakeFocus(xe.xmap.window, *w, CurrentTime);
            // On the root it is viewable now; in a frame, once the frame shows (its first exposure).
            if (w->parent == root && w->mapped && !w->viewable)
                BecameViewable(xe.xmap.window, *w);
        }
        break;
    case UnmapNotify:
        if (Win* w = Find(xe.xunmap.window))
            w->viewable = false;
        break;
    case ReparentNotify:
        if (Win* w = Find(xe.xreparent.window))
            w->parent = xe.xreparent.parent;
        break;
    case ClientMessage:
        OnClientMessage(xe.xclient);
        break;
    case SelectionClear:
        if (xe.xselectionclear.window == utility && xe.xselectionclear.selection == A(A_CLIPBOARD))
        {
            ownedSince = CurrentTime;
            Event e;
            e.kind = Event::Kind::ClipboardChanged;
            Push(std::move(e));
        }
        break;
    case SelectionRequest:
        OnSelectionRequest(xe.xselectionrequest, held);
        break;
    case SelectionNotify:
        OnSelectionNotify(xe.xselection);
        break;
    case PropertyNotify:
        OnPropertyNotify(xe.xproperty);
        break;
    case MappingNotify:
        if (xe.xmapping.request == MappingKeyboard || xe.xmapping.request == MappingModifier)
            XRefreshKeyboardMapping(&xe.xmapping);
        break;
    default:
        break;
    }
}

void X11::Impl::OnButton(XButtonEvent& b)
{
    if (!Find(b.window))
        return;
    serverTime = b.time;
    bool press = b.type == ButtonPress;
    if (press)
        if (Win* w = Find(b.window); w && !w->style.toolWindow)
            TakeFocus(b.window, *w, b.time);
    Event e;
    e.window = static_cast<NativeId>(b.window);
    e.x = b.x_root;
    e.y = b.y_root;
    if (b.button >= 4 && b.button <= 7)
    {
        if (!press) // a wheel step is a press and a release: one step
            return;
        e.kind = Event::Kind::Wheel;
        e.wheelDelta = b.button == 4 || b.button == 7 ? 120 : -120;
        e.horizontal = b.button >= 6;
        e.state = StateFromX(b.state, extraButtons);
        Push(std::move(e));
        return;
    }
    static const int kButtons[] = {0, 1, 3, 2, 0, 0, 0, 0, 4, 5};
    static const uint32_t kMasks[] = {0, kLeftButton, kRightButton, kMiddleButton, kX1Button, kX2Button};
    if (b.button >= sizeof kButtons / sizeof kButtons[0] || !kButtons[b.button])
        return;
    e.button = kButtons[b.button];
    e.kind = press ? Event::Kind::ButtonDown : Event::Kind::ButtonUp;
    uint32_t mask = kMasks[e.button];
    if (e.button >= 4)
        extraButtons = press ? extraButtons | mask : extraButtons & ~mask;
    e.state = StateFromX(b.state, extraButtons);
    e.state = press ? e.state | mask : e.state & ~mask; // X reports the state before the event
    Push(std::move(e));
}

void X11::Impl::OnMotion(XEvent& xe)
{
    // Only the latest of a run of queued moves matters.
    while (XEventsQueued(dpy, QueuedAlready) > 0)
    {
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type != MotionNotify || next.xmotion.window != xe.xmotion.window)
            break;
        XNextEvent(dpy, &xe);
    }
    XMotionEvent& mv = xe.xmotion;
    if (!Find(mv.window))
        return;
    serverTime = mv.time;
    Event e;
    e.kind = Event::Kind::MouseMove;
    e.window = static_cast<NativeId>(mv.window);
    e.x = mv.x_root;
    e.y = mv.y_root;
    e.state = StateFromX(mv.state, extraButtons);
    Push(std::move(e));
}

void X11::Impl::OnKey(XKeyEvent& k)
{
    Win* w = Find(k.window);
    // A hot key pressed while another program has the focus comes to the root, where we grab it.
    constexpr unsigned kModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    bool hotKey = !w && k.window == root && hotKeys.count({k.keycode, k.state & kModifiers});
    if (!w && !hotKey)
        return;
    XIC ic = w ? w->ic : nullptr;
    serverTime = k.time;
    bool press = k.type == KeyPress;
    if (!press && XEventsQueued(dpy, QueuedAlready) > 0)
    {
        // Without detectable auto-repeat, a held key sends release/press pairs with one time.
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time == k.time)
        {
            repeatKey = k.keycode;
            return;
        }
    }
    KeySym base = XLookupKeysym(&k, 0);
    KeySym effective = NoSymbol;
    std::string text;
    if (press && ic)
    {
        char buf[64];
        Status status = 0;
        int n = Xutf8LookupString(ic, &k, buf, sizeof buf, &effective, &status);
        if (status == XBufferOverflow && n > 0)
        {
            std::string big(static_cast<size_t>(n), '\0');
            n = Xutf8LookupString(ic, &k, big.data(), n, &effective, &status);
            if (status == XLookupChars || status == XLookupBoth)
                text.assign(big.data(), static_cast<size_t>(std::max(n, 0)));
        }
        else if (status == XLookupChars || status == XLookupBoth)
            text.assign(buf, static_cast<size_t>(std::max(n, 0)));
        if (status != XLookupKeySym && status != XLookupBoth)
            effective = NoSymbol;
    }
    if (effective == NoSymbol)
    {
        char buf[32];
        int n = XLookupString(&k, buf, sizeof buf, &effective, nullptr);
        if (press && !ic)
            text = n == 1 && static_cast<unsigned char>(buf[0]) < 0x80 ? std::string(buf, 1)
                                                                       : KeysymText(effective);
    }
    // Shift+Tab (ISO_Left_Tab) types a tab on the Windows side, though X gives no text for it.
    if (press && text.empty() && !(k.state & (ControlMask | Mod1Mask)))
        text = KeysymText(effective);
    Event e;
    e.window = hotKey ? 0 : static_cast<NativeId>(k.window);
    e.x = k.x_root;
    e.y = k.y_root;
    if (k.keycode == 0) // text committed by an input method, no key behind it
    {
        if (press && !text.empty())
        {
            e.kind = Event::Kind::Char;
            e.text = std::move(text);
            e.state = StateFromX(k.state, extraButtons);
            Push(std::move(e));
        }
        return;
    }
    e.kind = press ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    e.vk = VkFromKeysym(base, effective, k.keycode, e.extended);
    // The Windows scan code and extended flag come from the key's position; a keycode we do not
    // know leaves the scan code to the window system and the flag to the key symbol.
    bool extendedByPosition = false;
    e.scan = ScanFromKeycode(k.keycode, extendedByPosition);
    if (e.scan)
        e.extended = extendedByPosition;
    if (press)
    {
        e.repeat = keysDown.count(k.keycode) > 0 || repeatKey == k.keycode;
        keysDown.insert(k.keycode);
    }
    else
        keysDown.erase(k.keycode);
    repeatKey = 0;
    e.state = StateFromX(k.state, extraButtons);
    // X reports the modifiers before the event; we report them after it.
    uint32_t modifier = 0;
    if (e.vk == kVkLShift || e.vk == kVkRShift)
        modifier = kShift;
    else if (e.vk == kVkLControl || e.vk == kVkRControl)
        modifier = kControl;
    else if (e.vk == kVkLMenu || e.vk == kVkRMenu)
        modifier = kAlt;
    e.state = press ? e.state | modifier : e.state & ~modifier;
    if (press && e.vk != kVkDelete) // Delete types nothing on the Windows side
        e.text = std::move(text);
    // AltGr comes on the Windows side as the left Control key held with the right Alt key: its
    // characters are then typed keys, not system keys, and programs tell them from Ctrl shortcuts
    // by the right Alt key.
    const bool altGr = (base == XK_ISO_Level3_Shift || base == XK_Mode_switch) && e.vk == kVkRMenu;
    if (!altGr)
    {
        Push(std::move(e));
        return;
    }
    Event control = e;
    control.vk = kVkLControl;
    control.scan = 0x1D;
    control.extended = false;
    control.text.clear();
    control.state = press ? e.state | kControl : e.state & ~(kControl | kAlt);
    if (press)
    {
        e.state |= kControl;
        Push(std::move(control));
        Push(std::move(e));
    }
    else
    {
        e.state |= kControl;
        Push(std::move(e));
        Push(std::move(control));
    }
}

void X11::Impl::OnCrossing(XCrossingEvent& c)
{
    if (!Find(c.window))
        return;
    serverTime = c.time;
    // While we grab, crossings are relative to the grabbing window; the leave is settled on ungrab.
    if (grab || c.mode == NotifyGrab || c.detail == NotifyInferior)
        return;
    if (c.type == EnterNotify)
    {
        pointerInside = true;
        pointerWindow = c.window;
        leaveCheck = false;
    }
    else
        leaveCheck = pointerInside;
}

void X11::Impl::OnFocusChange(XFocusChangeEvent& f)
{
    Win* w = Find(f.window);
    if (!w || f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyInferior ||
        f.detail == NotifyPointer)
        return;
    const bool in = f.type == XFocusIn;
    if (w->ic)
        (in ? XSetICFocus : XUnsetICFocus)(w->ic);
    keyboardOurs = in;
    everFocused = everFocused || in;
    // A change the server made before our own later request was overtaken by it: the program has
    // moved the keyboard on since, and hearing of it now would move it back.
    const bool overtaken =
        f.serial < focusRequest && (in ? f.window != focusRequested : f.window == focusRequested);
    if (overtaken)
        return;
    if (in)
        focused = f.window;
    else if (focused == f.window)
        focused = 0;
    Event e;
    e.kind = in ? Event::Kind::FocusIn : Event::Kind::FocusOut;
    e.window = static_cast<NativeId>(f.window);
    Push(std::move(e));
}

void X11::Impl::OnConfigure(XConfigureEvent& c)
{
    Win* w = Find(c.window);
    if (!w)
        return;
    int x = c.x, y = c.y;
    if (!c.send_event && w->parent != root)
    {
        // Inside a window manager's frame: the position is the frame's business; ask for ours.
        ::Window child = 0;
        XTranslateCoordinates(dpy, c.window, root, 0, 0, &x, &y, &child);
    }
    Rect r{x, y, x + c.width, y + c.height};
    auto asked = std::find_if(w->configures.begin(), w->configures.end(),
                              [&](const Rect& q) { return SameRect(q, r); });
    if (asked != w->configures.end())
    {
        // Our own request coming back (and the ones before it were overtaken).
        w->configures.erase(w->configures.begin(), asked + 1);
        return;
    }
    if (SameRect(r, w->rect))
        return;
    w->configures.clear();
    w->rect = r;
    Event e;
    e.kind = Event::Kind::Moved;
    e.window = static_cast<NativeId>(c.window);
    e.rect = r;
    Push(std::move(e));
}

void X11::Impl::OnClientMessage(XClientMessageEvent& c)
{
    if (!Find(c.window) || c.format != 32)
        return;
    const long* l = c.data.l;
    if (c.message_type == A(A_WM_PROTOCOLS))
    {
        if (static_cast<Atom>(l[0]) == A(A_WM_DELETE_WINDOW))
        {
            Event e;
            e.kind = Event::Kind::CloseRequest;
            e.window = static_cast<NativeId>(c.window);
            Push(std::move(e));
        }
        // The window manager offers the keyboard (with the time of what made it do so): the
        // window takes it; the program hands it on to its modal window, if any, when it hears
        // of it.
        else if (static_cast<Atom>(l[0]) == A(A_WM_TAKE_FOCUS))
        {
            Win* w = Find(c.window);
            if (w && w->mapped && !w->style.popup)
                SetInputFocus(c.window, static_cast<Time>(l[1]));
        }
        return;
    }
    OnDndMessage(c);
}

// ---- hot keys ----

std::vector<KeyCode> X11::Impl::KeycodesOf(uint32_t vk)
{
    std::vector<KeyCode> codes;
    int first = 0, last = 0;
    XDisplayKeycodes(dpy, &first, &last);
    for (int code = first; code <= last; ++code)
    {
        KeySym base = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0);
        KeySym shifted = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 1);
        if (base == NoSymbol)
            continue;
        bool extended = false;
        // The keypad's digits are its second level.
        if (VkFromKeysym(base, base, static_cast<unsigned>(code), extended) == vk ||
            (shifted != NoSymbol && VkFromKeysym(base, shifted, static_cast<unsigned>(code), extended) == vk))
            codes.push_back(static_cast<KeyCode>(code));
    }
    return codes;
}

bool X11::GrabHotKey(uint32_t vk, uint32_t modifiers, bool grab)
{
    Impl::Hold hold(*m);
    unsigned mods = 0;
    if (modifiers & kHotKeyAlt)
        mods |= Mod1Mask;
    if (modifiers & kHotKeyControl)
        mods |= ControlMask;
    if (modifiers & kHotKeyShift)
        mods |= ShiftMask;
    if (modifiers & kHotKeyWin)
        mods |= Mod4Mask;
    // Caps Lock and Num Lock must not disable the key: grab it with each of them too.
    static const unsigned kLocks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
    std::vector<KeyCode> codes = m->KeycodesOf(vk);
    if (!grab)
    {
        bool had = false;
        for (KeyCode code : codes)
        {
            had |= m->hotKeys.erase({code, mods}) > 0;
            for (unsigned lock : kLocks)
                XUngrabKey(m->dpy, code, mods | lock, m->root);
        }
        XFlush(m->dpy);
        return had;
    }
    if (codes.empty())
        return false;
    unsigned long serial = NextRequest(m->dpy);
    for (KeyCode code : codes)
        for (unsigned lock : kLocks)
            XGrabKey(m->dpy, code, mods | lock, m->root, True, GrabModeAsync, GrabModeAsync);
    XSync(m->dpy, False);
    if (FailedSince(m->dpy, serial)) // another program has it (BadAccess)
    {
        for (KeyCode code : codes)
            if (!m->hotKeys.count({code, mods}))
                for (unsigned lock : kLocks)
                    XUngrabKey(m->dpy, code, mods | lock, m->root);
        XFlush(m->dpy);
        return false;
    }
    for (KeyCode code : codes)
        m->hotKeys.insert({code, mods});
    return true;
}

} // namespace display
