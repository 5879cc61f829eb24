// The X11 driver against a private Xvfb: what it draws is read back with XGetImage, input is
// made with XTEST, and a second connection plays the other programs (window manager moves,
// drag sources, clipboard owners).
#include "X11.h"
#include "OracleTools.h"

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

// Xlib's macros share names with the display's event kinds.
constexpr long XNone = None;
#undef None
#undef Expose
#undef FocusIn
#undef FocusOut

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace display;
using Clock = std::chrono::steady_clock;

namespace
{

// Drives the X11 driver through its public calls while a second connection, m_x, watches the
// server and plays everybody else. One Xvfb, held in g_server, serves a whole suite; SetUp opens a
// new driver and then a new m_x for each test, and TearDown drops both. A test acts on one side,
// flushes with Sync or XSync, and checks the other: pixels, properties and focus through m_x,
// events through PumpUntil, PumpFor and PumpAll. Events polled by PumpUntil pile up in `seen`,
// which several tests search afterwards. Where no X error is allowed, X11::ErrorCount is compared
// with its value at set-up.
testenv::XvfbServer* g_server = nullptr;

Rect R(int l, int t, int r, int b)
{
    return {l, t, r, b};
}

// Uses the steady clock, so a change of the system time cannot upset the time-outs. The result is
// cut to whole milliseconds.
long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The server outlives the single test, so a test has to undo what it changes outside its own
// windows. For example, NumLock is toggled back, held keys are released and the root property
// _NET_SUPPORTED is deleted.
class X11Test : public ::testing::Test
{
  protected:
    // The tests count on this size and depth: ScreenAndWorkArea expects 1024 x 768, and pixels are
    // compared as 24-bit colour. Whether the server came up is checked in SetUp, where a single
    // test can still be given up.
    static void SetUpTestSuite() { g_server = new testenv::XvfbServer("1024x768x24"); }
    static void TearDownTestSuite()
    {
        delete g_server;
        g_server = nullptr;
    }

    void SetUp() override
    {
        REQUIRE_TOOLS("Xvfb");
        if (!g_server || !g_server->Running())
            ORACLE_UNAVAILABLE("Xvfb did not come up");
        // The driver first: it makes Xlib thread-safe before any other Xlib call.
        m_driver = X11::Open(g_server->Name().c_str());
        ASSERT_NE(m_driver, nullptr);
        m_x = XOpenDisplay(g_server->Name().c_str());
        ASSERT_NE(m_x, nullptr);
        // The counter is read through the class and not through a driver, so it is not tied to
        // this test. Tests compare with this start value instead of with zero.
        m_errorsAtStart = X11::ErrorCount();
    }

    void TearDown() override
    {
        m_driver.reset();
        // TearDown also runs when SetUp gave up early, and then m_x may still be null.
        if (m_x)
            XCloseDisplay(m_x);
    }

    X11& D() { return *m_driver; }

    // Polls (and waits) until an event passes `match`; false on time-out. Other events are kept
    // in `seen`.
    bool PumpUntil(const std::function<bool(const Event&)>& match, Event& out, int timeoutMs = 5000)
    {
        auto start = Clock::now();
        for (;;)
        {
            Event e;
            // The queue is emptied before the clock is looked at, so events that have already
            // arrived are found even when the time is up.
            while (D().Poll(e))
            {
                // Events passed over on the way to a match are taken from the driver for good. A
                // later call does not find them again, so a test has to wait for events in the
                // order they come, or search `seen`.
                seen.push_back(e);
                if (match(e))
                {
                    out = e;
                    return true;
                }
            }
            if (ElapsedMs(start) > timeoutMs)
                return false;
            // Waits in slices of at most 50 ms, so the time-out can be overrun by about one slice.
            D().Wait(50);
        }
    }

    // A `window` of 0 matches events of any window; tests use that when the window is itself what
    // they want to check.
    bool PumpFor(Event::Kind kind, NativeId window, Event& out, int timeoutMs = 5000)
    {
        return PumpUntil([&](const Event& e) { return e.kind == kind && (!window || e.window == window); },
                         out, timeoutMs);
    }

    // Everything arriving within `ms`.
    std::vector<Event> PumpAll(int ms)
    {
        std::vector<Event> all;
        auto start = Clock::now();
        // Runs for the full time even when nothing arrives, which is how tests show that an event
        // does not come. The events go to the caller and are not added to `seen`.
        while (ElapsedMs(start) < ms)
        {
            Event e;
            while (D().Poll(e))
                all.push_back(e);
            D().Wait(20);
        }
        return all;
    }

    // Waits for the first Expose, so the window is on the screen when a test draws into it or
    // clicks it. That Expose is used up here, and a later wait for one needs a new cause.
    NativeId ShownWindow(const Rect& r, NativeWindowStyle style = {})
    {
        NativeId id = D().Create(r, style, "test");
        EXPECT_NE(id, 0u);
        D().SetVisible(id, true);
        Event e;
        EXPECT_TRUE(PumpFor(Event::Kind::Expose, id, e)) << "a mapped window is exposed";
        return id;
    }

