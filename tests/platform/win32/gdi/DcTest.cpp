// Device contexts on raster surfaces: the visible region of the window system, the application's
// clip region, SaveDC/RestoreDC, origins, and the fills the window system's erasing uses.
#include "dc.h"
#include "bitmap.h"
#include "brush.h"
#include "devcaps.h"
#include "draw.h"
#include "error.h"
#include "font.h"
#include "pen.h"
#include "region.h"

#include "raster/SurfaceOps.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using raster::OwnedSurface;

namespace
{

// Each test draws through a device context onto a small in-memory surface and then compares every
// pixel with a predicate, so paint in the wrong place fails as surely as missing paint. The DcApi
// fixture owns the surface and collects the DCs and GDI objects a test makes, so they can be
// created inline and released together. Return values and clip boxes are checked next to the
// pixels, since GDI reports region kinds and failures that way. Because the whole surface is
// compared, a test has to wipe it between two fills whose expected areas differ.
constexpr uint32_t kBackground = 0x00ABCDEF;

class DcApi : public ::testing::Test
{
  protected:
    DcApi() : m_surface(20, 20, kBackground) {}
    void TearDown() override
    {
        // DCs go before the objects: a brush that is still selected, or held by a saved state,
        // refuses deletion.
        for (HDC dc : m_surfaceDCs)
            win32::DestroySurfaceDC(dc);
        for (HGDIOBJ o : m_objects)
            DeleteObject(o);
        win32::SetSysColorSource(m_sysColors);
    }
    // A window DC whose device origin is `origin` in the surface.
    HDC WindowDC(POINT origin, const raster::Region& visible)
    {
        // The visible region is in surface coordinates, not relative to origin: a window at (5, 5)
        // passes a region that starts at (5, 5).
        HDC dc = win32::CreateSurfaceDC(&m_surface, origin, visible);
        EXPECT_NE(dc, nullptr);
        m_surfaceDCs.push_back(dc);
        return dc;
    }
    // Returns the handle it stores, so a creation call can stand directly in an argument list. The
    // check is an EXPECT because a gtest ASSERT needs a function returning void.
    template <class T> T Keep(T object)
    {
        EXPECT_NE(object, nullptr);
        m_objects.push_back(object);
        return object;
    }
    HBRUSH Brush(COLORREF c) { return Keep(CreateSolidBrush(c)); }
    HRGN Rgn(int l, int t, int r, int b) { return Keep(CreateRectRgn(l, t, r, b)); }

    // Every pixel of the surface: `colour` where `inside` says so, else the background.
    void ExpectPixels(COLORREF colour, const std::function<bool(int, int)>& inside)
    {
        // The ASSERT ends this helper at the first wrong pixel, which keeps the output to one
        // message, but the calling test goes on.
        for (int y = 0; y < m_surface.height; ++y)
            for (int x = 0; x < m_surface.width; ++x)
                ASSERT_EQ(m_surface.Row(y)[x], inside(x, y) ? win32::PixelOf(colour) : kBackground)
                    << "pixel " << x << "," << y;
    }
    // Writes to the surface directly, so neither the clip region nor the origins of any DC limit
    // what is wiped.
    void Reset() { raster::FillRect(m_surface, raster::Bounds(m_surface), kBackground); }

    // Must outlive the DCs that point to it; TearDown destroys those while the members still
    // exist.
    OwnedSurface m_surface;
    // The window system's source of system colours, put back after each test.
    win32::SysColorSource m_sysColors = win32::SetSysColorSource(nullptr);

  private:
    std::vector<HDC> m_surfaceDCs;
    std::vector<HGDIOBJ> m_objects;
};

// Right and bottom are exclusive, as in GDI rectangles: In(x, y, 5, 5, 13, 13) holds for 5 to 12
// on both axes.
bool In(int x, int y, int l, int t, int r, int b)
{
    return x >= l && x < r && y >= t && y < b;
}

// Much larger than the surface, so that only the visible and clip regions decide what a fill
// reaches, yet far from the limits of a 32-bit coordinate.
const RECT kEverything{-1000, -1000, 1000, 1000};

} // namespace

