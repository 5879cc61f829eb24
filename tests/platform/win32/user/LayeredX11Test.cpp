// Layered windows on x11, against a private Xvfb (no compositor): the window carries its opacity
// for a compositor, and the server shows its pixels mixed with the window beneath it.
#include "OracleTools.h"
#include "XvfbServer.h"

#include "Headless.h"
#include "Png.h"
#include "X11.h"
#include "XvfbDriverSupport.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using xvfbtest::Pump;
using xvfbtest::SolidClass;

// Reads one pixel of the root window, which takes in the windows mapped on top of it, so this is
// what the screen shows at that point. The result is cut to 0xRRGGBB. A failed read gives
// 0xFFFFFFFF, which no masked pixel can equal.
uint32_t RootPixel(::Display* x, int px, int py)
{
    XImage* image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFFu;
    const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

// Each channel of `top` at alpha 128 over `below`, within one step of rounding.
bool Mixed(uint32_t shown, uint32_t top, uint32_t below)
{
    // Blue sits at shift 0, green at 8 and red at 16; bits above 23 are not compared.
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int t = (top >> shift) & 0xFF, b = (below >> shift) & 0xFF, s = (shown >> shift) & 0xFF;
        // The weights 128 and 127 add up to 255, and the 127 added before the division rounds to
        // nearest. Blue over red: the blue channel is (255 * 128 + 127) / 255 = 128, the red one
        // (255 * 127 + 127) / 255 = 127, so 0x7F0080 is wanted.
        const int want = (t * 128 + b * 127 + 127) / 255;
        if (std::abs(s - want) > 1)
            return false;
    }
    return true;
}

} // namespace