    // The coordinates are those of the screen, not of a window. The XSync here and in the other
    // Fake helpers makes the server handle the input before the test goes on to poll the driver.
    void FakeMotion(int x, int y)
    {
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), x, y, 0);
        XSync(m_x, False);
    }

    void FakeButton(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_x, button, down ? True : False, 0);
        XSync(m_x, False);
    }

    // The symbol merely selects the key; no modifier is added. Typing "A" takes Shift_L pressed by
    // a separate call, and a key pressed here stays down until it is released.
    void FakeKey(KeySym sym, bool down)
    {
        KeyCode code = XKeysymToKeycode(m_x, sym);
        ASSERT_NE(code, 0) << "no key for " << sym;
        XTestFakeKeyEvent(m_x, code, down ? True : False, 0);
        XSync(m_x, False);
    }

    uint32_t PixelAt(NativeId id, int x, int y)
    {
        XImage* image = XGetImage(m_x, id, x, y, 1, 1, AllPlanes, ZPixmap);
        // A failed read gives a value with its top byte set. Real results are masked to 24 bits,
        // so it cannot equal an expected colour.
        if (!image)
            return 0xDEADBEEF;
        uint32_t v = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return v;
    }

    Atom AtomOf(const char* name) { return XInternAtom(m_x, name, False); }

    // Reads a property of format 32, which Xlib delivers as an array of long whatever the size of
    // a long. A missing property or one of another format gives an empty list. At most 64 values
    // are read.
    std::vector<long> LongProperty(NativeId id, const char* name, Atom* typeOut = nullptr)
    {
        std::vector<long> values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_x, id, AtomOf(name), 0, 64, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data)
        {
            if (format == 32)
                values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
            XFree(data);
        }
        if (typeOut)
            *typeOut = type;
        return values;
    }

    // Released before m_x is closed in TearDown. Some tests reset it themselves, after which the
    // reset in TearDown does nothing.
    std::unique_ptr<X11> m_driver;
    ::Display* m_x = nullptr;
    unsigned long m_errorsAtStart = 0;
    // What PumpUntil has polled, matches included, in order of arrival. It grows over the whole
    // test unless the test clears it.
    std::vector<Event> seen;
};

// Gives neighbouring pixels different colours, so an image shifted by one pixel does not compare
// equal. At x = 20, y = 29 the parts are 60, 145 and 49, which makes 0xFF3C9131. Larger products
// run into the next higher byte, which does no harm to a comparison with the same surface.
raster::OwnedSurface Pattern(int w, int h)
{
    raster::OwnedSurface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Row(y)[x] =
                0xFF000000u | static_cast<uint32_t>((x * 3) << 16 | (y * 5) << 8 | ((x + y) & 0xFF));
    return s;
}

} // namespace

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
        // The variable has to be in place before the base class opens the driver. It is removed
        // right afterwards, so that drivers opened later in the process do not inherit the choice.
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
    // Asks the server where the window's own corner lies on the root, independently of what the
    // driver believes.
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
    // The rectangle leaves out its right and bottom edge: (10,12) and (19,29) are its first and
    // last white pixels, while (20,29) and (9,12) just outside must still show the earlier frame.
    EXPECT_EQ(PixelAt(id, 10, 12), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(id, 19, 29), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(id, 20, 29), frame.Row(29)[20] & 0xFFFFFF);
    EXPECT_EQ(PixelAt(id, 9, 12), frame.Row(12)[9] & 0xFFFFFF);

    // A new size: the next present uses a new image of that size.
    D().SetRect(id, R(100, 50, 180, 110));
    raster::OwnedSurface bigger(80, 60, 0xFF102030u);
    // The dirty rectangle reaches past the 80 x 60 surface on all sides. It has to be clipped, so
    // that the last pixel (79,59) is drawn and no X error is raised.
    D().Present(id, bigger, R(-5, -5, 500, 500));
    D().Sync();
    EXPECT_EQ(PixelAt(id, 79, 59), 0x102030u);
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

