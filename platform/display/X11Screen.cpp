// What the screen shows of every program: its pixels, the window with the keyboard, the window
// under a point and the pointer's image. Only screen captures ask; none of it is kept.
#include "X11Impl.h"

namespace display
{

using namespace x11;

namespace
{

// An X server of a Wayland session (Xwayland) shows only its own clients: its root window holds
// nothing of the other programs.
bool ScreenHidden()
{
    // A variable that is set but empty counts as no Wayland session.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

// Brings one channel to 0..255, rounded to the nearest value by adding half of max before
// dividing. With mask 0xF800 the shift is 11 and max is 31: a field of 16 gives (16 * 255 + 15) /
// 31 = 132, and a field of 31 gives 255.
uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    // A mask of zero would make max zero, and the division below would fail.
    if (!mask)
        return 0;
    const int shift = ShiftOf(mask);
    const unsigned long max = mask >> shift;
    return static_cast<uint32_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// The right and bottom edges are outside, so two windows side by side cannot both hold a point:
// with left 0 and right 10, x = 9 is in and x = 10 is not.
bool Contains(const Rect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// Copies the part of area that lies on the screen into out, whose first pixel stands for the root
// position (outLeft, outTop). Pixels off the screen keep what the caller filled in. Nothing here
// checks the bounds of out, so it must cover the clipped area, and the caller must hold the lock.
bool X11::Impl::ReadRootLocked(const Rect& area, raster::Surface& out, int outLeft, int outTop)
{
    // XGetImage fails with BadMatch when the rectangle reaches past the root window, so it is
    // clipped first.
    const Rect r = Intersect(area, Rect{0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)});
    // An area wholly off the screen is no failure: out keeps its fill.
    if (RectEmpty(r))
        return true;
    XImage* image = XGetImage(dpy, root, r.left, r.top, static_cast<unsigned>(r.Width()),
                              static_cast<unsigned>(r.Height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    // With these masks and the host's byte order, a word of the image has its colours where a
    // surface word has them, and whole words can be copied. Any other layout goes through
    // XGetPixel, which takes care of byte order and pixel size.
    const bool direct =
        image->bits_per_pixel == 32 && image->byte_order == (HostIsLittleEndian() ? LSBFirst : MSBFirst) &&
        visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    for (int y = r.top; y < r.bottom; ++y)
    {
        // For an area starting at -10, outLeft is -10 and r.left is 0, so the row is written from
        // its eleventh pixel on.
        uint32_t* dst = out.Row(y - outTop) + (r.left - outLeft);
        if (direct)
        {
            const auto* src = reinterpret_cast<const uint32_t*>(
                image->data + static_cast<size_t>(y - r.top) * static_cast<size_t>(image->bytes_per_line));
            // The masks cover only the low 24 bits; the top byte may hold anything and is made
            // opaque.
            for (int x = 0; x < r.Width(); ++x)
                dst[x] = src[x] | 0xFF000000u;
            continue;
        }
        for (int x = r.left; x < r.right; ++x)
        {
            const unsigned long p = XGetPixel(image, x - r.left, y - r.top);
            dst[x - r.left] = 0xFF000000u | (Channel(p, visual->red_mask) << 16) |
                              (Channel(p, visual->green_mask) << 8) | Channel(p, visual->blue_mask);
        }
    }
    XDestroyImage(image);
    return true;
}

bool X11::ReadScreen(const Rect& area, raster::OwnedSurface& out)
{
    if (ScreenHidden())
        return false;
    // Opaque black stands wherever area reaches past the screen. The pixels go to a local surface
    // first, so out is left alone when the read fails.
    raster::OwnedSurface pixels(std::max(area.Width(), 0), std::max(area.Height(), 0), 0xFF000000u);
    Impl::Hold hold(*m);
    if (!m->ReadRootLocked(area, pixels, area.left, area.top))
        return false;
    out = std::move(pixels);
    return true;
}

// Gives the inside of a window, without its border, in root coordinates. The x and y of the
// attributes count from the parent, which is a frame once a window manager has reparented the
// window, so the origin is translated instead.
bool X11::Impl::RootRect(::Window w, Rect& out)
{
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(dpy, w, &attrs))
        return false;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child))
        return false;
    out = Rect{x, y, x + attrs.width, y + attrs.height};
    return true;
}

// Climbs from any window to the root's child above it, then searches downwards for the program's
// own window. It writes to out only once nothing can fail any more. Windows of other programs can
// vanish between two requests, so callers take the request serial before the call, and sync and
// look for errors after it.
bool X11::Impl::DescribeTopLevel(::Window inside, Driver::ScreenWindow& out)
{
    if (!inside || inside == root)
        return false;
    // Up to the root's child: the window manager's frame, or the window itself without one.
    ::Window top = inside;
    for (int depth = 0; depth < 64; ++depth)
    {
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, top, &rootReturn, &parent, &children, &count))
            return false;
        // Xlib allocates the list of children even though only the parent is wanted here.
        if (children)
            XFree(children);
        if (parent == root || !parent)
            break;
        top = parent;
    }
    // The program's window is the one the window manager keeps WM_STATE on, at most a few levels
    // below the frame; without a window manager it is the frame itself.
    ::Window client = 0;
    std::vector<::Window> level{top};
    // Searches level by level, so the window nearest the frame wins: first top itself, then up to
    // three levels below it. The break leaves only the inner loop; the test of client ends the
    // outer one.
    for (int depth = 0; depth < 4 && !client && !level.empty(); ++depth)
    {
        std::vector<::Window> next;
        for (::Window w : level)
        {
            std::string data;
            Atom type = 0;
            int format = 0;
            // That the property exists is enough; the state it holds does not matter.
            if (ReadProperty(w, A(A_WM_STATE), false, data, type, format) && type != 0)
            {
                client = w;
                break;
            }
            ::Window rootReturn = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(dpy, w, &rootReturn, &parent, &children, &count) && children)
            {
                next.insert(next.end(), children, children + count);
                XFree(children);
            }
        }
        level = std::move(next);
    }
    if (!client)
        client = top;
    XWindowAttributes frame{};
    if (!XGetWindowAttributes(dpy, top, &frame))
        return false;
    Rect clientRect;
    if (!RootRect(client, clientRect))
        return false;
    // X places a window by the outer corner of its border but gives its size without the border,
    // so the border counts twice: x = 100, width = 300 and border = 2 put the right edge at 404.
    const int border = frame.border_width;
    out.id = static_cast<NativeId>(client);
    out.frame =
        Rect{frame.x, frame.y, frame.x + frame.width + 2 * border, frame.y + frame.height + 2 * border};
    out.client = clientRect;
    out.processId = 0;
    std::string pid;
    Atom type = 0;
    int format = 0;
    // Xlib hands a 32-bit item over as a long, so a whole long must be there before it is read.
    // Without a usable property the process id stays 0, meaning unknown.
    if (ReadProperty(client, A(A_NET_WM_PID), false, pid, type, format) && format == 32 &&
        pid.size() >= sizeof(long))
        out.processId = static_cast<uint32_t>(*reinterpret_cast<const long*>(pid.data()));
    // One of ours, reparented or not, goes by its own id.
    for (::Window w : {client, top})
        if (windows.count(w))
            out.id = static_cast<NativeId>(w);
    return true;
}

