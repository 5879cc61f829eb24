// What the X11 driver tells of the whole screen: its pixels (beside ImageMagick's import of the
// root window), the window with the keyboard framed as a window manager frames it, the other
// program's window under a point and the pointer image another program shows.
#include "Png.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "X11Fixture.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <string>

namespace
{

using namespace x11test;

// Compares what the driver reports about the whole screen with what a second connection, m_x, has
// put there or can read itself. The fixture's helpers make windows on that connection, draw into
// them and mark them as a window manager would. The tests then ask the driver for screen pixels,
// the foreground window, the window under a point or the pointer image. The expected values come
// from the known geometry, the import tool or XFixes. Windows made by the helper are listed in
// m_made, and TearDown destroys them before the base class's own TearDown runs.
class X11ScreenTest : public X11Test
{
  protected:
    void TearDown() override
    {
        if (m_x)
        {
            for (::Window w : m_made)
                XDestroyWindow(m_x, w);
            // The property sits on the root window and the focus belongs to the server, so
            // destroying the windows in m_made undoes neither.
            XDeleteProperty(m_x, DefaultRootWindow(m_x), AtomOf("_NET_ACTIVE_WINDOW"));
            XSetInputFocus(m_x, PointerRoot, RevertToPointerRoot, CurrentTime);
            XSync(m_x, False);
        }
        X11Test::TearDown();
    }

    // A window of another program (the test's connection), shown, with `pixels` drawn into it.
    ::Window OtherProgramsWindow(::Window parent, const Rect& r, const raster::Surface* pixels = nullptr)
    {
        XSetWindowAttributes attrs{};
        attrs.background_pixel = 0x203040;
        // Override-redirect keeps a window manager out of the map request, so the window shows
        // exactly at `r`, counted from the parent's corner.
        attrs.override_redirect = True;
        ::Window w = XCreateWindow(m_x, parent, r.left, r.top, static_cast<unsigned>(r.Width()),
                                   static_cast<unsigned>(r.Height()), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWOverrideRedirect, &attrs);
        m_made.push_back(w);
        XMapWindow(m_x, w);
        // The driver has a connection of its own. After this round trip the server has handled the
        // map, so the driver's next question already finds the window.
        XSync(m_x, False);
        if (pixels)
            Draw(w, *pixels);
        return w;
    }

    void Draw(::Window w, const raster::Surface& pixels)
    {
        // The server's pixels are 32-bit words on this Xvfb (24 bits of depth).
        std::vector<uint32_t> copy(static_cast<size_t>(pixels.width) * pixels.height);
        // The image below is created with 0 bytes per line, which tells Xlib that rows follow each
        // other without gaps. The surface may have a wider stride, so its rows are packed first.
        for (int y = 0; y < pixels.height; ++y)
            std::memcpy(copy.data() + static_cast<size_t>(y) * pixels.width, pixels.Row(y),
                        static_cast<size_t>(pixels.width) * 4);
        XImage* image = XCreateImage(
            m_x, DefaultVisual(m_x, DefaultScreen(m_x)), 24, ZPixmap, 0, reinterpret_cast<char*>(copy.data()),
            static_cast<unsigned>(pixels.width), static_cast<unsigned>(pixels.height), 32, 0);
        // A fatal assertion returns from this helper alone, and the calling test goes on.
        ASSERT_NE(image, nullptr);
        GC gc = XCreateGC(m_x, w, 0, nullptr);
        XPutImage(m_x, w, gc, image, 0, 0, 0, 0, static_cast<unsigned>(pixels.width),
                  static_cast<unsigned>(pixels.height));
        XFreeGC(m_x, gc);
        // XDestroyImage frees the data pointer along with the structure, so the pointer is cleared
        // first.
        image->data = nullptr; // the vector's
        XDestroyImage(image);
        XSync(m_x, False);
    }

    void SetWmState(::Window w)
    {
        // Xlib takes format 32 properties as an array of long, even where a long has 64 bits.
        long state[2] = {1, 0}; // normal
        const Atom wmState = AtomOf("WM_STATE");
        XChangeProperty(m_x, w, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state), 2);
        XSync(m_x, False);
    }

    // The root window as ImageMagick's import reads it.
    raster::OwnedSurface ImportRoot()
    {
        const std::string file = testenv::MakeScratchDir("import") + "root.png";
        // Starts as a failure, so the check below passes when RunCommand has stored a 0.
        int status = -1;
        testenv::RunCommand("import -display " + DisplayName() + " -window root " + file, &status);
        raster::OwnedSurface out;
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(display::LoadPng(file, out));
        return out;
    }

    std::vector<::Window> m_made;
};

bool Same(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Forces the alpha byte to 0xFF, so that a comparison covers colour alone.
uint32_t Opaque(uint32_t p)
{
    return p | 0xFF000000u;
}

} // namespace