// Runs every TEST_P of this fixture twice, once with shared memory and once without. The lambda
// puts "Shm" or "PutImage" into the test's name in place of an index.
INSTANTIATE_TEST_SUITE_P(ShmAndPutImage, X11PresentTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Shm" : "PutImage"; });

// What the server shows of window `id` in `area` equals `pixels` there (the alpha byte aside).
::testing::AssertionResult Shows(::Display* x, NativeId id, const raster::Surface& pixels, const Rect& area)
{
    // The image holds just `area`, so its pixel (0,0) is the window's pixel (area.left, area.top).
    // The surface is indexed with window coordinates, hence the subtraction on one side below.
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
                // Both ways out of the function have to free the image, this early one included.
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
    // The stride counts pixels, not bytes, and may be larger than the width. That is why the rows
    // are copied one at a time below.
    ASSERT_GE(s.stride, w);
    // An unknown window and an empty size have to be turned down without an X error; the error
    // count at the end of the test covers these calls too.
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
        // The whole surface is inverted although just `part` is presented. Every colour bit
        // differs from the pattern, so a driver that shows more than it was asked to is caught by
        // the pixels just outside.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s.Row(y)[x] = ~pattern.Row(y)[x] | 0xFF000000u;
        D().Present(id, s, part);
        D().Sync();
        EXPECT_TRUE(Shows(m_x, id, s, part));
        // For the first part these are the pixels (9,12) and (18,19), the direct neighbours to the
        // left and to the right, which must still show the pattern.
        EXPECT_EQ(PixelAt(id, part.left - 1, part.top), pattern.Row(part.top)[part.left - 1] & 0xFFFFFF);
        EXPECT_EQ(PixelAt(id, part.right, part.bottom - 1),
                  pattern.Row(part.bottom - 1)[part.right] & 0xFFFFFF);
        for (int y = 0; y < h; ++y)
            std::memcpy(s.Row(y), pattern.Row(y), static_cast<size_t>(w) * 4);
        // Puts the full pattern back on the screen, so that the next part starts from a known
        // picture.
        D().Present(id, s, R(0, 0, w, h));
    }

    // Resized: new memory of the new size, the old pixels carried over before the old memory goes.
    D().SetRect(id, R(20, 30, 20 + 360, 30 + 240));
    std::unique_ptr<SurfaceMemory> bigger = D().AllocSurface(id, 360, 240);
    ASSERT_NE(bigger, nullptr);
    const raster::Surface& b = bigger->Pixels();
    // Both memories exist at this point, which lets the old pixels be copied straight across. The
    // new strip on the right and at the bottom gets a colour of its own.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 360; ++x)
            b.Row(y)[x] = y < h && x < w ? s.Row(y)[x] : 0xFF203040u;
    // `s` refers to pixels in this memory and must not be used from here on.
    memory.reset();
    D().Present(id, b, R(0, 0, 360, 240));
    D().Sync();
    EXPECT_TRUE(Shows(m_x, id, b, R(0, 0, 360, 240)));

    // Pixels in memory of the caller's are still shown, through a copy.
    raster::OwnedSurface own(360, 240, 0xFF605040u);
    // This surface did not come from AllocSurface, so the server cannot read it directly. The
    // driver has to accept both kinds for the same window.
    D().Present(id, own, R(0, 0, 360, 240));
    D().Sync();
    EXPECT_TRUE(Shows(m_x, id, own, R(0, 0, 360, 240)));
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

TEST_F(X11Test, SurfaceMemoryOutlivesItsWindowAndItsDriver)
{
    NativeId id = ShownWindow(R(0, 0, 200, 200));
    // Two memories for one window may exist side by side. They are released at different times
    // below: the first after its window is gone, the second after the driver is gone.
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
    // The second memory has to stay mapped and writable without the driver, so it may not depend
    // on the driver object for its pixels or for its release.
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
    // Keeps a window manager from moving or framing the cover, so it lies exactly over the area
    // expected below.
    attrs.override_redirect = True;
    XChangeWindowAttributes(m_x, cover, CWOverrideRedirect, &attrs);
    XMapRaised(m_x, cover);
    XSync(m_x, False);
    XDestroyWindow(m_x, cover);
    XSync(m_x, False);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::Expose, id, e));
    // The cover is 20 x 20 at (40,30) on the screen. In the coordinates of our window at (10,10)
    // the corner would be (30,20), so 40 and 30 show which system the event uses.
    EXPECT_EQ(e.rect.left, 40) << "screen coordinates";
    EXPECT_EQ(e.rect.top, 30);
    EXPECT_EQ(e.rect.right, 60);
    EXPECT_EQ(e.rect.bottom, 50);
}

// ---- pointer ----