TEST(DcPixel, GdiWritesColoursWithAlphaZero)
{
    // A COLORREF keeps red in its lowest byte and the pixel keeps blue there, so RGB(0x12, 0x34,
    // 0x56), which is 0x00563412, must come out with the two swapped.
    EXPECT_EQ(win32::PixelOf(RGB(0x12, 0x34, 0x56)), 0x00123456u);
    // The way back drops the top byte, because a COLORREF made by RGB has zero there.
    EXPECT_EQ(win32::ColorOfPixel(0xFF123456u), RGB(0x12, 0x34, 0x56));
}

TEST_F(DcApi, FillIsClippedByTheVisibleRegionAndTheClipRegion)
{
    // The window's client area is (5, 5, 15, 15) of the surface; a sibling on top covers
    // (10, 10, 15, 15) of it.
    raster::Region visible(raster::Rect(5, 5, 15, 15));
    // Leaves an L shape of 100 - 25 = 75 pixels, which no single rectangle can describe.
    visible -= raster::Region(raster::Rect(10, 10, 15, 15));
    HDC dc = WindowDC(POINT{5, 5}, visible);
    const COLORREF red = RGB(255, 0, 0);

    EXPECT_TRUE(FillRect(dc, &kEverything, Brush(red)));
    ExpectPixels(red, [&](int x, int y) { return visible.Contains(x, y); });

    // The clip region is in device units: (0, 0, 8, 8) is surface (5, 5, 13, 13).
    Reset();
    // The result describes the clip region cut by the visible region, not the square passed in:
    // surface (5, 5, 13, 13) loses its corner from (10, 10) and so becomes complex.
    EXPECT_EQ(SelectClipRgn(dc, Rgn(0, 0, 8, 8)), COMPLEXREGION);
    EXPECT_TRUE(FillRect(dc, &kEverything, Brush(red)));
    ExpectPixels(red, [&](int x, int y) { return In(x, y, 5, 5, 13, 13) && !In(x, y, 10, 10, 15, 15); });
    RECT box;
    // The missing corner does not shrink the bounding box, so it is still the full 8 x 8 in
    // coordinates relative to the DC's origin.
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 8);

    // A clip region apart from the visible part leaves nothing to draw.
    EXPECT_EQ(SelectClipRgn(dc, Rgn(6, 6, 9, 9)), NULLREGION);
    // Device (6, 6, 9, 9) is surface (11, 11, 14, 14), entirely under the sibling.
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    EXPECT_EQ(box.right, 0);
    Reset();
    // Having nothing to paint is still a success.
    EXPECT_TRUE(FillRect(dc, &kEverything, Brush(red)));
    ExpectPixels(red, [](int, int) { return false; });
}

TEST_F(DcApi, SaveDCAndRestoreDCKeepTheClipRegion)
{
    HDC dc = WindowDC(POINT{0, 0}, raster::Region(raster::Rect(0, 0, 20, 20)));
    // GetClipRgn writes into an existing region, so the receiver has to be created first; its
    // initial shape does not matter.
    HRGN out = Rgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, out), 0); // none yet

    SelectClipRgn(dc, Rgn(2, 2, 12, 12));
    // SaveDC returns the new depth of the stack, which RestoreDC later takes as an absolute level.
    EXPECT_EQ(SaveDC(dc), 1);
    // (2, 2, 12, 12) cut by (5, 5, 20, 20) gives (5, 5, 12, 12), the state that the second save
    // stores.
    EXPECT_EQ(IntersectClipRect(dc, 5, 5, 20, 20), SIMPLEREGION);
    EXPECT_EQ(SaveDC(dc), 2);
    // A null region removes the clip region altogether; what remains is the visible region, one
    // rectangle.
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc, out), 0);

    // Negative levels count back from the top, so -1 undoes the save at depth 2 and leaves depth 1
    // on the stack.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetClipRgn(dc, out), 1);
    EXPECT_TRUE(EqualRgn(out, Rgn(5, 5, 12, 12)));

    // A positive level is absolute. Restoring it also removes that save from the stack.
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetClipRgn(dc, out), 1);
    EXPECT_TRUE(EqualRgn(out, Rgn(2, 2, 12, 12)));
    const COLORREF blue = RGB(0, 0, 255);
    // The fill shows that drawing obeys the restored region too, not just GetClipRgn.
    FillRect(dc, &kEverything, Brush(blue));
    ExpectPixels(blue, [](int x, int y) { return In(x, y, 2, 2, 12, 12); });

    // Depth 1 was taken by the restore; no save is left.
    EXPECT_FALSE(RestoreDC(dc, 1));
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_FALSE(RestoreDC(dc, 0));
    // Getting 1 again shows that the failed restores did not disturb the depth.
    EXPECT_EQ(SaveDC(dc), 1);
    // With one save on the stack, level 2 is above it and -2 reaches below it.
    EXPECT_FALSE(RestoreDC(dc, 2));
    EXPECT_FALSE(RestoreDC(dc, -2));
    EXPECT_TRUE(RestoreDC(dc, 1));
}

