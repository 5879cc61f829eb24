// The X11 driver's layered windows. Under a compositor a window carries its constant alpha as
// its opacity, and pixels that carry alpha go to a window of 32-bit visual, premultiplied; without
// one we mix the window's pixels with what lay beneath it ourselves.
#include "X11Impl.h"

namespace display
{

using namespace x11;

namespace
{

// Set only while one of our windows is made, under the driver's lock.
thread_local XID g_wantedId = 0;

XID WantedId(::Display*)
{
    return g_wantedId;
}

// One pixel as a compositor reads it from a window with an alpha channel: premultiplied ARGB.
uint32_t WithAlpha(const Layering& layering, uint32_t pixel)
{
    if (!layering.layered)
        return pixel | 0xFF000000u;
    if (layering.colorKey && (pixel & 0xFFFFFFu) == (layering.key & 0xFFFFFFu))
        return 0;
    if (!layering.perPixel)
        return pixel | 0xFF000000u;
    // A channel above its alpha is no premultiplied colour: held to the alpha.
    const uint32_t alpha = pixel >> 24;
    uint32_t out = alpha << 24;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= std::min((pixel >> shift) & 0xFFu, alpha) << shift;
    return out;
}

} // namespace

bool X11::Impl::HasCompositor()
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    return XGetSelectionOwner(dpy, XInternAtom(dpy, name.c_str(), False)) != 0;
}

void X11::Impl::CaptureBeneath(Win& w)
{
    const Rect& r = w.rect;
    w.beneath.Resize(r.Width(), r.Height(), 0xFF000000u);
    ReadRootLocked(r, w.beneath, r.left, r.top);
}

void X11::Impl::RecaptureBeneath(Win& w, const Rect& was)
{
    // Where the old and new places overlap the screen shows the window itself: what lies beneath
    // there is in the old record.
    raster::OwnedSurface before = std::move(w.beneath);
    CaptureBeneath(w);
    const Rect both = Intersect(was, w.rect);
    for (int y = both.top; y < both.bottom; ++y)
        for (int x = both.left; x < both.right; ++x)
            if (x - was.left < before.width && y - was.top < before.height)
                w.beneath.Row(y - w.rect.top)[x - w.rect.left] = before.Row(y - was.top)[x - was.left];
}

void X11::SetLayering(NativeId id, const Layering& layering)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    w->layering = layering;
    if (!layering.layered)
        w->beneath = raster::OwnedSurface();
    // Pixels with alpha of their own, or holes of the key colour, reach a compositor only through
    // a window with an alpha channel; the constant alpha stays the window's opacity.
    if (layering.layered && (layering.perPixel || layering.colorKey) && !w->argb && m->HasCompositor())
        m->RecreateWithAlpha(id, *w);
    if (layering.layered && layering.alpha < 255)
    {
        const unsigned long opacity = static_cast<unsigned long>(layering.alpha) * 0xFFFFFFFFul / 255ul;
        XChangeProperty(m->dpy, id, m->A(A_NET_WM_WINDOW_OPACITY), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&opacity), 1);
    }
    else
        XDeleteProperty(m->dpy, id, m->A(A_NET_WM_WINDOW_OPACITY));
    XFlush(m->dpy);
}

bool X11::Impl::FindArgbVisual()
{
    if (argbSought)
        return argbVisual != nullptr;
    argbSought = true;
    XVisualInfo info{};
    // Our pixel words as they stand: alpha above red, green and blue.
    if (!XMatchVisualInfo(dpy, screen, 32, TrueColor, &info) || info.red_mask != 0xFF0000 ||
        info.green_mask != 0xFF00 || info.blue_mask != 0xFF)
        return false;
    argbVisual = info.visual;
    argbColormap = XCreateColormap(dpy, root, argbVisual, AllocNone);
    return true;
}