TEST_F(X11Test, ClickArrivesAtTheRightPlace)
{
    NativeId id = ShownWindow(R(200, 100, 280, 160));
    // X counts the buttons left, middle, right as 1, 2, 3, while the driver's events use 1, 3, 2.
    // The table has the last two swapped for that reason.
    struct Case
    {
        unsigned xButton;
        int button;
        uint32_t mask;
    };
    const Case cases[] = {{1, 1, kLeftButton}, {3, 2, kRightButton}, {2, 3, kMiddleButton}};
    int n = 0;
    for (const Case& c : cases)
    {
        // Each click has its own place, (230,125), (231,127) and (232,129), so the position of an
        // earlier click cannot pass for the current one.
        int x = 230 + n, y = 125 + 2 * n;
        ++n;
        FakeMotion(x, y);
        FakeButton(c.xButton, true);
        Event down;
        ASSERT_TRUE(PumpFor(Event::Kind::ButtonDown, id, down)) << c.xButton;
        EXPECT_EQ(down.x, x);
        EXPECT_EQ(down.y, y);
        EXPECT_EQ(down.button, c.button);
        // In X the state of a button event is the one before the event. The driver has to add the
        // button on a press and remove it on a release, where 0 is expected.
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
    // Motions made for the clicks may still be waiting, so the wait goes by the new x and not by
    // the first MouseMove.
    ASSERT_TRUE(
        PumpUntil([&](const Event& e) { return e.kind == Event::Kind::MouseMove && e.x == 250; }, move));
    EXPECT_EQ(move.y, 150);
    int px = 0, py = 0;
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
    // X itself reports a leave when the pointer crosses from one window to another. The driver
    // must hold that back while the pointer stays over windows of this program.
    for (const Event& ev : PumpAll(200))
        EXPECT_NE(ev.kind, Event::Kind::PointerLeave);
    FakeMotion(600, 500);
    // Accepts a leave of any window, so that the next line can check that it names the window the
    // pointer was last in.
    ASSERT_TRUE(PumpFor(Event::Kind::PointerLeave, 0, e));
    EXPECT_EQ(e.window, b);
}

TEST_F(X11Test, GrabbedWindowGetsMovesOutside)
{
    NativeId a = ShownWindow(R(0, 0, 100, 100));
    FakeMotion(50, 50);
    Event e;
    ASSERT_TRUE(PumpFor(Event::Kind::MouseMove, a, e));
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
    // `seen` holds all that was polled since the test began, so this covers the time from the grab
    // through the click outside.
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
    // Steps through the enumeration by number. That relies on Arrow being the first and Hidden the
    // last value; a cursor added outside that range is not covered.
    for (int c = static_cast<int>(display::Cursor::Arrow); c <= static_cast<int>(display::Cursor::Hidden);
         ++c)
        D().SetCursor(id, static_cast<display::Cursor>(c));
    D().GrabPointer(id, true);
    D().SetCursor(id, display::Cursor::SizeAll); // changes the grab's cursor too
    D().GrabPointer(id, false);
    D().SetCursor(12345, display::Cursor::Hand); // not ours: ignored
    // X errors come back asynchronously. Without this round trip an error from the calls above
    // might not be counted yet when the count is compared.
    D().Sync();
    EXPECT_EQ(X11::ErrorCount(), m_errorsAtStart);
}

// ---- keyboard ----

TEST_F(X11Test, KeysArriveWithVirtualKeysAndText)
{
    NativeId id = ShownWindow(R(0, 0, 100, 100));
    D().Raise(id);
    Event e;
    // Faked keys go to whichever window has the focus when the server handles them, so the focus
    // has to have arrived before the first one.
    ASSERT_TRUE(PumpFor(Event::Kind::FocusIn, id, e));

    // `vk` names the key and `text` what it types: Shift with 7 keeps '7' as its key but types
    // "&". Such rows rely on a US keyboard layout. `extended` tells apart keys that exist twice.
    struct Case
    {
        KeySym sym;
        bool shift;
        uint32_t vk;
        const char* text;
        bool extended;
    };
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
            EXPECT_EQ(e.vk, 0xA0u);
            // The state already includes the Shift key that this very event reports, as with the
            // mouse buttons.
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
        // Text belongs to the press; a release that carried it too would type the character twice.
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
    // The press of Control itself arrives as a KeyDown first, so the wait looks for the letter.
    ASSERT_TRUE(
        PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyDown && ev.vk == 'C'; }, e));
    // The letter's place in the alphabet is the control character: C is the third, hence 3.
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
    ASSERT_TRUE(PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyUp && ev.vk == 'B'; }, e));
    // By default X reports a repeat as a release followed by a press. Those releases have to be
    // swallowed, so that one first press, some repeats and one final release remain.
    int first = 0, repeats = 0, releases = 0;
    for (const Event& ev : seen)
    {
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

TEST_F(X11Test, KeysCarryTheKeyboardsScanCodes)
{
    NativeId id = ShownWindow(R(0, 0, 100, 100));
    D().Raise(id);
    // `extended` is needed beside the scan code because keys share codes: Return and the keypad's
    // Enter both have 0x1C and differ in this flag alone.
    struct Case
    {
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
    // The key code is looked up once and then used directly. The same key is thus pressed with
    // NumLock off and on, whatever symbol it stands for at the time.
    KeyCode kp7 = XKeysymToKeycode(m_x, XK_KP_Home);
    ASSERT_NE(kp7, 0);
    auto press = [&](Event& out)
    {
        XTestFakeKeyEvent(m_x, kp7, True, 0);
        XTestFakeKeyEvent(m_x, kp7, False, 0);
        XSync(m_x, False);
        ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, id, out));
    };
    press(e);
    EXPECT_EQ(e.vk, 0x24u); // Home
    EXPECT_FALSE(e.extended);
    EXPECT_EQ(e.text, "");
    FakeKey(XK_Num_Lock, true);
    FakeKey(XK_Num_Lock, false);
    // Waits until the driver has handled the NumLock key, so that the next press is judged by the
    // new state.
    ASSERT_TRUE(PumpUntil([](const Event& ev) { return ev.kind == Event::Kind::KeyUp && ev.vk == 0x90; }, e));
    press(e);
    EXPECT_EQ(e.vk, 0x67u); // VK_NUMPAD7
    EXPECT_EQ(e.text, "7");
    // NumLock is a state of the server and would stay on for the tests that follow.
    FakeKey(XK_Num_Lock, true);
    FakeKey(XK_Num_Lock, false);
}

// ---- window management ----