TEST_F(X11ScreenTest, TheScreenReadsAsImportReadsTheRootWindow)
{
    REQUIRE_TOOLS("import");
    const raster::OwnedSurface pattern = Pattern(120, 90);
    OtherProgramsWindow(DefaultRootWindow(m_x), R(200, 150, 320, 240), &pattern);
    NativeId ours = ShownWindow(R(400, 300, 480, 360));
    raster::OwnedSurface solid(80, 60, 0xFF10C020u);
    D().Present(ours, solid, R(0, 0, 80, 60));
    // The import process reads the root over another connection, so the present has to be finished
    // on the server before it starts.
    D().Sync();

    const raster::OwnedSurface imported = ImportRoot();
    ASSERT_EQ(imported.width, 1024);
    ASSERT_EQ(imported.height, 768);
    raster::OwnedSurface screen;
    ASSERT_TRUE(D().ReadScreen(R(0, 0, 1024, 768), screen));
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    // Differences are counted rather than asserted one by one: 1024 x 768 pixels could otherwise
    // give 786432 messages.
    long differing = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            differing += Opaque(screen.Row(y)[x]) != Opaque(imported.Row(y)[x]);
    EXPECT_EQ(differing, 0) << "every pixel as import reads it";

    // A part: the other program's pattern where it lies, ours beside it, and black beyond the
    // screen's edge.
    raster::OwnedSurface part;
    // The part starts at (190,140), so the pattern at screen (200,150) begins at (10,10) and its
    // last pixel (119,89) lies at (129,99). Our window at (400,300) begins at (210,160).
    ASSERT_TRUE(D().ReadScreen(R(190, 140, 500, 380), part));
    ASSERT_EQ(part.width, 310);
    ASSERT_EQ(part.height, 240);
    EXPECT_EQ(part.Row(10)[10], Opaque(pattern.Row(0)[0]));
    EXPECT_EQ(part.Row(10 + 89)[10 + 119], Opaque(pattern.Row(89)[119]));
    EXPECT_EQ(part.Row(300 - 140)[400 - 190], 0xFF10C020u);
    raster::OwnedSurface edge;
    // Index (5,5) is screen pixel (1019,763), still inside. Index (15,15) is (1029,773), past the
    // last pixel (1023,767).
    ASSERT_TRUE(D().ReadScreen(R(1014, 758, 1034, 778), edge));
    EXPECT_EQ(edge.Row(5)[5], Opaque(imported.Row(763)[1019]));
    EXPECT_EQ(edge.Row(15)[15], 0xFF000000u) << "beyond the screen";
    D().Destroy(ours);
}

TEST_F(X11ScreenTest, AWaylandSessionsServerShowsNoOtherProgram)
{
    // Set when the driver is already open, so ReadScreen has to take the variable into account at
    // the time of the call.
    testenv::ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    raster::OwnedSurface out(3, 3, 0x12345678u);
    EXPECT_FALSE(D().ReadScreen(R(0, 0, 10, 10), out));
    EXPECT_EQ(out.width, 3) << "left as it was";
}

