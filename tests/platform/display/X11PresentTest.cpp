// The X11 driver presents what is drawn: the server shows the presented pixels, with shared memory and
// without, and asks for them again when it lost them.
#include "X11Fixture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

using namespace display;
using namespace x11test;

// ---- presenting ----

class X11PresentTest : public X11Test, public ::testing::WithParamInterface<bool>
{
  protected:
    void SetUp() override
    {
        if (GetParam())
            unsetenv("BROVISTA_NO_SHM");
        else
            setenv("BROVISTA_NO_SHM", "1", 1);
        X11Test::SetUp();
        unsetenv("BROVISTA_NO_SHM");
    }
};

TEST_P(X11PresentTest, WindowShowsThePresentedPixels)
{
    EXPECT_EQ(D().UsesShm(), GetParam());
    const int w = 64, h = 48;
    NativeId id = ShownWindow(R(100, 50, 100 + w, 50 + h));
    int rx = -1, ry = -1;
    ::Window child = 0;
    XTranslateCoordinates(m_x, id, DefaultRootWindow(m_x), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, 100);
    EXPECT_EQ(ry, 50);

    raster::OwnedSurface frame = Pattern(w, h);
    D().Present(id, frame, R(0, 0, w, h));
    D().Sync();
    XImage* image = XGetImage(m_x, id, 0, 0, w, h, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF, frame.Row(y)[x] & 0xFFFFFF)
                << x << "," << y;
    XDestroyImage(image);

    // Only the dirty part of the next frame is shown.
    raster::OwnedSurface white(w, h, 0xFFFFFFFFu);
    D().Present(id, white, R(10, 12, 20, 30));
    D().Sync();
    EXPECT_EQ(PixelAt(id, 10, 12), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(id, 19, 29), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(id, 20, 29), frame.Row(29)[20] & 0xFFFFFF);
    EXPECT_EQ(PixelAt(id, 9, 12), frame.Row(12)[9] & 0xFFFFFF);

    // A new size: the next present uses a new image of that size.
    D().SetRect(id, R(100, 50, 180, 110));
    raster::OwnedSurface bigger(80, 60, 0xFF102030u);
    D().Present(id, bigger, R(-5, -5, 500, 500));
    D().Sync();
    EXPECT_EQ(PixelAt(id, 79, 59), 0x102030u);
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

INSTANTIATE_TEST_SUITE_P(ShmAndPutImage, X11PresentTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Shm" : "PutImage"; });

// What the server shows of window `id` in `area` equals `pixels` there (the alpha byte aside).
::testing::AssertionResult Shows(::Display* x, NativeId id, const raster::Surface& pixels, const Rect& area)
{
    XImage* image = XGetImage(x, id, area.left, area.top, static_cast<unsigned>(area.Width()),
                              static_cast<unsigned>(area.Height()), AllPlanes, ZPixmap);
    if (!image)
        return ::testing::AssertionFailure() << "no image";
    for (int y = area.top; y < area.bottom; ++y)
        for (int x0 = area.left; x0 < area.right; ++x0)
        {
            uint32_t got = static_cast<uint32_t>(XGetPixel(image, x0 - area.left, y - area.top)) & 0xFFFFFF;
            if (got != (pixels.Row(y)[x0] & 0xFFFFFF))
            {
                XDestroyImage(image);
                return ::testing::AssertionFailure() << "pixel " << x0 << "," << y << " is " << std::hex
                                                     << got << ", drawn " << pixels.Row(y)[x0];
            }
        }
    XDestroyImage(image);
    return ::testing::AssertionSuccess();
}

TEST_P(X11PresentTest, SurfaceMemoryIsShownAsDrawn)
{
    const int w = 300, h = 200;
    NativeId id = ShownWindow(R(20, 30, 20 + w, 30 + h));
    std::unique_ptr<SurfaceMemory> memory = D().AllocSurface(id, w, h);
    if (!GetParam())
    {
        EXPECT_EQ(memory, nullptr) << "without shared memory the caller keeps its own";
        return;
    }
    ASSERT_NE(memory, nullptr);
    const raster::Surface& s = memory->Pixels();
    ASSERT_EQ(s.width, w);
    ASSERT_EQ(s.height, h);
    ASSERT_GE(s.stride, w);
    EXPECT_EQ(D().AllocSurface(id + 1000, w, h), nullptr) << "no such window";
    EXPECT_EQ(D().AllocSurface(id, 0, h), nullptr);

    // A full frame, drawn in place.
    raster::OwnedSurface pattern = Pattern(w, h);
    for (int y = 0; y < h; ++y)
        std::memcpy(s.Row(y), pattern.Row(y), static_cast<size_t>(w) * 4);
    D().Present(id, s, R(0, 0, w, h));
    D().Sync();
    EXPECT_TRUE(Shows(m_x, id, s, R(0, 0, w, h)));

    // Small and large dirty parts: only they change on the screen, drawn straight after the
    // present returned.
    for (const Rect& part : {R(10, 12, 18, 20), R(40, 20, 290, 190)})
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s.Row(y)[x] = ~pattern.Row(y)[x] | 0xFF000000u;
        D().Present(id, s, part);
        D().Sync();
        EXPECT_TRUE(Shows(m_x, id, s, part));
        EXPECT_EQ(PixelAt(id, part.left - 1, part.top), pattern.Row(part.top)[part.left - 1] & 0xFFFFFF);
        EXPECT_EQ(PixelAt(id, part.right, part.bottom - 1),
                  pattern.Row(part.bottom - 1)[part.right] & 0xFFFFFF);
        for (int y = 0; y < h; ++y)
            std::memcpy(s.Row(y), pattern.Row(y), static_cast<size_t>(w) * 4);
        D().Present(id, s, R(0, 0, w, h));
    }

    // Resized: new memory of the new size, the old pixels carried over before the old memory goes.
    D().SetRect(id, R(20, 30, 20 + 360, 30 + 240));
    std::unique_ptr<SurfaceMemory> bigger = D().AllocSurface(id, 360, 240);
    ASSERT_NE(bigger, nullptr);
    const raster::Surface& b = bigger->Pixels();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 360; ++x)
            b.Row(y)[x] = y < h && x < w ? s.Row(y)[x] : 0xFF203040u;
    memory.reset();
    D().Present(id, b, R(0, 0, 360, 240));
    D().Sync();
    EXPECT_TRUE(Shows(m_x, id, b, R(0, 0, 360, 240)));

    // Pixels in memory of the caller's are still shown, through a copy.
    raster::OwnedSurface own(360, 240, 0xFF605040u);
    D().Present(id, own, R(0, 0, 360, 240));
    D().Sync();
    EXPECT_TRUE(Shows(m_x, id, own, R(0, 0, 360, 240)));
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

TEST_F(X11Test, SurfaceMemoryOutlivesItsWindowAndItsDriver)
{
    NativeId id = ShownWindow(R(0, 0, 200, 200));
    std::unique_ptr<SurfaceMemory> first = D().AllocSurface(id, 200, 200);
    std::unique_ptr<SurfaceMemory> second = D().AllocSurface(id, 200, 200);
    if (!D().UsesShm())
        GTEST_SKIP() << "the server shares no memory with us";
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->Pixels().Row(199)[199] = 0xFF123456u; // still ours to write
    D().Destroy(id);
    first.reset();
    D().Sync();
    m_driver.reset();
    second->Pixels().Row(199)[199] = 0xFF654321u;
    EXPECT_EQ(second->Pixels().Row(199)[199], 0xFF654321u);
    second.reset();
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

TEST_F(X11Test, ExposeAsksForPixelsAgain)
{
    NativeId id = ShownWindow(R(10, 10, 110, 110));
    // Another window covering part of ours and going away exposes that part.
    ::Window cover = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 40, 30, 20, 20, 0, 0, 0);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    XChangeWindowAttributes(m_x, cover, CWOverrideRedirect, &attrs);
    XMapRaised(m_x, cover);
    XSync(m_x, False);
    XDestroyWindow(m_x, cover);
    XSync(m_x, False);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::Expose, id, e));
    EXPECT_EQ(e.rect.left, 40) << "screen coordinates";
    EXPECT_EQ(e.rect.top, 30);
    EXPECT_EQ(e.rect.right, 60);
    EXPECT_EQ(e.rect.bottom, 50);
}

TEST_P(X11PresentTest, SurfaceMemoryComesWithItsPagesInPlace)
{
    const int w = 400, h = 300;
    NativeId id = ShownWindow(R(20, 30, 20 + w, 30 + h));
    std::unique_ptr<SurfaceMemory> memory = D().AllocSurface(id, w, h);
    if (!GetParam())
        return;
    ASSERT_NE(memory, nullptr);
    // Every page of the segment is there before the first pixel is drawn: a new window's surface
    // is taken in one call rather than a page fault at a time.
    const raster::Surface& s = memory->Pixels();
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(s.pixels) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(s.pixels + size_t(s.stride) * size_t(s.height));
    std::vector<unsigned char> resident((end - start + page - 1) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(start), end - start, resident.data()), 0);
    for (size_t i = 0; i < resident.size(); ++i)
        ASSERT_TRUE(resident[i] & 1) << "page " << i << " of " << resident.size();
}