bool X11::ForegroundWindow(ScreenWindow& out)
{
    Impl::Hold hold(*m);
    ::Window active = 0;
    std::string data;
    Atom type = 0;
    int format = 0;
    if (m->ReadProperty(m->root, m->A(A_NET_ACTIVE_WINDOW), false, data, type, format) && format == 32 &&
        data.size() >= sizeof(long))
        active = static_cast<::Window>(*reinterpret_cast<const unsigned long*>(data.data()));
    // No window manager names an active window, or it names none: the input focus has to do.
    if (!active)
    {
        int revert = 0;
        XGetInputFocus(m->dpy, &active, &revert);
        // PointerRoot is a focus mode and not a window; zero makes DescribeTopLevel refuse it.
        if (active == PointerRoot)
            active = 0;
    }
    const unsigned long serial = NextRequest(m->dpy);
    const bool found = m->DescribeTopLevel(active, out);
    // Errors arrive later than the requests that caused them. The sync brings them all in, so it
    // must come before the question whether one failed.
    XSync(m->dpy, False);
    return found && !FailedSince(m->dpy, serial);
}

bool X11::ScreenWindowAt(int x, int y, ScreenWindow& out)
{
    Impl::Hold hold(*m);
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m->dpy, m->root, &rootReturn, &parent, &children, &count))
        return false;
    std::vector<::Window> stack(children, children + count); // bottom to top
    if (children)
        XFree(children);
    const unsigned long serial = NextRequest(m->dpy);
    bool found = false;
    // The list runs from bottom to top, so it is walked backwards: the first window that holds the
    // point is the one seen there.
    for (auto it = stack.rbegin(); it != stack.rend() && !found; ++it)
    {
        XWindowAttributes attrs{};
        // Unmapped windows and InputOnly windows show nothing, so the search looks through them to
        // what lies below.
        if (!XGetWindowAttributes(m->dpy, *it, &attrs) || attrs.map_state != IsViewable ||
            attrs.c_class != InputOutput)
            continue;
        const int border = attrs.border_width;
        if (!Contains(Rect{attrs.x, attrs.y, attrs.x + attrs.width + 2 * border,
                           attrs.y + attrs.height + 2 * border},
                      x, y))
            continue;
        if (!m->DescribeTopLevel(*it, out))
            continue;
        found = true;
        // What lies there is one of ours: no other program's window.
        if (m->windows.count(static_cast<::Window>(out.id)))
            return false;
    }
    XSync(m->dpy, False);
    return found && !FailedSince(m->dpy, serial);
}

bool X11::GetScreenWindow(NativeId id, ScreenWindow& out)
{
    Impl::Hold hold(*m);
    const unsigned long serial = NextRequest(m->dpy);
    // The id may name a window at any depth; what is described is the top-level window it belongs
    // to.
    const bool found = m->DescribeTopLevel(static_cast<::Window>(id), out);
    XSync(m->dpy, False);
    return found && !FailedSince(m->dpy, serial);
}

bool X11::GetPointerImage(PointerImage& out)
{
#ifdef BROVISTA_HAVE_XFIXES
    const X11Library& lib = X11Library::Get();
    if (!lib.XFixesQueryExtension)
        return false;
    Impl::Hold hold(*m);
    // xfixes has three states: negative before the first question, then 1 or 0 for whether the
    // server has the extension. The server is thus asked once and the answer kept.
    if (m->xfixes < 0)
    {
        int event = 0, error = 0;
        m->xfixes = lib.XFixesQueryExtension(m->dpy, &event, &error) ? 1 : 0;
    }
    if (!m->xfixes)
        return false;
    XFixesCursorImage* image = lib.XFixesGetCursorImage(m->dpy);
    if (!image)
        return false;
    out.width = image->width;
    out.height = image->height;
    out.hotX = image->xhot;
    out.hotY = image->yhot;
    // The words are longs on the wire's side of Xlib, holding 32 bits each.
    out.pixels.resize(static_cast<size_t>(image->width) * image->height);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<uint32_t>(image->pixels[i]);
    XFree(image);
    return out.width > 0 && out.height > 0;
#else
    (void)out;
    return false;
#endif
}

} // namespace display