TEST_F(X11ScreenTest, TheForegroundIsTheInputFocusWithoutAWindowManager)
{
    ::Window other = OtherProgramsWindow(DefaultRootWindow(m_x), R(100, 80, 300, 230));
    long pid = 4321;
    XChangeProperty(m_x, other, AtomOf("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XSetInputFocus(m_x, other, RevertToPointerRoot, CurrentTime);
    XSync(m_x, False);

    Driver::ScreenWindow w;
    ASSERT_TRUE(D().ForegroundWindow(w));
    EXPECT_EQ(w.id, other);
    EXPECT_TRUE(Same(w.frame, R(100, 80, 300, 230)));
    EXPECT_TRUE(Same(w.client, R(100, 80, 300, 230)));
    EXPECT_EQ(w.processId, 4321u);

    // The focus on a child of the window: still that top-level window.
    ::Window child = OtherProgramsWindow(other, R(10, 10, 50, 40));
    XSetInputFocus(m_x, child, RevertToParent, CurrentTime);
    XSync(m_x, False);
    ASSERT_TRUE(D().ForegroundWindow(w));
    EXPECT_EQ(w.id, other);

    // PointerRoot is a focus mode and not a window, so there is no window to report.
    XSetInputFocus(m_x, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(m_x, False);
    EXPECT_FALSE(D().ForegroundWindow(w)) << "nobody has the keyboard";
}

TEST_F(X11ScreenTest, TheActiveWindowOfAWindowManagerComesWithItsFrame)
{
    // A frame as a window manager makes one: a title strip and a border around the client, which
    // carries WM_STATE; the manager names the client active.
    ::Window frame = OtherProgramsWindow(DefaultRootWindow(m_x), R(50, 40, 350, 290));
    ::Window client = OtherProgramsWindow(frame, R(5, 20, 295, 245));
    // WM_STATE tells the client from the frame around it; the driver has to report the client's id
    // with the frame's rectangle.
    SetWmState(client);
    long active = static_cast<long>(client);
    XChangeProperty(m_x, DefaultRootWindow(m_x), AtomOf("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&active), 1);
    XSync(m_x, False);

    Driver::ScreenWindow w;
    ASSERT_TRUE(D().ForegroundWindow(w));
    EXPECT_EQ(w.id, client);
    EXPECT_TRUE(Same(w.frame, R(50, 40, 350, 290)));
    // The client lies at (5,20) in a frame at (50,40), so it starts at (55,60). Its 290 x 225
    // pixels end at (345,285).
    EXPECT_TRUE(Same(w.client, R(55, 60, 345, 285)));

    Driver::ScreenWindow again;
    ASSERT_TRUE(D().GetScreenWindow(client, again));
    EXPECT_TRUE(Same(again.frame, w.frame));
    XMoveWindow(m_x, frame, 60, 70);
    XSync(m_x, False);
    ASSERT_TRUE(D().GetScreenWindow(client, again));
    EXPECT_TRUE(Same(again.client, R(65, 90, 355, 315))) << "as the window is now";

    // The window under a point: the frame's client, from anywhere in the frame.
    Driver::ScreenWindow at;
    // The frame now starts at (60,70) and the client at (65,90), so (62,72) hits the frame beside
    // the client.
    ASSERT_TRUE(D().ScreenWindowAt(62, 72, at));
    EXPECT_EQ(at.id, client);
    EXPECT_FALSE(D().ScreenWindowAt(700, 600, at)) << "only the root there";

    XDestroyWindow(m_x, frame);
    // Destroying the frame destroyed the client inside it too, so neither id may stay for
    // TearDown.
    m_made.clear();
    XSync(m_x, False);
    EXPECT_FALSE(D().GetScreenWindow(client, again)) << "gone";
    // The root property still names the destroyed client, so the driver has to check that the
    // window exists.
    EXPECT_FALSE(D().ForegroundWindow(w)) << "the active window is gone";
}

TEST_F(X11ScreenTest, OurOwnWindowIsNoOtherProgramsWindow)
{
    NativeId ours = ShownWindow(R(600, 100, 700, 200));
    Driver::ScreenWindow at;
    EXPECT_FALSE(D().ScreenWindowAt(650, 150, at));
    D().Activate(ours);
    D().Sync();
    Driver::ScreenWindow w;
    // Whether the activation gave us the keyboard is left open; if a window is reported, it has to
    // be ours.
    if (D().ForegroundWindow(w))
    {
        EXPECT_EQ(w.id, ours) << "ours, by its own id";
    }
    D().Destroy(ours);
}

TEST_F(X11ScreenTest, ThePointerImageIsWhatTheWindowUnderItShows)
{
    int event = 0, error = 0;
    if (!XFixesQueryExtension(m_x, &event, &error))
        ORACLE_UNAVAILABLE("the X server has no XFIXES");
    ::Window text = OtherProgramsWindow(DefaultRootWindow(m_x), R(100, 400, 200, 500));
    ::Window cross = OtherProgramsWindow(DefaultRootWindow(m_x), R(300, 400, 400, 500));
    ::Cursor ibeam = XCreateFontCursor(m_x, XC_xterm);
    ::Cursor crosshair = XCreateFontCursor(m_x, XC_crosshair);
    XDefineCursor(m_x, text, ibeam);
    XDefineCursor(m_x, cross, crosshair);
    XSync(m_x, False);

    auto imageAt = [&](int x, int y, Driver::PointerImage& out)
    {
        FakeMotion(x, y);
        return D().GetPointerImage(out);
    };
    Driver::PointerImage overText, overCross;
    ASSERT_TRUE(imageAt(150, 450, overText));
    // The other program's connection sees the same pointer.
    XFixesCursorImage* seen = XFixesGetCursorImage(m_x);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(overText.width, seen->width);
    EXPECT_EQ(overText.height, seen->height);
    EXPECT_EQ(overText.hotX, seen->xhot);
    EXPECT_EQ(overText.hotY, seen->yhot);
    ASSERT_EQ(overText.pixels.size(), static_cast<size_t>(seen->width) * seen->height);
    size_t differing = 0;
    // XFixes hands out each 32-bit pixel in an unsigned long, hence the cast before comparing.
    for (size_t i = 0; i < overText.pixels.size(); ++i)
        differing += overText.pixels[i] != static_cast<uint32_t>(seen->pixels[i]);
    EXPECT_EQ(differing, 0u);
    XFree(seen);

    ASSERT_TRUE(imageAt(350, 450, overCross));
    EXPECT_NE(overText.pixels, overCross.pixels) << "an I-beam is no cross hair";
    // The I-beam is taller than wide where it is drawn.
    int left = overText.width, right = -1, top = overText.height, bottom = -1;
    // Finds the bounding box of the pixels that are not fully transparent. It starts inverted,
    // with right at -1, so an empty image fails the check that right is not left of left.
    for (int y = 0; y < overText.height; ++y)
        for (int x = 0; x < overText.width; ++x)
            if (overText.pixels[static_cast<size_t>(y) * overText.width + x] >> 24)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    EXPECT_GT(bottom - top, right - left);

    // The windows still use these cursors; the server keeps a freed cursor until nothing refers to
    // it.
    XFreeCursor(m_x, ibeam);
    XFreeCursor(m_x, crosshair);
}
