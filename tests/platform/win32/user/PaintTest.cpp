// Painting: update regions and WM_PAINT, erasing, the sharing of invalidation with child
// windows, the composition of child windows into the top-level surface (read back and as the
// display got it), window regions clipping painting, and scrolling.
#include "WindowTestSupport.h"

#include "Png.h"
#include "TestEnv.h"

using namespace wndtest;

namespace
{

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

const char* ColourClass(COLORREF colour, const char* name)
{
    WNDCLASSA wc{};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), name, &wc))
    {
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = CreateSolidBrush(colour);
        wc.lpszClassName = name;
        EXPECT_NE(RegisterClassA(&wc), 0);
    }
    return name;
}

class Paint : public WindowFixture
{
  protected:
    // Records, for each WM_PAINT of the window, the update region (before BeginPaint) and the
    // PAINTSTRUCT, then paints through the default handling's BeginPaint / EndPaint.
    void Watch(HWND h)
    {
        SetHandler(h,
                   [this](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
                   {
                       if (m != WM_PAINT)
                           return std::nullopt;
                       HRGN rgn = CreateRectRgn(0, 0, 0, 0);
                       GetUpdateRgn(hwnd, rgn, FALSE);
                       m_updates.push_back(*win32::RegionOf(rgn));
                       DeleteObject(rgn);
                       PAINTSTRUCT ps;
                       BeginPaint(hwnd, &ps);
                       m_paints.push_back(ps);
                       EndPaint(hwnd, &ps);
                       return 0;
                   });
    }
    std::vector<raster::Region> m_updates;
    std::vector<PAINTSTRUCT> m_paints;
};

RECT Rect(HWND h)
{
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

} // namespace

TEST_F(Paint, WmPaintCarriesTheUnionOfTheInvalidatedParts)
{
    HWND h = Make(0, 0, 200, 100, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    Pump();
    Watch(h);
    ClearRecords();
    RECT a{10, 10, 30, 30}, b{50, 20, 70, 40};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, TRUE);
    RECT bounds;
    EXPECT_TRUE(GetUpdateRect(h, &bounds, FALSE));
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.bottom, 40);
    Pump();
    ASSERT_EQ(m_paints.size(), 1u); // one WM_PAINT for both
    const raster::Region want =
        raster::Region(raster::Rect(10, 10, 30, 30)).Union(raster::Region(raster::Rect(50, 20, 70, 40)));
    EXPECT_TRUE(m_updates[0] == want);
    EXPECT_EQ(m_paints[0].rcPaint.left, 10);
    EXPECT_EQ(m_paints[0].rcPaint.top, 10);
    EXPECT_EQ(m_paints[0].rcPaint.right, 70);
    EXPECT_EQ(m_paints[0].rcPaint.bottom, 40);
    // One invalidation asked for erasing: the class brush erased, so nothing is left to erase.
    EXPECT_EQ(Numbers(h, {WM_ERASEBKGND}).size(), 1u);
    EXPECT_FALSE(m_paints[0].fErase);
    // Painting validated everything: no further WM_PAINT.
    EXPECT_FALSE(GetUpdateRect(h, &bounds, FALSE));
    Pump();
    EXPECT_EQ(m_paints.size(), 1u);

    // Validation takes parts away; nothing at all is painted once all is valid.
    InvalidateRect(h, nullptr, FALSE);
    RECT left{0, 0, 100, 100};
    ValidateRect(h, &left);
    ASSERT_TRUE(GetUpdateRect(h, &bounds, FALSE));
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.right, 200);
    ValidateRect(h, nullptr);
    Pump();
    EXPECT_EQ(m_paints.size(), 1u);
    // Without an erase request, WM_PAINT comes without WM_ERASEBKGND.
    ClearRecords();
    InvalidateRect(h, &a, FALSE);
    Pump();
    EXPECT_TRUE(Numbers(h, {WM_ERASEBKGND}).empty());
    EXPECT_EQ(m_paints.size(), 2u);
}