TEST_F(DcApi, SaveDCKeepsOriginsAndTheSelectedBrush)
{
    HDC dc = WindowDC(POINT{0, 0}, raster::Region(raster::Rect(0, 0, 20, 20)));
    HBRUSH green = Brush(RGB(0, 255, 0));
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_EQ(SelectObject(dc, green), white); // a new DC has the white brush
    SetViewportOrgEx(dc, 3, 4, nullptr);
    // The saved state now holds the green brush and origin (3, 4); both are changed afterwards so
    // that the restore has something to undo.
    const int level = SaveDC(dc);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SetViewportOrgEx(dc, 0, 0, nullptr);
    EXPECT_TRUE(RestoreDC(dc, level));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), green);
    POINT org;
    EXPECT_TRUE(GetViewportOrgEx(dc, &org));
    EXPECT_EQ(org.x, 3);
    EXPECT_EQ(org.y, 4);
}

TEST_F(DcApi, ClipRectanglesTakeLogicalCoordinates)
{
    // The visible region covers the whole surface, even left of and above the DC's origin, so the
    // clip calls below are what limits the fill.
    HDC dc = WindowDC(POINT{2, 2}, raster::Region(raster::Rect(0, 0, 20, 20)));
    POINT old;
    EXPECT_TRUE(SetWindowOrgEx(dc, 10, 10, &old));
    EXPECT_EQ(old.x, 0);
    // Logical (10, 10) is device (0, 0) and surface (2, 2).
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 16, 15), SIMPLEREGION);
    // Logical (12, 12, 14, 13) is device (2, 2, 4, 3) and surface (4, 4, 6, 5): a hole of two
    // pixels, which turns the rectangle into a complex region.
    EXPECT_EQ(ExcludeClipRect(dc, 12, 12, 14, 13), COMPLEXREGION);
    const COLORREF c = RGB(9, 8, 7);
    EXPECT_TRUE(FillRect(dc, &kEverything, Brush(c)));
    ExpectPixels(c, [](int x, int y) { return In(x, y, 2, 2, 8, 7) && !In(x, y, 4, 4, 6, 5); });
    HRGN out = Rgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, out), 1);
    HRGN expected = Rgn(0, 0, 6, 5);
    // The destination may also be a source, so the region is reduced in place.
    CombineRgn(expected, expected, Rgn(2, 2, 4, 3), RGN_DIFF);
    EXPECT_TRUE(EqualRgn(out, expected)); // device units
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 10); // logical units
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 16);
    EXPECT_EQ(box.bottom, 15);
    EXPECT_TRUE(PtVisible(dc, 10, 10));
    EXPECT_FALSE(PtVisible(dc, 12, 12));
    // The clip region ends at logical x = 16, and that edge is exclusive.
    EXPECT_FALSE(PtVisible(dc, 16, 10));
    // The first rectangle is exactly the excluded hole. The second shares just the last pixel,
    // (15, 14), with the clip region, which is enough to count as visible.
    const RECT hole{12, 12, 14, 13}, edge{15, 14, 30, 30};
    EXPECT_FALSE(RectVisible(dc, &hole));
    EXPECT_TRUE(RectVisible(dc, &edge));
}