bool X11::Impl::CreateWithId(::Window id, const Win& w, bool alpha)
{
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = XNone;
    attrs.border_pixel = 0; // a window of another visual than its parent's needs a border pixel of its own
    attrs.bit_gravity = NorthWestGravity;
    attrs.override_redirect = w.style.popup ? True : False;
    attrs.event_mask = kWindowEvents;
    attrs.colormap = alpha ? argbColormap : DefaultColormap(dpy, screen);
    // Xlib picks the id of a new window itself: for this one it takes ours.
    auto* display = reinterpret_cast<_XPrivDisplay>(dpy);
    auto* allocate = display->resource_alloc;
    g_wantedId = id;
    display->resource_alloc = WantedId;
    const unsigned long serial = NextRequest(dpy);
    const unsigned width = static_cast<unsigned>(std::max(1, w.rect.Width()));
    const unsigned height = static_cast<unsigned>(std::max(1, w.rect.Height()));
    const ::Window made = XCreateWindow(
        dpy, root, w.rect.left, w.rect.top, width, height, 0, alpha ? 32 : depth, InputOutput,
        alpha ? argbVisual : visual,
        CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect | CWEventMask | CWColormap, &attrs);
    display->resource_alloc = allocate;
    XSync(dpy, False);
    return made == id && !FailedSince(dpy, serial);
}

void X11::Impl::RecreateWithAlpha(::Window id, Win& w)
{
    if (!FindArgbVisual())
        return;
    // A window's visual is fixed when it is made: the window is made anew under the same id, and
    // what the server held for it (title, shape) is set again.
    std::string title;
    Atom type = 0;
    int format = 0;
    ReadProperty(id, A(A_NET_WM_NAME), false, title, type, format);
    std::vector<XRectangle> bounding;
    bool shaped = false;
    if (shape)
    {
        Bool boundingShaped = False, clipShaped = False;
        int bx = 0, by = 0, cx = 0, cy = 0;
        unsigned bw = 0, bh = 0, cw = 0, ch = 0;
        if (XShapeQueryExtents(dpy, id, &boundingShaped, &bx, &by, &bw, &bh, &clipShaped, &cx, &cy, &cw,
                               &ch) &&
            boundingShaped)
        {
            int count = 0, ordering = 0;
            XRectangle* rects = XShapeGetRectangles(dpy, id, ShapeBounding, &count, &ordering);
            shaped = true;
            if (rects)
            {
                bounding.assign(rects, rects + count);
                XFree(rects);
            }
        }
    }

    FreeImage(w);
    if (w.ic)
        XDestroyIC(w.ic);
    w.ic = nullptr;
    if (grab == id)
        grab = 0;
    XSelectInput(dpy, id, NoEventMask); // its unmapping and end are no news to us
    XDestroyWindow(dpy, id);
    w.mapped = false;
    w.iconic = false;
    w.beneath = raster::OwnedSurface();
    w.parent = root; // until a window manager frames it again
    w.argb = CreateWithId(id, w, true);
    if (!w.argb && !CreateWithId(id, w, false))
        return;
    if (w.argb && !argbGc)
    {
        XGCValues values{};
        values.graphics_exposures = False;
        argbGc = XCreateGC(dpy, id, GCGraphicsExposures, &values);
    }
    PrepareWindow(id, w, title);
    if (shaped)
        XShapeCombineRectangles(dpy, id, ShapeBounding, 0, 0, bounding.data(),
                                static_cast<int>(bounding.size()), ShapeSet, Unsorted);
    UpdateMapping(id, w);
}

void X11::Impl::PresentWithAlpha(::Window id, Win& w, const raster::Surface& pixels, const Rect& area)
{
    raster::OwnedSurface words(area.Width(), area.Height());
    for (int y = area.top; y < area.bottom; ++y)
    {
        const uint32_t* from = pixels.Row(y);
        uint32_t* to = words.Row(y - area.top);
        for (int x = area.left; x < area.right; ++x)
            to[x - area.left] = WithAlpha(w.layering, from[x]);
    }
    XImage image{};
    image.width = words.width;
    image.height = words.height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(words.pixels);
    // Xlib turns our byte order into the server's.
    image.byte_order = HostIsLittleEndian() ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = 32;
    image.bytes_per_line = words.stride * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0xFF00;
    image.blue_mask = 0xFF;
    if (XInitImage(&image))
        XPutImage(dpy, id, argbGc, &image, 0, 0, area.left, area.top, static_cast<unsigned>(area.Width()),
                  static_cast<unsigned>(area.Height()));
    XFlush(dpy);
}

} // namespace display