TEST_F(Paint, NothingIsPaintedForAHiddenWindow)
{
    HWND h = Make(0, 0, 50, 50, WS_POPUP, nullptr, kWhiteClass);
    InvalidateRect(h, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(Numbers(h, {WM_PAINT}).empty());
    ShowWindow(h, SW_SHOWNA);
    Pump();
    EXPECT_EQ(Numbers(h, {WM_PAINT}).size(), 1u);
}

TEST_F(Paint, ChildrenShareTheParentsInvalidationUnlessItClipsChildren)
{
    for (DWORD clip : {DWORD(0), DWORD(WS_CLIPCHILDREN)})
    {
        SCOPED_TRACE(clip ? "WS_CLIPCHILDREN" : "no clipping");
        HWND parent = Make(0, 0, 200, 200, WS_POPUP | WS_VISIBLE | clip, nullptr, kWhiteClass);
        HWND child = Make(50, 50, 40, 40, WS_CHILD | WS_VISIBLE, parent, kWhiteClass);
        Pump();
        Watch(child);
        ClearRecords();
        RECT r{60, 60, 200, 200};
        InvalidateRect(parent, &r, TRUE);
        Pump();
        EXPECT_EQ(Numbers(parent, {WM_PAINT}).size(), 1u);
        if (clip)
            EXPECT_TRUE(m_updates.empty());
        else
        {
            ASSERT_EQ(m_updates.size(), 1u);
            // The part of the child under the invalidated rectangle, in the child's coordinates.
            EXPECT_TRUE(m_updates[0] == raster::Region(raster::Rect(10, 10, 40, 40)));
        }
        m_updates.clear();
        m_paints.clear();
        DestroyWindow(parent);
    }
}

TEST_F(Paint, RedrawWindowPaintsAtOnceWithUpdateNowAndFrameFirst)
{
    HWND h = Make(0, 0, 100, 100, WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, kWhiteClass);
    Pump();
    ClearRecords();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    // Done before RedrawWindow returned: frame, background, then the client.
    EXPECT_EQ(Numbers(h, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}));
    ClearRecords();
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(Numbers(h, {WM_PAINT}).size(), 1u);
    UpdateWindow(h); // nothing left
    EXPECT_EQ(Numbers(h, {WM_PAINT}).size(), 1u);
}