TEST_F(DcApi, ExtSelectClipRgnModes)
{
    HDC dc = WindowDC(POINT{0, 0}, raster::Region(raster::Rect(0, 0, 20, 20)));
    HRGN out = Rgn(0, 0, 0, 0);
    // Without a clip region the modes combine with the whole device.
    EXPECT_EQ(ExtSelectClipRgn(dc, Rgn(0, 0, 5, 5), RGN_AND), SIMPLEREGION);
    GetClipRgn(dc, out);
    EXPECT_TRUE(EqualRgn(out, Rgn(0, 0, 5, 5)));
    // The two rectangles touch at x = 5 and have the same height, so their union is again one
    // rectangle, (0, 0, 10, 5).
    EXPECT_EQ(ExtSelectClipRgn(dc, Rgn(5, 0, 10, 5), RGN_OR), SIMPLEREGION);
    GetClipRgn(dc, out);
    EXPECT_TRUE(EqualRgn(out, Rgn(0, 0, 10, 5)));
    EXPECT_EQ(ExtSelectClipRgn(dc, Rgn(0, 0, 5, 5), RGN_XOR), SIMPLEREGION);
    GetClipRgn(dc, out);
    EXPECT_TRUE(EqualRgn(out, Rgn(5, 0, 10, 5)));
    // The clip region is now empty, which differs from having none: nothing can be drawn, while
    // GetClipRgn still answers 1.
    EXPECT_EQ(ExtSelectClipRgn(dc, Rgn(5, 0, 10, 5), RGN_DIFF), NULLREGION);
    // A null region only goes with RGN_COPY; a failed call leaves the clip region alone.
    EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR);
    // The combine modes run from RGN_AND, 1, to RGN_COPY, 5, so 9 is refused.
    EXPECT_EQ(ExtSelectClipRgn(dc, Rgn(1, 1, 2, 2), 9), ERROR);
    EXPECT_EQ(GetClipRgn(dc, out), 1);
    EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc, out), 0);
    // The null copy above removed the clip region, so the square is cut out of the whole device
    // and leaves a hole.
    EXPECT_EQ(ExtSelectClipRgn(dc, Rgn(3, 3, 5, 5), RGN_DIFF), COMPLEXREGION);
    // -1 reports an error, apart from 0 for no clip region and 1 for one that was copied.
    EXPECT_EQ(GetClipRgn(dc, nullptr), -1);
    // Selecting a region object is selecting the clip region.
    EXPECT_EQ(reinterpret_cast<intptr_t>(SelectObject(dc, Rgn(0, 0, 4, 4))), SIMPLEREGION);
    GetClipRgn(dc, out);
    EXPECT_TRUE(EqualRgn(out, Rgn(0, 0, 4, 4)));
    EXPECT_EQ(OffsetClipRgn(dc, 2, 1), SIMPLEREGION);
    GetClipRgn(dc, out);
    EXPECT_TRUE(EqualRgn(out, Rgn(2, 1, 6, 5)));
}