TEST_F(X11Test, MovesByOthersArriveOursDoNot)
{
    NativeId id = ShownWindow(R(10, 20, 110, 100));
    // Two changes in a row: the server's answer to the first one arrives when the driver already
    // holds the second. It must not be taken for a move made by somebody else.
    D().SetRect(id, R(30, 40, 150, 130));
    D().SetRect(id, R(35, 45, 150, 130));
    for (const Event& e : PumpAll(300))
        EXPECT_NE(e.kind, Event::Kind::Moved) << "our own SetRect comes back silently";
    int rx = 0, ry = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_x, id, DefaultRootWindow(m_x), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, 35);
    EXPECT_EQ(ry, 45);

    // Comes from the test's connection, so the driver did not cause it and has to report it. The
    // size of 90 x 70 at (300,200) gives the right and bottom edges 390 and 270.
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
    // With an empty event mask the server delivers the message to the client that created the
    // window, which is the driver.
    XSendEvent(m_x, id, False, NoEventMask, &msg);
    XSync(m_x, False);
    auto start = Clock::now();
    // The limit is 10 seconds, so returning within 3 shows that the message ended the wait and not
    // the time-out.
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

    // Each style is read back in its own place: topmost and toolWindow as entries of
    // _NET_WM_STATE, toolWindow also as the window type, and owner as the transient-for hint.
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
    // Read directly because the text has 8-bit items, and LongProperty returns nothing for any
    // format but 32.
    ASSERT_EQ(XGetWindowProperty(m_x, t, AtomOf("_NET_WM_NAME"), 0, 100, False, AnyPropertyType, &nameType,
                                 &format, &count, &after, &name),
              Success);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), count), "Werkzeug \xC3\xBC");
    EXPECT_EQ(nameType, AtomOf("UTF8_STRING"));
    XFree(name);
    D().SetTitle(t, "neu");
    D().Sync();
    // XFetchName reads the older WM_NAME property, so the title has to be stored there as well as
    // in _NET_WM_NAME.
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
    // The same window was checked as managed just above, so the style has to take effect on an
    // existing window and not just at creation.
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
    // The rectangles the server returns do not overlap, so their areas add up to that of the
    // shape: 5000 for the upper half and 3000 for the narrower lower one, 8000 in all.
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

    // An empty list means no shape at all, which gives back the full rectangle. It does not mean a
    // window without any area.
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
    // The wish to be visible is remembered while the window is empty. Giving it a size is enough
    // to map it, without a second SetVisible.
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
    // Window `a` was the last to have the keyboard before the dialog, but `b` owns the dialog. The
    // result thus shows that it goes to the owner and not to the previous holder.
    D().SetVisible(dialog, false);
    EXPECT_TRUE(focusIs(b)) << "back to the owner";
    NativeWindowStyle popupStyle;
    popupStyle.popup = true;
    NativeId popup = ShownWindow(R(600, 0, 700, 100), popupStyle);
    FakeMotion(650, 50);
    FakeButton(1, true);
    FakeButton(1, false);
    // `b` has the focus already, so focusIs would succeed in its first round. This gives the
    // driver time to react wrongly to the click before the question is asked.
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
    // Syncs but does not poll. Where it directly follows Activate, the focus has to be requested
    // by that call itself and not by later event handling.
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
    // Activating a hidden window is remembered and takes effect when the window is shown, because
    // X refuses the focus to a window that is not viewable.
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
    // Selecting SubstructureRedirect on the root makes this connection the window manager: maps
    // asked for by other clients come here as requests. X allows one such client at a time. A
    // driver has to be opened after this object to find the announcement in _NET_SUPPORTED from
    // the start.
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
        // The redirect does not apply to the client that selected it, so this window is mapped at
        // once. It has to be viewable to be given the focus.
        XMapWindow(m_x, m_own);
        XSync(m_x, False);
    }
    ~FramingWindowManager()
    {
        if (!m_x)
            return;
        // A root property outlives the connection that set it. Left behind, it would announce a
        // window manager to drivers in later tests.
        XDeleteProperty(m_x, m_root, Intern("_NET_SUPPORTED"));
        XCloseDisplay(m_x);
    }
    bool Ok() const { return m_x != nullptr; }
    ::Atom Intern(const char* name) { return XInternAtom(m_x, name, False); }
    ::Window Own() const { return m_own; }

    // Handles what is waiting and returns. A window the driver shows stays unmapped until this has
    // run, so tests call it over and over between the driver's own polls.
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
                // X rejects windows without width or height, hence the minimum of 1. The frame
                // takes the client's place on the screen and the client moves to (0,0) inside it.
                const ::Window frame = XCreateSimpleWindow(m_x, m_root, a.x, a.y, std::max(1, a.width),
                                                           std::max(1, a.height), 0, 0, 0);
                XReparentWindow(m_x, client, frame, 0, 0);
                // The client becomes viewable when the frame is mapped in the next line, so the
                // two appear together.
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
    // Offers the keyboard without giving it: the client is expected to set the focus itself in
    // answer to the message.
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

    // Client messages in order of arrival, kept until a test clears them.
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
    FramingWindowManager wm(g_server->Name());
    ASSERT_TRUE(wm.Ok());
    // The fixture's own driver was opened before the window manager existed. This one starts with
    // the manager already announced, and the test works with it alone.
    std::unique_ptr<X11> driver = X11::Open(g_server->Name().c_str());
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
    // Lets the window manager and the driver take turns, since each waits for what the other does,
    // and tests `done` after each round. It gives up after 300 rounds of up to 10 ms. The driver's
    // events are kept for the checks below.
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
    // The window manager has not served the map request yet, so the window is not viewable and
    // cannot take the focus. The driver has to remember the activation until the frame shows.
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
    // Asked without `until`, so the window manager has not been served since the dialog was
    // hidden. The driver has to hand the keyboard over within SetVisible.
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
            // The first _NET_ACTIVE_WINDOW message decides. Its first value is the source of the
            // request, where 1 stands for an ordinary application.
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
    // The condition cannot come true, so all rounds are run. That takes up to about 3 seconds, in
    // which a late attempt to take the keyboard would show.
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
    // False tells the caller that nobody is there to iconify the window. It stays mapped, as
    // checked below.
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
    ::Display* wm = XOpenDisplay(g_server->Name().c_str());
    ASSERT_NE(wm, nullptr);
    const ::Window root = DefaultRootWindow(wm);
    // This makes the connection the window manager. Unlike FramingWindowManager it puts no frame
    // around windows, so whether one is viewable depends on its own map state alone.
    XSelectInput(wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
    Atom active = XInternAtom(wm, "_NET_ACTIVE_WINDOW", False);
    Atom changeState = XInternAtom(wm, "WM_CHANGE_STATE", False);
    XChangeProperty(wm, root, XInternAtom(wm, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&active), 1);
    XSync(wm, False);
    std::unique_ptr<X11> driver = X11::Open(g_server->Name().c_str());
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
    // The call merely sends the request, so the window disappears some rounds later. The counter
    // shows that the driver asked exactly once.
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
    // The program restores the window this time. The map still passes through the window manager,
    // but the program knows about it already, so no Restore event may follow.
    EXPECT_TRUE(driver->SetIconic(id, false));
    ASSERT_TRUE(until([&] { return viewable(id); }));
    until([] { return false; }, 20); // settles
    for (const Event& e : events)
        EXPECT_NE(e.kind, Event::Kind::Restore);

    driver->Destroy(id);
    driver.reset();
    // Removed last, when the driver is gone, so that the next test starts on a server without a
    // window manager.
    XDeleteProperty(wm, root, XInternAtom(wm, "_NET_SUPPORTED", False));
    XCloseDisplay(wm);
}