// Follows one layered window through its states on a server without a compositor: unmapped, half
// opaque, opaque, then with and without pointer input. The red window covers x 10 to 109 and y 20
// to 119, the blue one x 60 to 159 and y 70 to 169. So (80, 90) lies in both, (140, 150) in the
// blue one over the root, and (30, 40) in the red one alone.
TEST(LayeredX11, OpacityIsSetAndTheServerShowsTheMixedPixels)
{
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    display::X11& driver = *xvfb.Driver();
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);
    // The count at the start, compared with the count at the end, so that an X error raised
    // anywhere between fails the test even if each pixel came out right.
    const unsigned long errors = display::X11::ErrorCount();

    HWND below =
        CreateWindowExA(0, SolidClass("LayeredX11Red", RGB(255, 0, 0)), "below", WS_POPUP | WS_VISIBLE, 10,
                        20, 100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(below, nullptr);
    Pump();
    UpdateWindow(below);
    driver.Sync();
    // Has to be read before the blue window exists: once that covers the point, the root's own
    // colour there can no longer be seen, and the mix is checked against it.
    const uint32_t outside = RootPixel(x, 140, 150); // the root, beside the red window

    HWND top = CreateWindowExA(WS_EX_LAYERED, SolidClass("LayeredX11Blue", RGB(0, 0, 255)), "top",
                               WS_POPUP | WS_VISIBLE, 60, 70, 100, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(top, nullptr);
    Pump();
    driver.Sync();
    // Not shown before its layering is set.
    XWindowAttributes attributes{};
    // The window already exists on the server, so its attributes can be asked for; it is merely
    // not mapped.
    ASSERT_TRUE(XGetWindowAttributes(x, win32::NativeIdOfWindow(top), &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    EXPECT_EQ(RootPixel(x, 80, 90), 0xFF0000u);

    ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, 128, LWA_ALPHA));
    // Mapping is a round trip to the server (the window is composed once it is mapped): a few
    // turns of the queue, so a busy machine still sees it through.
    for (int i = 0; i < 3; ++i)
    {
        Pump();
        UpdateWindow(top);
        driver.Sync();
    }
    Pump();
    ASSERT_TRUE(XGetWindowAttributes(x, win32::NativeIdOfWindow(top), &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom opacity = XInternAtom(x, "_NET_WM_WINDOW_OPACITY", False);
    // Asks for one 32-bit unit and leaves the property in place (delete is False), so that its
    // removal further down can be put down to the driver.
    ASSERT_EQ(XGetWindowProperty(x, win32::NativeIdOfWindow(top), opacity, 0, 1, False, XA_CARDINAL, &type,
                                 &format, &count, &after, &data),
              Success);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(format, 32);
    // Xlib hands out items of format 32 as unsigned longs, whatever the width of a long, hence the
    // cast and the mask. The opacity scales 0..255 to 0..0xFFFFFFFF: 0xFFFFFFFF / 255 is
    // 0x01010101, and 128 times that is 0x80808080.
    EXPECT_EQ(*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul, 128ul * 0xFFFFFFFFul / 255ul);
    XFree(data);

    const uint32_t overRed = RootPixel(x, 80, 90), overRoot = RootPixel(x, 140, 150);
    EXPECT_TRUE(Mixed(overRed, 0x0000FF, 0xFF0000)) << std::hex << overRed;
    EXPECT_TRUE(Mixed(overRoot, 0x0000FF, outside)) << std::hex << overRoot << " over " << outside;
    EXPECT_EQ(RootPixel(x, 30, 40), 0xFF0000u); // beside it, untouched

    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, 200, 200, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        raster::OwnedSurface shot(200, 200);
        // The server's pixels carry no alpha here, so each one is made opaque before it is saved.
        for (int y = 0; y < 200; ++y)
            for (int x0 = 0; x0 < 200; ++x0)
                shot.Row(y)[x0] = 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x0, y));
        XDestroyImage(image);
        EXPECT_TRUE(display::SavePng(shot, std::string(dir) + "/layered-x11.png", display::PngAlpha::Opaque));
    }

    // Opaque again: the property goes.
    ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, 255, LWA_ALPHA));
    Pump();
    driver.Sync();
    // The pointer still holds the block freed above; cleared, it cannot be freed a second time
    // should the call leave it alone.
    data = nullptr;
    XGetWindowProperty(x, win32::NativeIdOfWindow(top), opacity, 0, 1, False, XA_CARDINAL, &type, &format,
                       &count, &after, &data);
    // A type of None is how the server reports that the property does not exist, as opposed to one
    // that exists with another type or value.
    EXPECT_EQ(type, static_cast<Atom>(None));
    if (data)
        XFree(data);

    // WS_EX_TRANSPARENT: the window takes no pointer input (an empty input shape), and takes it
    // again without the style.
    const auto inputRects = [&](HWND h)
    {
        // Starts at -1 so that a call which does not set the count is not taken for an empty
        // shape. A window without an input shape of its own reports one rectangle, its whole area;
        // an empty shape reports 0 and may return no array to free.
        int n = -1, ordering = 0;
        XRectangle* rects = XShapeGetRectangles(x, win32::NativeIdOfWindow(h), ShapeInput, &n, &ordering);
        if (rects)
            XFree(rects);
        return n;
    };
    EXPECT_EQ(inputRects(top), 1);
    // The extended style is replaced as a whole, so WS_EX_LAYERED has to be named again or the
    // window would stop being layered.
    SetWindowLongA(top, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    driver.Sync();
    EXPECT_EQ(inputRects(top), 0);
    SetWindowLongA(top, GWL_EXSTYLE, WS_EX_LAYERED);
    driver.Sync();
    EXPECT_EQ(inputRects(top), 1);

    DestroyWindow(top);
    DestroyWindow(below);
    Pump();
    driver.Sync();
    // X errors arrive after the request that caused them, which is why the driver is synced before
    // the counts are compared.
    EXPECT_EQ(display::X11::ErrorCount(), errors);
}

namespace
{

// Our driver on a private Xvfb, and a connection of the test's own to look at the server.
class LayeredX11Driver : public ::testing::Test
{
  protected:
    // Starts the server and driver first, then borrows the pointers the tests use. The error count
    // is taken last, so errors during start-up are not charged to a test. A failed assertion here
    // keeps the test body from running.
    void SetUp() override
    {
        REQUIRE_TOOLS("Xvfb");
        m_xvfb = std::make_unique<xvfbtest::XvfbDriver>();
        if (!m_xvfb->ServerRunning())
            ORACLE_UNAVAILABLE("Xvfb did not come up");
        driver = m_xvfb->Driver();
        ASSERT_NE(driver, nullptr);
        x = m_xvfb->X();
        ASSERT_NE(x, nullptr);
        errors = display::X11::ErrorCount();
    }