TEST_F(Paint, ChildWindowsAreComposedIntoTheTopLevelSurface)
{
    HWND top = Make(100, 100, 120, 80, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    HWND child = Make(10, 10, 40, 30, WS_CHILD | WS_VISIBLE, top, ColourClass(RGB(255, 0, 0), "WndTestRed"));
    Pump();
    raster::OwnedSurface pixels = win32::ReadWindowPixels(top);
    ASSERT_EQ(pixels.width, 120);
    ASSERT_EQ(pixels.height, 80);
    EXPECT_EQ(PixelAt(pixels, 5, 5), kWhite);
    EXPECT_EQ(PixelAt(pixels, 10, 10), kRed);
    EXPECT_EQ(PixelAt(pixels, 49, 39), kRed);
    EXPECT_EQ(PixelAt(pixels, 50, 40), kWhite);
    // The display got the same pixels.
    raster::OwnedSurface shown;
    ASSERT_TRUE(m_display->CopyPresentedPixels(win32::NativeIdOfWindow(top), shown));
    EXPECT_EQ(PixelAt(shown, 5, 5), kWhite);
    EXPECT_EQ(PixelAt(shown, 20, 20), kRed);
    // The child's own pixels.
    raster::OwnedSurface part = win32::ReadWindowPixels(child);
    ASSERT_EQ(part.width, 40);
    EXPECT_EQ(PixelAt(part, 0, 0), kRed);

    // A round region cuts the child's corners: the parent shows there.
    SetWindowRgn(child, CreateEllipticRgn(0, 0, 40, 30), TRUE);
    Pump();
    pixels = win32::ReadWindowPixels(top);
    EXPECT_EQ(PixelAt(pixels, 10, 10), kWhite);
    EXPECT_EQ(PixelAt(pixels, 30, 25), kRed);
    // Hidden, the child leaves the parent to paint its place.
    ShowWindow(child, SW_HIDE);
    Pump();
    pixels = win32::ReadWindowPixels(top);
    EXPECT_EQ(PixelAt(pixels, 30, 25), kWhite);
    // Moved, it paints at its new place and gives the old one back.
    ShowWindow(child, SW_SHOWNA);
    SetWindowRgn(child, nullptr, TRUE);
    SetWindowPos(child, nullptr, 70, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    pixels = win32::ReadWindowPixels(top);
    EXPECT_EQ(PixelAt(pixels, 20, 20), kWhite);
    EXPECT_EQ(PixelAt(pixels, 75, 45), kRed);
    ASSERT_TRUE(m_display->CopyPresentedPixels(win32::NativeIdOfWindow(top), shown));
    EXPECT_EQ(PixelAt(shown, 20, 20), kWhite);
    EXPECT_EQ(PixelAt(shown, 75, 45), kRed);
}

TEST_F(Paint, OverlappingSiblingsClipEachOtherWithClipSiblings)
{
    HWND top = Make(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, kWhiteClass);
    HWND below = Make(10, 10, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top,
                      ColourClass(RGB(0, 0, 255), "WndTestBlue"));
    HWND above = Make(30, 30, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top,
                      ColourClass(RGB(255, 0, 0), "WndTestRed"));
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    // Paint the lower one again: it must not draw over the one above it.
    RedrawWindow(below, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    raster::OwnedSurface pixels = win32::ReadWindowPixels(top);
    EXPECT_EQ(PixelAt(pixels, 15, 15), kBlue);
    EXPECT_EQ(PixelAt(pixels, 40, 40), kRed); // in both; the upper one shows
    EXPECT_EQ(PixelAt(pixels, 75, 75), kRed);
    EXPECT_EQ(PixelAt(pixels, 5, 5), kWhite);
    (void)below;
}

// A child larger than its parent's client area shows only inside it: the parent's scroll bars, which
// lie beside the client area under the child's rectangle, are drawn whole when the parent clips its
// children.
TEST_F(Paint, AChildReachingUnderTheScrollBarsLeavesThemToTheParent)
{
    HWND top = Make(0, 0, 120, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, kWhiteClass);
    Make(0, 0, 300, 300, WS_CHILD | WS_VISIBLE, top, ColourClass(RGB(255, 0, 0), "WndTestRed"));
    Pump();
    // The bars come when the contents are found larger than the window.
    ShowScrollBar(top, SB_BOTH, TRUE);
    Pump();
    const raster::OwnedSurface pixels = win32::ReadWindowPixels(top);
    RECT client{};
    GetClientRect(top, &client);
    ASSERT_LT(client.right, 120);
    ASSERT_LT(client.bottom, 100);
    EXPECT_EQ(PixelAt(pixels, 5, 5), kRed);
    // The middle of each bar's track, beside and below the client area: the bar's own pixels.
    for (POINT p : {POINT{client.right + 3, client.bottom / 2}, POINT{client.right / 2, client.bottom + 3}})
    {
        const uint32_t px = PixelAt(pixels, p.x, p.y);
        EXPECT_NE(px, kRed) << p.x << ", " << p.y;
        EXPECT_NE(px, 0u) << p.x << ", " << p.y;
    }
}

TEST_F(Paint, GetDcDrawsIntoTheWindowAndReachesTheDisplay)
{
    HWND top = Make(0, 0, 60, 60, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    HWND child = Make(20, 20, 20, 20, WS_CHILD | WS_VISIBLE, top, kWhiteClass);
    Pump();
    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), child);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{-100, -100, 100, 100}; // clipped to the child
    FillRect(dc, &all, red);
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    DeleteObject(red);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // the loop presents when idle
    raster::OwnedSurface shown;
    ASSERT_TRUE(m_display->CopyPresentedPixels(win32::NativeIdOfWindow(top), shown));
    EXPECT_EQ(PixelAt(shown, 25, 25), kRed);
    EXPECT_EQ(PixelAt(shown, 19, 19), kWhite);
    EXPECT_EQ(PixelAt(shown, 40, 40), kWhite);
    // A window DC reaches the frame too; the client DC starts inside it.
    HWND framed = Make(100, 0, 50, 50, WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, kWhiteClass);
    Pump();
    dc = GetWindowDC(framed);
    RECT pixel{0, 0, 1, 1};
    FillRect(dc, &pixel, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
    ReleaseDC(framed, dc);
    raster::OwnedSurface framedPixels = win32::ReadWindowPixels(framed);
    EXPECT_EQ(PixelAt(framedPixels, 0, 0), win32::PixelOf(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFFu);
    EXPECT_EQ(PixelAt(framedPixels, 1, 1), kWhite);
}

TEST_F(Paint, ScrollWindowMovesChildWindowsAndScrollWindowExOnlyWhenAsked)
{
    HWND parent = Make(0, 0, 200, 200, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    HWND child = Make(20, 20, 30, 30, WS_CHILD | WS_VISIBLE, parent, kWhiteClass);
    Pump();
    ASSERT_TRUE(ScrollWindow(parent, 0, 10, nullptr, nullptr));
    RECT r = Rect(child);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.left, 20);
    Pump();
    RECT uncovered{};
    EXPECT_EQ(ScrollWindowEx(parent, 5, 0, nullptr, nullptr, nullptr, &uncovered, SW_INVALIDATE),
              SIMPLEREGION);
    r = Rect(child);
    EXPECT_EQ(r.left, 20); // not moved
    EXPECT_EQ(uncovered.left, 0);
    EXPECT_EQ(uncovered.right, 5);
    EXPECT_EQ(uncovered.bottom, 200);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(parent, &update, FALSE));
    EXPECT_EQ(update.right, 5);
    Pump();
    ScrollWindowEx(parent, 5, 0, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
    EXPECT_EQ(Rect(child).left, 25);
    // Without SW_INVALIDATE nothing is invalidated.
    EXPECT_FALSE(GetUpdateRect(parent, &update, FALSE));
}

TEST_F(Paint, ScrollingMovesThePixelsAndThePendingUpdate)
{
    HWND h = Make(0, 0, 100, 100, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    Pump();
    HDC dc = GetDC(h);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT line{0, 50, 100, 51};
    FillRect(dc, &line, red);
    ReleaseDC(h, dc);
    DeleteObject(red);
    RECT pending{0, 80, 10, 85};
    InvalidateRect(h, &pending, FALSE);
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(ScrollWindowEx(h, 0, 10, nullptr, nullptr, uncovered, nullptr, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_TRUE(*win32::RegionOf(uncovered) == raster::Region(raster::Rect(0, 0, 100, 10)));
    DeleteObject(uncovered);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(h, update, FALSE);
    // The strip that came into view, and the pending part moved along with the content.
    const raster::Region want =
        raster::Region(raster::Rect(0, 0, 100, 10)).Union(raster::Region(raster::Rect(0, 90, 10, 95)));
    EXPECT_TRUE(*win32::RegionOf(update) == want);
    DeleteObject(update);
    raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
    EXPECT_EQ(PixelAt(pixels, 50, 60), kRed);
    EXPECT_EQ(PixelAt(pixels, 50, 50), kWhite);
    // A scroll rectangle limits what moves.
    RECT part{50, 0, 100, 100};
    ScrollWindow(h, 0, 5, &part, &part);
    pixels = win32::ReadWindowPixels(h);
    EXPECT_EQ(PixelAt(pixels, 75, 65), kRed);
    EXPECT_EQ(PixelAt(pixels, 25, 60), kRed);
    EXPECT_EQ(PixelAt(pixels, 25, 65), kWhite);
}

TEST_F(Paint, TheDefaultFrameShowsTheActivation)
{
    HWND h = Make(10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, kWhiteClass);
    Pump();
    const int y = GetSystemMetrics(SM_CXFRAME) + 5;
    raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
    const uint32_t active = win32::PixelOf(GetSysColor(COLOR_ACTIVECAPTION)) & 0xFFFFFFu;
    const uint32_t inactive = win32::PixelOf(GetSysColor(COLOR_INACTIVECAPTION)) & 0xFFFFFFu;
    // The caption runs from its colour at the left edge towards its gradient colour.
    const int x = GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(PixelAt(pixels, x, y), active);
    SendMessageA(h, WM_NCACTIVATE, FALSE, 0);
    pixels = win32::ReadWindowPixels(h);
    EXPECT_EQ(PixelAt(pixels, x, y), inactive);
    // The client area starts below the caption and inside the frame.
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x, 10 + GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(origin.y, 10 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(PixelAt(pixels, origin.x - 10 + 5, origin.y - 10 + 5), kWhite);
}

TEST_F(Paint, WindowPixelsCanBeWrittenAndSavedAsPng)
{
    HWND h = Make(0, 0, 30, 20, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
    Pump();
    raster::OwnedSurface blue(10, 10, 0x000000FFu);
    ASSERT_TRUE(win32::WriteWindowPixels(h, blue));
    raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
    EXPECT_EQ(PixelAt(pixels, 5, 5), kBlue);
    EXPECT_EQ(PixelAt(pixels, 15, 15), kWhite);
    const std::string path = testenv::MakeScratchDir("png") + "window.png";
    ASSERT_TRUE(win32::SaveWindowPng(h, path));
    raster::OwnedSurface loaded;
    ASSERT_TRUE(display::LoadPng(path, loaded));
    EXPECT_EQ(loaded.width, 30);
    EXPECT_EQ(PixelAt(loaded, 5, 5), kBlue);
    EXPECT_FALSE(win32::SaveWindowPng(reinterpret_cast<HWND>(0x7654321), path));
}

TEST_F(Paint, AWindowMadeAfterAnotherWentShowsNoneOfItsPixels)
{
    // Window memory is reused from windows that went: the newcomer starts opaque black, not with
    // what the last one drew.
    for (int round = 0; round < 3; ++round)
    {
        HWND red =
            Make(10, 10, 120, 80, WS_POPUP | WS_VISIBLE, nullptr, ColourClass(RGB(255, 0, 0), "SurfRed"));
        UpdateWindow(red);
        ASSERT_EQ(PixelAt(win32::ReadWindowPixels(red), 60, 40), kRed);
        DestroyWindow(red);
        Pump();
    }
    HWND next = Make(10, 10, 118, 80, WS_POPUP, nullptr, ColourClass(RGB(0, 0, 255), "SurfBlue"));
    const raster::OwnedSurface before = win32::ReadWindowPixels(next);
    ASSERT_EQ(before.width, 118);
    for (int y = 0; y < before.height; y += 7)
        for (int x = 0; x < before.width; x += 7)
            ASSERT_EQ(PixelAt(before, x, y), 0u) << x << "," << y;
    ShowWindow(next, SW_SHOW);
    UpdateWindow(next);
    EXPECT_EQ(PixelAt(win32::ReadWindowPixels(next), 60, 40), kBlue);
}
