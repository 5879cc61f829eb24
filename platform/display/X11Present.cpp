// The X11 driver putting surfaces on the screen: shared-memory images where the server shares
// memory with us, XPutImage otherwise.
#include "X11Impl.h"

namespace display
{

using namespace x11;

// ---- presenting ----

void X11::Impl::FreeImage(Win& w)
{
    if (!w.image)
        return;
    XShmDetach(dpy, &w.shm);
    XSync(dpy, False);
    shmdt(w.shm.shmaddr);
    w.image->data = nullptr;
    XDestroyImage(w.image);
    w.image = nullptr;
    w.shm = {};
}

bool X11::Impl::EnsureShmImage(Win& w, int width, int height)
{
    if (w.image && w.image->width == width && w.image->height == height)
        return true;
    FreeImage(w);
    XImage* image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &w.shm,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image)
        return false;
    size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    w.shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (w.shm.shmid < 0)
    {
        XDestroyImage(image);
        w.shm = {};
        return false;
    }
    w.shm.shmaddr = static_cast<char*>(shmat(w.shm.shmid, nullptr, 0));
    if (w.shm.shmaddr == reinterpret_cast<char*>(-1))
    {
        shmctl(w.shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        w.shm = {};
        return false;
    }
    image->data = w.shm.shmaddr;
    w.shm.readOnly = False;
    unsigned long serial = NextRequest(dpy);
    Status attached = XShmAttach(dpy, &w.shm);
    XSync(dpy, False);
    // Marked for removal now, so the segment goes away with us even if we die.
    shmctl(w.shm.shmid, IPC_RMID, nullptr);
    if (!attached || FailedSince(dpy, serial))
    {
        // A server that cannot reach our memory (another machine): XPutImage from now on.
        shmdt(w.shm.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        w.shm = {};
        shm = false;
        return false;
    }
    w.image = image;
    return true;
}

void X11::Impl::CopyPixels(XImage* image, const raster::Surface& src, const Rect& area, int dx, int dy)
{
    if (nativeFormat && image->bits_per_pixel == 32)
    {
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(image->data + static_cast<ptrdiff_t>(y - area.top + dy) * image->bytes_per_line +
                            static_cast<ptrdiff_t>(dx) * 4,
                        src.Row(y) + area.left, static_cast<size_t>(area.Width()) * 4);
        return;
    }
    // Any other visual: scale each channel into the visual's masks.
    unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    int shifts[3], bits[3];
    for (int c = 0; c < 3; ++c)
    {
        shifts[c] = ShiftOf(masks[c]);
        bits[c] = BitsOf(masks[c]);
    }
    for (int y = area.top; y < area.bottom; ++y)
    {
        const uint32_t* row = src.Row(y);
        for (int x = area.left; x < area.right; ++x)
        {
            uint32_t p = row[x];
            unsigned channel[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            unsigned long value = 0;
            for (int c = 0; c < 3; ++c)
            {
                unsigned long v = bits[c] >= 8 ? channel[c] << (bits[c] - 8) : channel[c] >> (8 - bits[c]);
                value |= (v << shifts[c]) & masks[c];
            }
            XPutPixel(image, x - area.left + dx, y - area.top + dy, value);
        }
    }
}

void X11::Impl::PresentLocked(::Window id, Win& w, const raster::Surface& pixels, const Rect& area)
{
    // Small parts (a caret, a hovered button) go faster through the request stream: shared
    // memory costs a round trip per present.
    bool large = static_cast<long>(area.Width()) * area.Height() >= kShmMinPixels;
    if (shm && large && EnsureShmImage(w, pixels.width, pixels.height))
    {
        CopyPixels(w.image, pixels, area, area.left, area.top);
        XShmPutImage(dpy, id, gc, w.image, area.left, area.top, area.left, area.top,
                     static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), False);
        // The server reads our memory while it handles the request: wait, so the next present
        // cannot overwrite pixels still being read.
        XSync(dpy, False);
        return;
    }
    if (nativeFormat)
    {
        // Our words are the server's pixels: hand Xlib the caller's memory as it stands.
        XImage image{};
        image.width = pixels.width;
        image.height = pixels.height;
        image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(pixels.pixels);
        image.byte_order = LSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = LSBFirst;
        image.bitmap_pad = 32;
        image.depth = depth;
        image.bytes_per_line = pixels.stride * 4;
        image.bits_per_pixel = 32;
        image.red_mask = visual->red_mask;
        image.green_mask = visual->green_mask;
        image.blue_mask = visual->blue_mask;
        if (XInitImage(&image))
            XPutImage(dpy, id, gc, &image, area.left, area.top, area.left, area.top,
                      static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()));
        XFlush(dpy);
        return;
    }
    XImage* image =
        XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), 32, 0);
    if (!image)
        return;
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * image->height));
    if (image->data)
    {
        CopyPixels(image, pixels, area, 0, 0);
        XPutImage(dpy, id, gc, image, 0, 0, area.left, area.top, static_cast<unsigned>(area.Width()),
                  static_cast<unsigned>(area.Height()));
    }
    XDestroyImage(image); // frees the data too
    XFlush(dpy);
}

void X11::Present(NativeId id, const raster::Surface& pixels, const Rect& dirty)
{
    if (pixels.IsEmpty() || pixels.stride < pixels.width)
        return;
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    // An unmapped window shows nothing; it is exposed (and presented again) when it is mapped.
    if (!w || !w->mapped)
        return;
    Rect area = Intersect(dirty, {0, 0, pixels.width, pixels.height});
    area = Intersect(area, {0, 0, w->rect.Width(), w->rect.Height()});
    if (RectEmpty(area))
        return;
    m->PresentLocked(id, *w, pixels, area);
}

} // namespace display