    // Ends the driver and its server; `driver` and `x` point into what is released here and must
    // not be used afterwards.
    void TearDown() override { m_xvfb.reset(); }

    // Makes a visible popup without a title. A failure is recorded but does not stop the caller,
    // which then gets a null handle.
    HWND Popup(DWORD exStyle, const char* cls, int left, int top, int width, int height)
    {
        HWND h = CreateWindowExA(exStyle, cls, "", WS_POPUP | WS_VISIBLE, left, top, width, height, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }

    void Settle()
    {
        // Several turns, because an answer from the server fetched in one turn may make the window
        // do more work, whose requests then need a turn of their own.
        for (int i = 0; i < 3; ++i)
        {
            Pump();
            driver->Sync();
        }
    }

    // Acts as a compositor: the selection every compositor owns.
    void BecomeCompositor()
    {
        // The window is not mapped and draws nothing; it is there to own the selection. S0 names
        // screen 0. No real compositing follows, so tests that call this look at a window's own
        // pixels and properties instead of at the mixed screen.
        m_compositor = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(x, XInternAtom(x, "_NET_WM_CM_S0", False), m_compositor, CurrentTime);
        // Waits until the server has handled the request, so that a driver asking for the
        // selection's owner on its own connection finds it.
        XSync(x, False);
    }

    // The window's pixels as the server holds them.
    std::vector<uint32_t> WindowPixels(HWND h, int width, int height)
    {
        // Filled row by row, so pixel (x, y) is at y * width + x. The words are not masked: on a
        // window of depth 32 the top byte is its alpha. A failed read gives an empty vector, so
        // callers check the size before indexing.
        std::vector<uint32_t> out;
        XImage* image = XGetImage(x, win32::NativeIdOfWindow(h), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return out;
        for (int y = 0; y < height; ++y)
            for (int x0 = 0; x0 < width; ++x0)
                out.push_back(static_cast<uint32_t>(XGetPixel(image, x0, y)));
        XDestroyImage(image);
        return out;
    }

    // Both pointers are borrowed from m_xvfb and valid from SetUp to TearDown.
    display::X11* driver = nullptr;
    ::Display* x = nullptr;
    // The error count once the driver is up; each test compares it with the count at its end.
    unsigned long errors = 0;

  private:
    // Owns the server, the driver and the connection behind the pointers above.
    std::unique_ptr<xvfbtest::XvfbDriver> m_xvfb;
    ::Window m_compositor = 0;
};

// A 32-bit top-down DIB section selected into a memory DC, for UpdateLayeredWindow.
struct Dib
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC came with, put back before ours is deleted.
    HGDIOBJ old = nullptr;
    // Points into the memory of the bitmap and is gone with it. Rows follow each other without
    // padding, since each pixel takes 32 bits.
    uint32_t* bits = nullptr;

    Dib(int w, int h)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height puts the top row first, so bits[0] is the top left pixel.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        old = SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

} // namespace

// Moves a half transparent window about and checks that each new place is mixed with what lies
// there now, not with pixels kept from the old place, and that the places left are restored.
TEST_F(LayeredX11Driver, AMovedWindowMixesWithWhatLiesBeneathItsNewPlace)
{
    HWND below = Popup(0, SolidClass("LayeredX11Red", RGB(255, 0, 0)), 10, 20, 100, 100);
    Settle();
    UpdateWindow(below);
    Settle();
    // The root's pattern differs from pixel to pixel: each point is read before anything covers it.
    const POINT rootPoints[] = {{5, 5}, {150, 160}, {140, 15}};
    uint32_t root[3];
    for (int i = 0; i < 3; ++i)
        root[i] = RootPixel(x, rootPoints[i].x, rootPoints[i].y);

    HWND top = Popup(WS_EX_LAYERED, SolidClass("LayeredX11Blue", RGB(0, 0, 255)), 60, 70, 100, 100);
    ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, 128, LWA_ALPHA));
    Settle();
    UpdateWindow(top);
    Settle();
    // Makes sure the starting place is mixed correctly; without that the moves below would prove
    // nothing.
    ASSERT_TRUE(Mixed(RootPixel(x, 150, 160), 0x0000FF, root[1]));

