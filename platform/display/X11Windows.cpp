// The X11 driver's windows: creation, mapping, geometry, titles, styles and the window
// manager's hints, stacking and shapes.
#include "X11Impl.h"

namespace display
{

using namespace x11;

// ---- windows ----

NativeId X11::Create(const Rect& rect, const NativeWindowStyle& style, const std::string& title)
{
    Impl::Hold hold(*m);
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = XNone; // no clearing by the server: we present every pixel ourselves
    attrs.border_pixel = 0;
    attrs.bit_gravity = NorthWestGravity;
    attrs.override_redirect = style.popup ? True : False;
    attrs.event_mask = kWindowEvents;
    attrs.colormap = DefaultColormap(m->dpy, m->screen);
    ::Window id = XCreateWindow(
        m->dpy, m->root, rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height()), 0,
        m->depth, InputOutput, m->visual,
        CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect | CWEventMask | CWColormap, &attrs);
    if (!id)
        return 0;
    Impl::Win& w = m->windows[id];
    w.rect = rect;
    w.style = style;
    w.parent = m->root;
    m->PrepareWindow(id, w, title);
    XFlush(m->dpy);
    return static_cast<NativeId>(id);
}

void X11::Impl::PrepareWindow(::Window id, Win& w, const std::string& title)
{
    // WM_TAKE_FOCUS: a window manager that offers us the keyboard lets us say which window takes it.
    Atom protocols[] = {A(A_WM_DELETE_WINDOW), A(A_WM_TAKE_FOCUS)};
    XSetWMProtocols(dpy, id, protocols, 2);
    XClassHint cls{const_cast<char*>("brovista"), const_cast<char*>("Brovista")};
    XSetClassHint(dpy, id, &cls);
    long pid = getpid();
    XChangeProperty(dpy, id, A(A_NET_WM_PID), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    long dndVersion = 5;
    XChangeProperty(dpy, id, A(A_XdndAware), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dndVersion), 1);
    SetSizeHints(id, w.rect);
    SetTitleLocked(id, title);
    ApplyStyle(id, w, nullptr);
    XDefineCursor(dpy, id, XCursorFor(w.cursor));

    if (im)
    {
        w.ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, id,
                         XNFocusWindow, id, nullptr);
        long filter = 0;
        if (w.ic && !XGetICValues(w.ic, XNFilterEvents, &filter, nullptr))
            XSelectInput(dpy, id, kWindowEvents | filter);
    }
}

void X11::Destroy(NativeId id)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    m->FreeImage(*w);
    if (w->ic)
        XDestroyIC(w->ic);
    if (m->grab == id)
        m->grab = 0;
    if (m->pointerWindow == id)
        m->leaveCheck = m->pointerInside;
    if (m->focusWanted == id)
        m->focusWanted = 0;
    if (m->focused == id)
        m->focused = 0;
    XDestroyWindow(m->dpy, id);
    m->windows.erase(id);
    XFlush(m->dpy);
}

void X11::Impl::UpdateMapping(::Window id, Win& w)
{
    bool want = w.visible && !RectEmpty(w.rect);
    if (want == w.mapped || (w.iconic && want))
        return;
    w.iconic = false;
    w.mapped = want;
    w.viewable = false; // known once the server says so (mapped by us or by the window manager)
    if (want)
    {
        if (w.layering.layered && !HasCompositor())
            CaptureBeneath(w);
        if (w.style.popup)
            XMapRaised(dpy, id);
        else
            XMapWindow(dpy, id);
        return;
    }
    if (focusWanted == id)
        focusWanted = 0;
    // The keyboard goes back to the owner before the window goes: without a window manager it
    // would fall back to the root, and a window manager that sees its focused window go picks a
    // window by rules of its own (often none of ours).
    if (!w.style.popup && w.style.owner)
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        auto owner = windows.find(w.style.owner);
        if (focus == id && owner != windows.end() && owner->second.viewable)
            SetInputFocus(owner->first, CurrentTime);
    }
    if (w.style.popup)
        XUnmapWindow(dpy, id);
    else
        XWithdrawWindow(dpy, id, screen); // tells the window manager it is gone, not iconified
    if (grab == id)
        grab = 0; // the server ends a grab whose window cannot be seen
}

void X11::SetVisible(NativeId id, bool visible)
{
    Impl::Hold hold(*m);
    if (Impl::Win* w = m->Find(id))
    {
        w->visible = visible;
        m->UpdateMapping(id, *w);
        XFlush(m->dpy);
    }
}