TEST_F(X11Test, ZOrderRestacks)
{
    NativeId a = ShownWindow(R(0, 0, 50, 50));
    NativeId b = ShownWindow(R(0, 0, 50, 50));
    raster::OwnedSurface red(50, 50, 0xFFFF0000u), blue(50, 50, 0xFF0000FFu);
    // The list runs from top to bottom: its first window covers the others.
    D().SetZOrder({a, b});
    D().Present(a, red, R(0, 0, 50, 50));
    D().Present(b, blue, R(0, 0, 50, 50));
    D().Sync();
    // An image of the root includes the windows lying on it, so this reads what is visible at that
    // spot, whichever window it belongs to.
    EXPECT_EQ(PixelAt(DefaultRootWindow(m_x), 10, 10), 0xFF0000u) << "a is on top";
    D().SetZOrder({b, a});
    // The window was covered until now, and the server need not keep pixels that are hidden, so
    // they are presented again.
    D().Present(b, blue, R(0, 0, 50, 50));
    D().Sync();
    EXPECT_EQ(PixelAt(DefaultRootWindow(m_x), 10, 10), 0x0000FFu);
}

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
    // Each desktop has four values: left, top, width and height. Desktop 1 starts at 24 and is 700
    // high, which gives the bottom edge 724 expected below.
    long work[8] = {0, 0, 1024, 768, 0, 24, 1024, 700}; // two desktops
    long desktop = 1;
    XChangeProperty(m_x, root, AtomOf("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(work), 8);
    XChangeProperty(m_x, root, AtomOf("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktop), 1);
    XSync(m_x, False);
    Rect area = D().WorkArea();
    EXPECT_EQ(area.top, 24);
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
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            D().Wake();
        });
    D().Wait(10000);
    long took = ElapsedMs(start);
    other.join();
    // The other thread sleeps for 100 ms before it wakes us; 5 ms are allowed for rounding. The
    // upper limit lies far below the 10 seconds of the wait, so it shows the wake-up worked.
    EXPECT_GE(took, 95);
    EXPECT_LT(took, 3000);

    start = Clock::now();
    PumpAll(0);
    D().Wait(150); // nothing to come: the time-out
    took = ElapsedMs(start);
    EXPECT_GE(took, 145);
    EXPECT_LT(took, 3000);
}

TEST_F(X11Test, PresentFromAnotherThreadWhileWaiting)
{
    NativeId id = ShownWindow(R(0, 0, 64, 64));
    raster::OwnedSurface frame = Pattern(64, 64);
    std::atomic<bool> done{false};
    std::thread painter(
        [&]
        {
            // Presents from a second thread while the first one waits and polls on the same
            // driver, so the driver has to cope with both at once.
            for (int i = 0; i < 50; ++i)
                D().Present(id, frame, R(0, 0, 64, 64));
            // The flag is set before the wake-up. In the other order the waiting thread could
            // wake, find it still false and wait again for up to a second.
            done = true;
            D().Wake();
        });
    while (!done)
    {
        D().Wait(1000);
        Event e;
        while (D().Poll(e))
        {
        }
    }
    painter.join();
    D().Sync();
    EXPECT_EQ(PixelAt(id, 63, 63), frame.Row(63)[63] & 0xFFFFFF);
}

// ---- clipboard ----

TEST_F(X11Test, ClipboardBetweenTwoPrograms)
{
    std::unique_ptr<X11> other = X11::Open(g_server->Name().c_str());
    ASSERT_NE(other, nullptr);
    std::string large(1500 * 1000, '\0'); // beyond one request: goes in pieces
    // The bytes vary, so data that arrives shortened or with a piece replaced by zeros does not
    // compare equal. The size of 1500000 bytes forces a transfer in several pieces.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 131) >> 3);
    std::atomic<int> asked{0};
    // The data is produced on request: the offer lists the types, and the function is called when
    // one of them is read.
    other->SetClipboardOffer({"UTF8_STRING", "image/png"},
                             [&](const std::string& type, std::string& data)
                             {
                                 ++asked;
                                 data = type == "UTF8_STRING" ? std::string("gr\xC3\xBC\xC3\x9F") : large;
                                 return true;
                             });
    other->ClaimClipboard();
    EXPECT_TRUE(other->OwnsClipboard());
    EXPECT_FALSE(D().OwnsClipboard());

    std::atomic<bool> stop{false};
    std::atomic<int> changed{0};
    // A read by the test's driver waits for the owner's answer, and the owner answers while it is
    // polled. Without this thread the two would wait for each other.
    std::thread pump(
        [&]
        {
            while (!stop)
            {
                other->Wait(50);
                Event e;
                while (other->Poll(e))
                    if (e.kind == Event::Kind::ClipboardChanged)
                        ++changed;
            }
        });
    std::vector<std::string> types = D().ClipboardTypes();
    EXPECT_EQ(types, (std::vector<std::string>{"UTF8_STRING", "image/png"}));
    std::string data;
    EXPECT_TRUE(D().ReadClipboard("UTF8_STRING", data));
    EXPECT_EQ(data, "gr\xC3\xBC\xC3\x9F");
    EXPECT_TRUE(D().ReadClipboard("image/png", data));
    EXPECT_TRUE(data == large) << "large data arrives whole (" << data.size() << " bytes)";
    EXPECT_FALSE(D().ReadClipboard("text/html", data)) << "not offered";
    // One call for each of the two successful reads. Listing the types and asking for one that is
    // not offered must not call the function.
    EXPECT_EQ(asked.load(), 2);

    // We take it over: the other program hears of it.
    D().SetClipboardOffer({"STRING"},
                          [](const std::string&, std::string& d)
                          {
                              d = "ours";
                              return true;
                          });
    D().ClaimClipboard();
    EXPECT_TRUE(D().OwnsClipboard());
    auto start = Clock::now();
    // The event is counted on the other thread, so the test waits for the counter and gives up
    // after 5 seconds.
    while (changed == 0 && ElapsedMs(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(changed.load(), 1);
    EXPECT_FALSE(other->OwnsClipboard());
    EXPECT_TRUE(D().ReadClipboard("STRING", data)) << "our own offer, without a round trip to ourselves";
    EXPECT_EQ(data, "ours");
    // The thread uses `other` and the counters, so it has to be stopped and joined before they go
    // out of scope.
    stop = true;
    pump.join();
}

// ---- drag and drop from other programs ----

TEST_F(X11Test, FilesDroppedByAnotherProgram)
{
    NativeId target = ShownWindow(R(100, 100, 300, 300));
    ::Window source = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = AtomOf("XdndSelection"), uriList = AtomOf("text/uri-list"),
         copy = AtomOf("XdndActionCopy");
    // The driver fetches the file list by converting this selection. Owning it makes those
    // requests arrive on the test's connection, where `await` answers them.
    XSetSelectionOwner(m_x, selection, source, CurrentTime);
    // Each message of the protocol from source to target carries the source window in its first
    // value; the other four depend on the type.
    auto send = [&](const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent msg{};
        msg.xclient.type = ClientMessage;
        msg.xclient.window = target;
        msg.xclient.message_type = AtomOf(type);
        msg.xclient.format = 32;
        msg.xclient.data.l[0] = static_cast<long>(source);
        msg.xclient.data.l[1] = l1;
        msg.xclient.data.l[2] = l2;
        msg.xclient.data.l[3] = l3;
        msg.xclient.data.l[4] = l4;
        XSendEvent(m_x, target, False, NoEventMask, &msg);
        XSync(m_x, False);
    };
    // Pumps the driver while waiting for a client message of `type` to the source.
    auto await = [&](const char* type, XEvent& out)
    {
        auto start = Clock::now();
        while (ElapsedMs(start) < 5000)
        {
            Event e;
            while (D().Poll(e))
                seen.push_back(e);
            while (XPending(m_x))
            {
                XNextEvent(m_x, &out);
                if (out.type == SelectionRequest)
                {
                    XSelectionRequestEvent& r = out.xselectionrequest;
                    // The list has one URI a line, ended by CR LF. The escaped space in the first
                    // name has to arrive decoded as "dropped one.png".
                    std::string list = "file:///tmp/dropped%20one.png\r\nfile:///home/u/second\r\n";
                    XChangeProperty(m_x, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()),
                                    static_cast<int>(list.size()));
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = r.requestor;
                    reply.xselection.selection = r.selection;
                    reply.xselection.target = r.target;
                    // Returning the property that was asked for tells the requestor that the data
                    // is there.
                    reply.xselection.property = r.property;
                    reply.xselection.time = r.time;
                    XSendEvent(m_x, r.requestor, False, NoEventMask, &reply);
                    XSync(m_x, False);
                }
                else if (out.type == ClientMessage && out.xclient.message_type == AtomOf(type))
                    return true;
            }
            D().Wait(20);
        }
        return false;
    };
    // The top byte holds the protocol version, 5, the value the window announces in XdndAware. The
    // lowest bit is clear, which means that the types are given in the message itself.
    send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
    // The screen position is packed into one value, x in the upper 16 bits and y in the lower:
    // (150,160) here, the place the drop has to report.
    send("XdndPosition", 0, (150L << 16) | 160, CurrentTime, static_cast<long>(copy));
    XEvent status;
    ASSERT_TRUE(await("XdndStatus", status));
    EXPECT_EQ(status.xclient.data.l[0], static_cast<long>(target));
    EXPECT_EQ(status.xclient.data.l[1] & 1, 1) << "files are accepted";
    EXPECT_EQ(status.xclient.data.l[4], static_cast<long>(copy));

    send("XdndDrop", 0, CurrentTime, 0, 0);
    XEvent finished;
    ASSERT_TRUE(await("XdndFinished", finished));
    EXPECT_EQ(finished.xclient.data.l[1] & 1, 1);
    Event drop;
    // The event may have been polled already while `await` ran, in which case it is in `seen`.
    // Pumping for it again would then time out.
    auto found = std::find_if(seen.begin(), seen.end(),
                              [](const Event& e) { return e.kind == Event::Kind::DropFiles; });
    if (found != seen.end())
        drop = *found;
    else
        ASSERT_TRUE(PumpFor(Event::Kind::DropFiles, target, drop, 1000));
    EXPECT_EQ(drop.window, target);
    EXPECT_EQ(drop.files, (std::vector<std::string>{"/tmp/dropped one.png", "/home/u/second"}));
    EXPECT_EQ(drop.x, 150);
    EXPECT_EQ(drop.y, 160);

    // Something that is not files is refused.
    seen.clear();
    // The target accepted files a moment ago. A new enter has to replace that, or this text would
    // be taken for files as well.
    send("XdndEnter", 5L << 24, static_cast<long>(AtomOf("UTF8_STRING")), 0, 0);
    send("XdndPosition", 0, (150L << 16) | 160, CurrentTime, static_cast<long>(copy));
    ASSERT_TRUE(await("XdndStatus", status));
    EXPECT_EQ(status.xclient.data.l[1] & 1, 0);
    // A refused drop still has to be answered with XdndFinished, so the source does not wait in
    // vain; the cleared bit says that nothing was taken.
    send("XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(await("XdndFinished", finished));
    EXPECT_EQ(finished.xclient.data.l[1] & 1, 0);
    for (const Event& e : seen)
        EXPECT_NE(e.kind, Event::Kind::DropFiles);
    XDestroyWindow(m_x, source);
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
            setenv("DISPLAY", g_server->Name().c_str(), 1);
        else
            unsetenv("DISPLAY");
        // Drops the driver in use, so that GetDriver chooses anew from the variables just set.
        SetDriver(nullptr);
        EXPECT_STREQ(GetDriver().Name(), c.expected)
            << (c.choice ? c.choice : "(unset)") << " " << c.displaySet;
    }
    // Leaves the process on the headless driver, so that a later GetDriver does not try to open
    // this suite's server.
    SetDriver(nullptr);
    setenv("BROVISTA_DISPLAY", "headless", 1);
    unsetenv("DISPLAY");
}

TEST_F(X11Test, HotKeysReachUsWhileAnotherProgramHasTheFocus)
{
    // Another program's window has the keyboard.
    ::Window foreign = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 500, 500, 50, 50, 0, 0, 0);
    XSelectInput(m_x, foreign, KeyPressMask | KeyReleaseMask);
    // With no window manager the map takes effect at once. The window has to be viewable before it
    // can be given the focus below.
    XMapWindow(m_x, foreign);
    XSync(m_x, False);
    XSetInputFocus(m_x, foreign, RevertToParent, CurrentTime);
    XSync(m_x, False);

    ASSERT_TRUE(D().GrabHotKey('K', kHotKeyControl | kHotKeyAlt, true));
    FakeKey(XK_Control_L, true);
    FakeKey(XK_Alt_L, true);
    FakeKey(XK_k, true);
    FakeKey(XK_k, false);
    FakeKey(XK_Alt_L, false);
    FakeKey(XK_Control_L, false);
    Event e;
    // The presses of Control and Alt go to the other program's window, so the first KeyDown we see
    // is the K itself. It carries window 0 because none of our windows had the keyboard.
    ASSERT_TRUE(PumpFor(Event::Kind::KeyDown, 0, e));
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
    // Covers both attempts above: K without the modifiers while it was grabbed, and the full
    // combination after the grab was given back.
    for (const Event& ev : PumpAll(300))
        EXPECT_NE(ev.kind, Event::Kind::KeyDown);

    // A key another program grabbed first cannot be had.
    KeyCode f9 = XKeysymToKeycode(m_x, XK_F9);
    // Grabbed on the test's connection without modifiers. X refuses a second client the same key
    // with the same modifiers, which the driver has to return as false. Another set of modifiers
    // counts as a different grab.
    XGrabKey(m_x, f9, 0, DefaultRootWindow(m_x), True, GrabModeAsync, GrabModeAsync);
    XSync(m_x, False);
    EXPECT_FALSE(D().GrabHotKey(0x78, 0, true));
    EXPECT_TRUE(D().GrabHotKey(0x78, kHotKeyShift, true)) << "with other modifiers it is free";
    EXPECT_TRUE(D().GrabHotKey(0x67, 0, true)) << "the keypad's 7 (VK_NUMPAD7)";
    XUngrabKey(m_x, f9, 0, DefaultRootWindow(m_x));
    XDestroyWindow(m_x, foreign);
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
    // mincore wants an address on a page boundary, so the start is rounded down to one.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(s.pixels) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(s.pixels + size_t(s.stride) * size_t(s.height));
    // One byte for each page, with the last part rounded up. With 4096-byte pages, a stride of 400
    // and an aligned start, the 480000 bytes take 118 pages.
    std::vector<unsigned char> resident((end - start + page - 1) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(start), end - start, resident.data()), 0);
    for (size_t i = 0; i < resident.size(); ++i)
        ASSERT_TRUE(resident[i] & 1) << "page " << i << " of " << resident.size();
}