TEST_F(DcApi, OriginsMoveDrawing)
{
    HDC dc = WindowDC(POINT{4, 4}, raster::Region(raster::Rect(4, 4, 16, 16)));
    POINT old;
    EXPECT_TRUE(SetViewportOrgEx(dc, 2, 3, &old));
    EXPECT_EQ(old.x, 0);
    // Offsets add to the current origin, giving (3, 4), and the old value reported is the one
    // before the call.
    EXPECT_TRUE(OffsetViewportOrgEx(dc, 1, 1, &old));
    EXPECT_EQ(old.x, 2);
    EXPECT_EQ(old.y, 3);
    EXPECT_TRUE(OffsetWindowOrgEx(dc, 1, 0, nullptr));
    POINT w;
    EXPECT_TRUE(GetWindowOrgEx(dc, &w));
    EXPECT_EQ(w.x, 1);
    EXPECT_EQ(w.y, 0);
    // Logical (0, 0) is device (3 - 1, 4) and surface (6, 8); right and bottom are left out.
    const RECT r{0, 0, 3, 2};
    const COLORREF c = RGB(1, 1, 1);
    EXPECT_TRUE(FillRect(dc, &r, Brush(c)));
    ExpectPixels(c, [](int x, int y) { return In(x, y, 6, 8, 9, 10); });
    // An empty or upside-down rectangle fills nothing.
    Reset();
    // Left is greater than right and top greater than bottom; the corners are not swapped into
    // order.
    const RECT flipped{3, 2, 0, 0};
    EXPECT_TRUE(FillRect(dc, &flipped, Brush(c)));
    ExpectPixels(c, [](int, int) { return false; });
    EXPECT_FALSE(GetViewportOrgEx(dc, nullptr));
    EXPECT_FALSE(SetViewportOrgEx(nullptr, 1, 1, nullptr));
}

TEST_F(DcApi, FillRgnAndPaintRgnTakeLogicalRegions)
{
    HDC dc = WindowDC(POINT{1, 1}, raster::Region(raster::Rect(1, 1, 11, 11)));
    // With the window origin at -2, a logical x is two less than its device x.
    SetWindowOrgEx(dc, -2, 0, nullptr);
    HRGN ring = Rgn(0, 0, 4, 4);
    // A 4 x 4 square without its middle 2 x 2 has twelve pixels left.
    CombineRgn(ring, ring, Rgn(1, 1, 3, 3), RGN_DIFF);
    const COLORREF c = RGB(200, 100, 50);
    EXPECT_TRUE(FillRgn(dc, ring, Brush(c)));
    // Logical (0, 0) is device (2, 0), surface (3, 1).
    ExpectPixels(c, [](int x, int y) { return In(x, y, 3, 1, 7, 5) && !In(x, y, 4, 2, 6, 4); });

    Reset();
    SelectObject(dc, Brush(RGB(7, 7, 7)));
    // PaintRgn takes the brush selected in the DC. The region is surface (-7, -9, 103, 2), which
    // the visible region cuts to one row of ten pixels.
    EXPECT_TRUE(PaintRgn(dc, Rgn(-10, -10, 100, 1)));
    ExpectPixels(RGB(7, 7, 7), [](int x, int y) { return In(x, y, 1, 1, 11, 2); });
    EXPECT_FALSE(FillRgn(dc, nullptr, Brush(c)));
    EXPECT_FALSE(FillRgn(dc, ring, nullptr));
}

TEST_F(DcApi, VisibleRegionAndSurfaceFollowTheWindowSystem)
{
    HDC dc = WindowDC(POINT{0, 0}, raster::Region(raster::Rect(0, 0, 4, 4)));
    win32::SetDCVisibleRegion(dc, raster::Region(raster::Rect(0, 0, 2, 2)));
    const COLORREF c = RGB(3, 3, 3);
    FillRect(dc, &kEverything, Brush(c));
    ExpectPixels(c, [](int x, int y) { return In(x, y, 0, 0, 2, 2); });

    // The window moved to (10, 10) of its surface.
    Reset();
    win32::SetDCSurface(dc, &m_surface, POINT{10, 10});
    // The visible region is stated in surface coordinates, so moving the origin does not carry it
    // along; it has to be set again after a move.
    win32::SetDCVisibleRegion(dc, raster::Region(raster::Rect(10, 10, 14, 14)));
    const RECT r{0, 0, 2, 1};
    FillRect(dc, &r, Brush(c));
    ExpectPixels(c, [](int x, int y) { return In(x, y, 10, 10, 12, 11); });

    // A surface that shrank beneath the DC is never written beyond its end.
    m_surface.Resize(11, 11, kBackground);
    FillRect(dc, &kEverything, Brush(c));
    ExpectPixels(c, [](int x, int y) { return x == 10 && y == 10; });
}