bool X11::SetIconic(NativeId id, bool iconic)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w || w->style.popup)
        return false;
    if (iconic)
    {
        // Only a window manager keeps icons; without one the window would stay as it is.
        if (!m->wmActivates || !w->mapped)
            return false;
        w->iconic = true;
        w->iconicSince = NextRequest(m->dpy);
        XIconifyWindow(m->dpy, id, m->screen);
    }
    else if (w->iconic)
    {
        w->iconic = false;
        if (w->mapped)
            XMapRaised(m->dpy, id); // asks the window manager for the normal state again
    }
    XFlush(m->dpy);
    return true;
}

void X11::Impl::SetSizeHints(::Window id, const Rect& r)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    // Our own position and size, so the window manager keeps them.
    hints->flags = USPosition | USSize | PPosition | PSize;
    hints->x = r.left;
    hints->y = r.top;
    hints->width = std::max(1, r.Width());
    hints->height = std::max(1, r.Height());
    XSetWMNormalHints(dpy, id, hints);
    XFree(hints);
}

void X11::SetRect(NativeId id, const Rect& rect)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    const Rect was = w->rect;
    w->rect = rect;
    if (!RectEmpty(rect))
    {
        // A layered window we mix ourselves mixes with what lies beneath its new place: taken
        // before it moves there, and its pixels presented anew once it has.
        const bool remix = w->mapped && !w->beneath.IsEmpty() && !SameRect(was, rect);
        if (remix)
            m->RecaptureBeneath(*w, was);
        XMoveResizeWindow(m->dpy, id, rect.left, rect.top, rect.Width(), rect.Height());
        m->SetSizeHints(id, rect);
        w->configures.push_back(rect);
        if (w->configures.size() > 32)
            w->configures.pop_front();
        if (remix)
        {
            Event e;
            e.kind = Event::Kind::Expose;
            e.window = id;
            e.rect = rect;
            m->Push(std::move(e));
            if (m->waiting.load() > 0)
                m->WakeWaiter();
        }
    }
    m->UpdateMapping(id, *w);
    XFlush(m->dpy);
}

void X11::Impl::SetTitleLocked(::Window id, const std::string& title)
{
    XChangeProperty(dpy, id, A(A_NET_WM_NAME), A(A_UTF8_STRING), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &text) >= Success)
    {
        XSetWMName(dpy, id, &text);
        XFree(text.value);
    }
}

void X11::SetTitle(NativeId id, const std::string& title)
{
    Impl::Hold hold(*m);
    if (m->Find(id))
    {
        m->SetTitleLocked(id, title);
        XFlush(m->dpy);
    }
}