    // Up and left: (5, 5) lay under the red window's part of the old record, (80, 90) is under
    // both places, (150, 160) is left behind; then right, over the root only.
    struct Step
    {
        int left, top;
        POINT at;
        uint32_t below; // what lies beneath `at`; 0xFFFFFFFF: the root's pixel there
        int rootIndex;
    };
    // At (0, 0) the window covers x and y 0 to 99, at (100, 0) it covers x 100 to 199. The red
    // window ends at x 109, so (105, 90) lies in the narrow strip where both still overlap. Steps
    // that repeat a place move nothing and just look at another point.
    const Step steps[] = {
        {0, 0, {5, 5}, 0xFFFFFFFFu, 0},     {0, 0, {80, 90}, 0xFF0000u, -1},
        {0, 0, {50, 50}, 0xFF0000u, -1},    {100, 0, {140, 15}, 0xFFFFFFFFu, 2},
        {100, 0, {105, 90}, 0xFF0000u, -1},
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(SetWindowPos(top, nullptr, step.left, step.top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        Settle();
        // An index of 0 or more picks the root pixel saved at the start; -1 takes the fixed colour
        // of the step.
        const uint32_t beneath = step.rootIndex >= 0 ? root[step.rootIndex] : step.below;
        const uint32_t shown = RootPixel(x, step.at.x, step.at.y);
        EXPECT_TRUE(Mixed(shown, 0x0000FF, beneath))
            << "at " << step.left << "," << step.top << ": " << std::hex << shown << " over " << beneath;
    }
    // The places left show what lies there again.
    EXPECT_EQ(RootPixel(x, 150, 160), root[1]);
    EXPECT_EQ(RootPixel(x, 30, 40), 0xFF0000u);

    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, 220, 200, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        raster::OwnedSurface shot(220, 200);
        for (int y = 0; y < 200; ++y)
            for (int x0 = 0; x0 < 220; ++x0)
                shot.Row(y)[x0] = 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x0, y));
        XDestroyImage(image);
        EXPECT_TRUE(
            display::SavePng(shot, std::string(dir) + "/layered-x11-moved.png", display::PngAlpha::Opaque));
    }
    DestroyWindow(top);
    DestroyWindow(below);
    Settle();
    EXPECT_EQ(display::X11::ErrorCount(), errors);
}