TEST_F(DcApi, BrushesAndSystemColours)
{
    HDC dc = WindowDC(POINT{0, 0}, raster::Region(raster::Rect(0, 0, 20, 20)));
    const RECT r{0, 0, 2, 2};
    // The hollow brush fills nothing and succeeds.
    EXPECT_TRUE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
    // The colour does not matter here, since the predicate accepts no pixel.
    ExpectPixels(0, [](int, int) { return false; });

    struct Stock
    {
        int index;
        COLORREF colour;
    };
    for (const Stock& s : std::vector<Stock>{{WHITE_BRUSH, RGB(255, 255, 255)},
                                             {LTGRAY_BRUSH, RGB(192, 192, 192)},
                                             {GRAY_BRUSH, RGB(128, 128, 128)},
                                             {DKGRAY_BRUSH, RGB(64, 64, 64)},
                                             {BLACK_BRUSH, RGB(0, 0, 0)}})
    {
        HGDIOBJ b = GetStockObject(s.index);
        EXPECT_EQ(GetStockObject(s.index), b); // the same object every time
        EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
        EXPECT_TRUE(DeleteObject(b)); // harmless, and the stock object stays
        EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
        Reset();
        EXPECT_TRUE(FillRect(dc, &r, static_cast<HBRUSH>(b)));
        ExpectPixels(s.colour, [](int x, int y) { return In(x, y, 0, 0, 2, 2); });
    }
    // Index 9 is a gap in the stock numbering, between NULL_PEN and OEM_FIXED_FONT.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);

    // A system colour index + 1 stands for a brush once the window system names the colours.
    Reset();
    // The handle is a small integer, not an object. Adding 1 keeps index 0 from looking like a
    // null brush.
    const HBRUSH window = reinterpret_cast<HBRUSH>(uintptr_t(5 + 1));
    EXPECT_FALSE(FillRect(dc, &r, window)); // no source (the fixture took it away)
    win32::SetSysColorSource([](int index) { return index == 5 ? RGB(10, 20, 30) : RGB(0, 0, 0); });
    EXPECT_TRUE(FillRect(dc, &r, window));
    ExpectPixels(RGB(10, 20, 30), [](int x, int y) { return In(x, y, 0, 0, 2, 2); });

    HBRUSH sys = win32::SysColorBrush(5, RGB(1, 2, 3));
    ASSERT_NE(sys, nullptr);
    // The handle stays the same while its colour changes, so the fill below through the older
    // variable paints (4, 5, 6).
    EXPECT_EQ(win32::SysColorBrush(5, RGB(4, 5, 6)), sys); // one brush per index, new colour
    Reset();
    FillRect(dc, &r, sys);
    ExpectPixels(RGB(4, 5, 6), [](int x, int y) { return In(x, y, 0, 0, 2, 2); });
    // Like a stock object, a system brush accepts deletion and survives it.
    EXPECT_TRUE(DeleteObject(sys));
    EXPECT_EQ(GetObjectType(sys), static_cast<DWORD>(OBJ_BRUSH));
    // The system colour indexes end at 30.
    EXPECT_EQ(win32::SysColorBrush(31, RGB(0, 0, 0)), nullptr);

    // A deleted brush fills nothing and fails.
    HBRUSH gone = CreateSolidBrush(RGB(9, 9, 9));
    // Created without Keep, because the test itself deletes it and goes on using the dead handle.
    DeleteObject(gone);
    Reset();
    EXPECT_FALSE(FillRect(dc, &r, gone));
    ExpectPixels(0, [](int, int) { return false; });
}

TEST_F(DcApi, SelectedBrushCannotBeDeleted)
{
    HDC dc = WindowDC(POINT{0, 0}, raster::Region(raster::Rect(0, 0, 20, 20)));
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
    // Still held by a saved state after another brush is selected.
    SaveDC(dc);
    // The DC now draws with the old brush; the saved state is the one holder of b left.
    SelectObject(dc, old);
    EXPECT_FALSE(DeleteObject(b));
    RestoreDC(dc, -1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), b);
    SelectObject(dc, old);
    // Neither the DC nor a saved state holds the brush any longer, so deletion succeeds and the
    // handle loses its type.
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), 0u);
}