void X11::Impl::SetWmState(::Window id, Atom state, bool on)
{
    // _NET_WM_STATE of a mapped window is changed by asking the window manager.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = A(A_NET_WM_STATE);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(state);
    e.xclient.data.l[3] = 1;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void X11::Impl::ApplyStyle(::Window id, Win& w, const NativeWindowStyle* old)
{
    const NativeWindowStyle& s = w.style;
    if (old ? old->inputTransparent != s.inputTransparent : s.inputTransparent)
    {
        // An empty input shape lets the pointer through to what lies beneath; none is the whole window.
        if (s.inputTransparent)
            XShapeCombineRectangles(dpy, id, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        else
            XShapeCombineMask(dpy, id, ShapeInput, 0, 0, 0, ShapeSet);
    }
    long motif[5] = {kMwmHintsDecorations, 0, s.decorated ? 1 : 0, 0, 0};
    XChangeProperty(dpy, id, A(A_MOTIF_WM_HINTS), A(A_MOTIF_WM_HINTS), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    long type = static_cast<long>(s.popup        ? A(A_NET_WM_WINDOW_TYPE_POPUP_MENU)
                                  : s.toolWindow ? A(A_NET_WM_WINDOW_TYPE_UTILITY)
                                                 : A(A_NET_WM_WINDOW_TYPE_NORMAL));
    XChangeProperty(dpy, id, A(A_NET_WM_WINDOW_TYPE), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (s.owner && windows.count(s.owner))
        XSetTransientForHint(dpy, id, s.owner);
    else
        XDeleteProperty(dpy, id, XA_WM_TRANSIENT_FOR);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = s.popup ? False : True; // menus and tooltips never take the focus
    hints.initial_state = NormalState;
    XSetWMHints(dpy, id, &hints);

    if (!old || old->popup != s.popup)
    {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = s.popup ? True : False;
        XChangeWindowAttributes(dpy, id, CWOverrideRedirect, &attrs);
        if (old && w.mapped) // override-redirect counts from the next mapping on
        {
            XUnmapWindow(dpy, id);
            XMapWindow(dpy, id);
        }
    }
    if (!w.mapped)
    {
        std::vector<long> states;
        if (s.topmost)
            states.push_back(static_cast<long>(A(A_NET_WM_STATE_ABOVE)));
        if (s.toolWindow)
        {
            states.push_back(static_cast<long>(A(A_NET_WM_STATE_SKIP_TASKBAR)));
            states.push_back(static_cast<long>(A(A_NET_WM_STATE_SKIP_PAGER)));
        }
        XChangeProperty(dpy, id, A(A_NET_WM_STATE), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
        return;
    }
    if (!old || old->topmost != s.topmost)
        SetWmState(id, A(A_NET_WM_STATE_ABOVE), s.topmost);
    if (!old || old->toolWindow != s.toolWindow)
    {
        SetWmState(id, A(A_NET_WM_STATE_SKIP_TASKBAR), s.toolWindow);
        SetWmState(id, A(A_NET_WM_STATE_SKIP_PAGER), s.toolWindow);
    }
}

void X11::SetStyle(NativeId id, const NativeWindowStyle& style)
{
    Impl::Hold hold(*m);
    if (Impl::Win* w = m->Find(id))
    {
        NativeWindowStyle old = w->style;
        w->style = style;
        m->ApplyStyle(id, *w, &old);
        XFlush(m->dpy);
    }
}

void X11::Raise(NativeId id)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    XRaiseWindow(m->dpy, id);
    if (w->mapped && !w->style.popup)
    {
        // The message names the window to activate; it goes to the root, where the window
        // manager listens (source 1: an application asks).
        if (m->wmActivates)
            m->SendClientMessage(m->root, m->A(A_NET_ACTIVE_WINDOW), 1, static_cast<long>(m->serverTime), 0,
                                 0, 0, id);
        else
            m->TakeFocus(id, *w, CurrentTime);
    }
    XFlush(m->dpy);
}

void X11::Activate(NativeId id)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    // The keyboard is taken from no other program: only while one of ours has it, or before any
    // had it (the first window of a program just started).
    if (!w || w->style.popup || (!m->keyboardOurs && m->everFocused))
        return;
    // A window activated before it shows (a dialog focusing its first control while it is made)
    // takes the keyboard once it does.
    if (!w->viewable)
    {
        m->focusWanted = id;
        m->Overtake(id);
        return;
    }
    m->focusWanted = 0;
    if (m->focused != id)
        m->SetInputFocus(id, CurrentTime);
    XFlush(m->dpy);
}

void X11::Impl::TakeFocus(::Window id, const Win& w, Time time)
{
    if (wmActivates || w.style.popup || !w.mapped)
        return;
    SetInputFocus(id, time);
}

void X11::Impl::SetInputFocus(::Window id, Time time)
{
    Overtake(id);
    focused = id;
    keyboardOurs = true;
    XSetInputFocus(dpy, id, RevertToParent, time);
}

void X11::Impl::Overtake(::Window id)
{
    focusRequest = NextRequest(dpy);
    focusRequested = id;
}

void X11::Impl::BecameViewable(::Window id, Win& w)
{
    w.viewable = true;
    if (focusWanted != id)
        return;
    focusWanted = 0;
    if (focused != id && (keyboardOurs || !everFocused))
        SetInputFocus(id, CurrentTime);
}

void X11::SetZOrder(const std::vector<NativeId>& topToBottom)
{
    Impl::Hold hold(*m);
    std::vector<::Window> order;
    for (NativeId id : topToBottom)
        if (Impl::Win* w = m->Find(id); w && w->mapped)
            order.push_back(id);
    if (order.size() > 1)
        XRestackWindows(m->dpy, order.data(), static_cast<int>(order.size()));
    XFlush(m->dpy);
}

void X11::SetShape(NativeId id, const std::vector<Rect>& rects)
{
    Impl::Hold hold(*m);
    if (!m->shape || !m->Find(id))
        return;
    if (rects.empty())
        XShapeCombineMask(m->dpy, id, ShapeBounding, 0, 0, XNone, ShapeSet);
    else
    {
        std::vector<XRectangle> xr;
        for (const Rect& r : rects)
            if (!RectEmpty(r))
                xr.push_back(
                    {ClampShort(r.left), ClampShort(r.top), ClampUShort(r.Width()), ClampUShort(r.Height())});
        XShapeCombineRectangles(m->dpy, id, ShapeBounding, 0, 0, xr.data(), static_cast<int>(xr.size()),
                                ShapeSet, Unsorted);
    }
    XFlush(m->dpy);
}

void X11::Impl::SendClientMessage(::Window to, Atom type, long l0, long l1, long l2, long l3, long l4,
                                  ::Window about)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about ? about : to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    long mask = to == root ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask;
    XSendEvent(dpy, to, False, mask, &e);
}

} // namespace display