// Runs UpdateLayeredWindow with and without a compositor and checks where the alpha ends up: in
// the pixels of a window of depth 32, in the opacity property, in both or in neither.
TEST_F(LayeredX11Driver, UnderACompositorPixelsWithAlphaGoToA32BitWindowPremultiplied)
{
    constexpr uint32_t kKey = 0x102030; // the pixel word; as a COLORREF it is RGB(0x10, 0x20, 0x30)
    // Opaque green, half red, nothing, and a red of 0xFF at alpha 0x40. The last is no valid
    // premultiplied pixel, as its colour exceeds its alpha; the server is expected to hold
    // 0x40400000 for it.
    const uint32_t source[4] = {0xFF00FF00u, 0x80800000u, 0x00000000u, 0x40FF0000u};
    struct Case
    {
        const char* what;
        bool compositor;
        DWORD flags;
        BYTE constant;
        BYTE format;
        uint32_t pixels[4]; // handed to UpdateLayeredWindow
        int depth;          // 0: the screen's own
        uint32_t held[4];   // what the server holds, when the window has alpha
        long opacity;       // -1: no opacity property
    };
    // With a constant alpha of 128 the held pixels stay unscaled, because the property carries
    // that factor and it must not count twice. With a colour key the source's top byte is ignored:
    // 0x33102030 still matches and becomes 0, while 0xFF0000 becomes the opaque 0xFFFF0000.
    // Constant alpha without AC_SRC_ALPHA needs no alpha per pixel, so the window keeps the
    // screen's depth.
    const Case cases[] = {
        {"no compositor",
         false,
         ULW_ALPHA,
         255,
         AC_SRC_ALPHA,
         {source[0], source[1], source[2], source[3]},
         0,
         {},
         -1},
        {"per-pixel alpha",
         true,
         ULW_ALPHA,
         255,
         AC_SRC_ALPHA,
         {source[0], source[1], source[2], source[3]},
         32,
         // a colour above its alpha is held to it
         {0xFF00FF00u, 0x80800000u, 0x00000000u, 0x40400000u},
         -1},
        {"per-pixel and constant alpha",
         true,
         ULW_ALPHA,
         128,
         AC_SRC_ALPHA,
         {source[0], source[1], source[2], source[3]},
         32,
         {0xFF00FF00u, 0x80800000u, 0x00000000u, 0x40400000u},
         128},
        {"colour key",
         true,
         ULW_COLORKEY,
         255,
         0,
         {kKey, 0xFF0000u, 0x33102030u, 0x00FF00u},
         32,
         {0x00000000u, 0xFFFF0000u, 0x00000000u, 0xFF00FF00u},
         -1},
        {"constant alpha only",
         true,
         ULW_ALPHA,
         128,
         0,
         {0xFF0000u, 0xFF0000u, 0xFF0000u, 0xFF0000u},
         0,
         {},
         128},
    };
    XWindowAttributes rootAttributes{};
    ASSERT_TRUE(XGetWindowAttributes(x, DefaultRootWindow(x), &rootAttributes));
    const Atom opacityAtom = XInternAtom(x, "_NET_WM_WINDOW_OPACITY", False);
    // Once the selection is taken it stays taken for the rest of the test, so a case without a
    // compositor cannot follow one with it.
    bool composited = false;
    int left = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.compositor && !composited)
        {
            BecomeCompositor();
            composited = true;
        }
        ASSERT_EQ(composited, c.compositor) << "the cases without a compositor come first";
        HWND h = CreateWindowExA(WS_EX_LAYERED, SolidClass("LayeredX11Blue", RGB(0, 0, 255)), "Layered ARGB",
                                 WS_POPUP | WS_VISIBLE, left, 10, 4, 1, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(h, nullptr);
        // The windows are 4 pixels wide and 20 apart. The raised value also names the picture
        // saved below: the second case starts at 30 and is saved under 50.
        left += 20;
        // Taken before the pixels are handed over, to be compared with the id afterwards.
        const ::Window id = win32::NativeIdOfWindow(h);
        Settle();
        Dib dib(4, 1);
        for (int i = 0; i < 4; ++i)
            dib.bits[i] = c.pixels[i];
        POINT from{0, 0};
        SIZE size{4, 1};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, c.format};
        // No position is given, so the window stays where it is. The key is passed in each case
        // but counts only with ULW_COLORKEY.
        ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, nullptr, &size, dib.dc, &from, RGB(0x10, 0x20, 0x30),
                                        &blend, c.flags));
        Settle();
        // The program's window keeps its native window: the same id, its title and class.
        EXPECT_EQ(win32::NativeIdOfWindow(h), id);
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(x, id, &attributes));
        EXPECT_EQ(attributes.map_state, IsViewable);
        // A depth of 0 in the table stands for the depth of the root window.
        EXPECT_EQ(attributes.depth, c.depth ? c.depth : rootAttributes.depth);
        char* name = nullptr;
        ASSERT_TRUE(XFetchName(x, id, &name));
        EXPECT_STREQ(name, "Layered ARGB");
        XFree(name);
        XClassHint cls{};
        ASSERT_TRUE(XGetClassHint(x, id, &cls));
        EXPECT_STREQ(cls.res_name, "brovista");
        // XGetClassHint allocates the two strings separately, so each is freed by itself.
        XFree(cls.res_name);
        XFree(cls.res_class);
        if (c.depth == 32)
        {
            const std::vector<uint32_t> held = WindowPixels(h, 4, 1);
            ASSERT_EQ(held.size(), 4u);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(held[i], c.held[i]) << "pixel " << i << std::hex << ": " << held[i];
        }

        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(x, id, opacityAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data);
        // An absent property yields no items; the value is looked at only when there is exactly
        // one.
        EXPECT_EQ(count, c.opacity < 0 ? 0u : 1u);
        if (c.opacity >= 0 && count == 1)
        {
            EXPECT_EQ(*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul,
                      static_cast<unsigned long>(c.opacity) * 0xFFFFFFFFul / 255ul);
        }
        if (data)
            XFree(data);

        if (const char* dir = std::getenv("BROVISTA_SHOTS"); dir && c.depth == 32)
        {
            const std::vector<uint32_t> held = WindowPixels(h, 4, 1);
            // Four pixels are too small to look at, so each becomes a block of 16 by 16: column 37
            // shows pixel 37 / 16 = 2. The alpha is kept in the file.
            raster::OwnedSurface shot(64, 16);
            for (int y = 0; y < 16; ++y)
                for (int x0 = 0; x0 < 64; ++x0)
                    shot.Row(y)[x0] = held[static_cast<size_t>(x0 / 16)];
            EXPECT_TRUE(display::SavePng(shot,
                                         std::string(dir) + "/layered-argb-" + std::to_string(left) + ".png",
                                         display::PngAlpha::Keep));
        }
        DestroyWindow(h);
        Settle();
    }
    EXPECT_EQ(display::X11::ErrorCount(), errors);
}