TEST_F(DcApi, MemoryDCs)
{
    // Null asks for a DC compatible with the screen. It is released with DeleteDC below and so
    // stays out of the fixture's list.
    HDC mem = CreateCompatibleDC(nullptr);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
    // The default bitmap is 1 x 1.
    RECT box;
    EXPECT_EQ(GetClipBox(mem, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 1);
    EXPECT_EQ(box.bottom, 1);
    EXPECT_TRUE(FillRect(mem, &kEverything, Brush(RGB(5, 6, 7))));
    win32::DeviceContext* d = win32::DCOf(mem);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->Target(), nullptr);
    // The pixel is read from the DC's own target, as the fixture's surface is not involved.
    EXPECT_EQ(d->Target()->Row(0)[0], win32::PixelOf(RGB(5, 6, 7)));
    // A DC compatible with another DC; not with something that is no DC.
    HDC mem2 = CreateCompatibleDC(mem);
    EXPECT_NE(mem2, nullptr);
    HRGN notDC = Rgn(0, 0, 1, 1);
    // The handle is valid but names a region, so the kind of object has to be checked, not just
    // its existence.
    EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(notDC)), nullptr);
    EXPECT_FALSE(DeleteObject(mem)); // DCs go with DeleteDC
    EXPECT_TRUE(DeleteDC(mem2));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_FALSE(DeleteDC(mem));
    EXPECT_EQ(GetObjectType(mem), 0u);
}

TEST_F(DcApi, WindowDCsBelongToTheWindowSystem)
{
    // Made without the fixture's helper, because the test destroys the DC itself and TearDown
    // would do it again.
    HDC dc = win32::CreateSurfaceDC(&m_surface, POINT{0, 0}, raster::Region(raster::Rect(0, 0, 5, 5)));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    win32::DestroySurfaceDC(dc);
    EXPECT_EQ(GetObjectType(dc), 0u);
    // Calls on a destroyed DC fail with the failure value of their own kind: 0, ERROR or FALSE.
    EXPECT_EQ(SaveDC(dc), 0);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), ERROR);
    EXPECT_FALSE(FillRect(dc, &kEverything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
}

TEST_F(DcApi, ExtremeOriginsAndRectanglesDrawSafely)
{
    HDC dc = WindowDC(POINT{0, 0}, raster::Region(raster::Rect(0, 0, 20, 20)));
    // This rectangle is 2^32 - 1 wide, more than a 32-bit width can hold.
    const RECT all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    const COLORREF c = RGB(1, 2, 3);
    EXPECT_TRUE(FillRect(dc, &all, Brush(c)));
    ExpectPixels(c, [](int, int) { return true; });
    Reset();
    // Together the two origins shift x by INT32_MAX - INT32_MIN = 2^32 - 1, so the sum must be
    // formed in more than 32 bits or be limited.
    SetViewportOrgEx(dc, INT32_MAX, INT32_MIN, nullptr);
    SetWindowOrgEx(dc, INT32_MIN, INT32_MAX, nullptr);
    EXPECT_TRUE(FillRect(dc, &all, Brush(c)));
    EXPECT_TRUE(FillRgn(dc, Rgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), Brush(c)));
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    EXPECT_EQ(IntersectClipRect(dc, INT32_MIN, 0, INT32_MAX, 5), SIMPLEREGION);
    // Any right edge above zero passes INT32_MAX when moved by that much, so the call is refused
    // instead of wrapping round.
    EXPECT_EQ(OffsetClipRgn(dc, INT32_MAX, 0), ERROR); // would leave the coordinate space
    ExcludeClipRect(dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_FALSE(PtVisible(dc, INT32_MAX, INT32_MIN));
    RECT box;
    // Whatever the exclusion leaves, an empty region included, has to be reported as a region kind
    // and not as an error.
    EXPECT_NE(GetClipBox(dc, &box), ERROR);
}
