// The X11 driver putting surfaces on the screen: shared-memory images where the server shares
// memory with us, XPutImage otherwise. A window drawn in surface memory we handed out
// (AllocSurface) is put from that memory as it stands; other surfaces are copied into the
// window's own shared image first.
#include "X11Impl.h"

#include <sys/mman.h>

namespace display
{

using namespace x11;

// ---- presenting ----

XImage* X11::Impl::CreateShmImage(int width, int height, XShmSegmentInfo& segment)
{
    segment = {};
    XImage* image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image)
        return nullptr;
    size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.shmid < 0)
    {
        XDestroyImage(image);
        segment = {};
        return nullptr;
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1))
    {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        segment = {};
        return nullptr;
    }
    image->data = segment.shmaddr;
    // Every page of the segment is written (the window's surface is filled and drawn) - taking
    // them all in one call costs a fraction of a fault per page, which under virtualisation is
    // most of what a new window's surface costs.
    madvise(segment.shmaddr, size, MADV_POPULATE_WRITE);
    segment.readOnly = False;
    unsigned long serial = NextRequest(dpy);
    Status attached = XShmAttach(dpy, &segment);
    XSync(dpy, False);
    // Marked for removal now, so the segment goes away with us even if we die.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached || FailedSince(dpy, serial))
    {
        // A server that cannot reach our memory (another machine): XPutImage from now on.
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        segment = {};
        shm = false;
        return nullptr;
    }
    return image;
}

void X11::Impl::DestroyShmImage(XImage* image, XShmSegmentInfo& segment)
{
    XShmDetach(dpy, &segment);
    XSync(dpy, False);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    segment = {};
}

void X11::Impl::FreeImage(Win& w)
{
    if (!w.image)
        return;
    DestroyShmImage(w.image, w.shm);
    w.image = nullptr;
}

bool X11::Impl::EnsureShmImage(Win& w, int width, int height)
{
    if (w.image && w.image->width == width && w.image->height == height)
        return true;
    FreeImage(w);
    w.image = CreateShmImage(width, height, w.shm);
    return w.image != nullptr;
}

bool X11::Impl::IsSharedSurface(const Win& w, const raster::Surface& pixels) const
{
    return w.shared && pixels.pixels == reinterpret_cast<uint32_t*>(w.shared->data) &&
           pixels.width == w.shared->width && pixels.height == w.shared->height &&
           static_cast<ptrdiff_t>(pixels.stride) * 4 == w.shared->bytes_per_line;
}

namespace
{

// A window's surface in a segment the server shares: presenting it is only the put request.
class ShmSurfaceMemory : public SurfaceMemory
{
  public:
    ShmSurfaceMemory(std::shared_ptr<X11::Impl::Link> link, ::Window window, XImage* image,
                     const XShmSegmentInfo& segment)
        : m_link(std::move(link)), m_window(window), m_image(image), m_segment(segment)
    {
        // Xlib finds the segment through the image: it must point at our copy.
        m_image->obdata = reinterpret_cast<char*>(&m_segment);
        m_pixels.pixels = reinterpret_cast<uint32_t*>(image->data);
        m_pixels.width = image->width;
        m_pixels.height = image->height;
        m_pixels.stride = image->bytes_per_line / 4;
    }

    ~ShmSurfaceMemory() override
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        if (X11::Impl* impl = m_link->impl)
        {
            X11::Impl::Hold hold(*impl);
            if (X11::Impl::Win* w = impl->Find(m_window); w && w->shared == m_image)
                w->shared = nullptr;
            impl->DestroyShmImage(m_image, m_segment);
            return;
        }
        // The connection is gone, and the server with it let go of the segment.
        shmdt(m_segment.shmaddr);
        m_image->data = nullptr;
        XDestroyImage(m_image);
    }

  private:
    std::shared_ptr<X11::Impl::Link> m_link;
    ::Window m_window;
    XImage* m_image;
    XShmSegmentInfo m_segment;
};

} // namespace

std::unique_ptr<SurfaceMemory> X11::AllocSurface(NativeId id, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    // Without shared memory, or in another pixel format, the window system keeps its own.
    if (!w || !m->shm || !m->nativeFormat)
        return nullptr;
    XShmSegmentInfo segment{};
    XImage* image = m->CreateShmImage(width, height, segment);
    if (!image)
        return nullptr;
    if (image->bits_per_pixel != 32 || image->bytes_per_line % 4 != 0)
    {
        m->DestroyShmImage(image, segment);
        return nullptr;
    }
    w->shared = image;
    m->FreeImage(*w); // no copies to make while the window is drawn in place
    return std::make_unique<ShmSurfaceMemory>(m->link, id, image, segment);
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
    const long count = static_cast<long>(area.Width()) * area.Height();
    bool large = count >= kShmMinPixels;
    if (IsSharedSurface(w, pixels))
    {
        if (count >= kSharedShmMinPixels)
        {
            // The pixels are in the segment already: no copy, only the request.
            XShmPutImage(dpy, id, gc, w.shared, area.left, area.top, area.left, area.top,
                         static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), False);
            // The server reads the segment while it handles the request, and the window system
            // draws into it as soon as we return: wait.
            XSync(dpy, False);
            return;
        }
        // Small: XPutImage below, straight from the same memory.
    }
    else if (shm && large && EnsureShmImage(w, pixels.width, pixels.height))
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
    if (w->argb)
    {
        m->PresentWithAlpha(id, *w, pixels, area);
        return;
    }
    if (w->layering.layered && !w->beneath.IsEmpty())
    {
        // No compositor: the mixed pixels are what the screen shows.
        raster::OwnedSurface mixed(pixels.width, pixels.height, 0xFF000000u);
        const Rect part = Intersect(area, {0, 0, w->beneath.width, w->beneath.height});
        for (int y = part.top; y < part.bottom; ++y)
            for (int x = part.left; x < part.right; ++x)
                mixed.Row(y)[x] = BlendLayered(w->layering, pixels.Row(y)[x], w->beneath.Row(y)[x]);
        m->PresentLocked(id, *w, mixed, area);
        return;
    }
    m->PresentLocked(id, *w, pixels, area);
}

} // namespace display