// Starts with a window that needs nothing but the opacity property, then gives it a key colour,
// which needs alpha per pixel and so a window of depth 32.
TEST_F(LayeredX11Driver, AShownWindowTakingAKeyColourUnderACompositorIsShownAgainWithAlpha)
{
    BecomeCompositor();
    HWND h = Popup(WS_EX_LAYERED, SolidClass("LayeredX11Blue", RGB(0, 0, 255)), 40, 40, 20, 20);
    ASSERT_TRUE(SetLayeredWindowAttributes(h, 0, 200, LWA_ALPHA));
    Settle();
    const ::Window id = win32::NativeIdOfWindow(h);
    XWindowAttributes attributes{}, rootAttributes{};
    ASSERT_TRUE(XGetWindowAttributes(x, DefaultRootWindow(x), &rootAttributes));
    ASSERT_TRUE(XGetWindowAttributes(x, id, &attributes));
    ASSERT_EQ(attributes.map_state, IsViewable);
    // Fixes the starting point: without it, the depth of 32 below would not show that anything
    // changed.
    EXPECT_EQ(attributes.depth, rootAttributes.depth); // constant alpha alone: the opacity does it

    struct Step
    {
        COLORREF key;
        BYTE alpha;
        DWORD flags;
        uint32_t held; // the painted blue as the server holds it
    };
    // The held words are 0xAARRGGBB, so opaque blue is 0xFF0000FF. In the first step the key is
    // the painted blue itself and each pixel read becomes 0, whatever the alpha of 200. In the
    // last one the alpha of 128 does not show in the pixels, which stay at 0xFF.
    const Step steps[] = {
        {RGB(0, 0, 255), 200, LWA_COLORKEY | LWA_ALPHA, 0x00000000u}, // all of it a hole
        {RGB(255, 0, 0), 255, LWA_COLORKEY, 0xFF0000FFu},             // nothing of the key: opaque
        {0, 128, LWA_ALPHA, 0xFF0000FFu},                             // stays a window with alpha
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(SetLayeredWindowAttributes(h, step.key, step.alpha, step.flags));
        Settle();
        // The depth of an X window is fixed when it is created. The same id at another depth
        // therefore means a new window made under the old id, and whatever the old one had, such
        // as its mapping and its event selection, has to be set up again.
        EXPECT_EQ(win32::NativeIdOfWindow(h), id);
        ASSERT_TRUE(XGetWindowAttributes(x, id, &attributes));
        EXPECT_EQ(attributes.map_state, IsViewable);
        EXPECT_EQ(attributes.depth, 32);
        // Our connection still hears the window's input.
        EXPECT_EQ(attributes.all_event_masks & (ButtonPressMask | KeyPressMask | ExposureMask),
                  ButtonPressMask | KeyPressMask | ExposureMask);
        const std::vector<uint32_t> held = WindowPixels(h, 20, 20);
        ASSERT_EQ(held.size(), 400u);
        // Pixel (5, 5) is inside and (19, 19) is the far corner, index 399 of 400, so a picture
        // that was filled in only partly would be noticed.
        EXPECT_EQ(held[5 * 20 + 5], step.held) << std::hex << held[5 * 20 + 5];
        EXPECT_EQ(held[19 * 20 + 19], step.held) << std::hex << held[19 * 20 + 19];
    }
    DestroyWindow(h);
    Settle();
    EXPECT_EQ(display::X11::ErrorCount(), errors);
}
