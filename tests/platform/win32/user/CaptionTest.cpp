// The caption of the default frame: its text and button glyphs in the active and inactive
// colours, and caption buttons that act only when released on themselves.
#include "WindowTestSupport.h"

#include <algorithm>
#include <cstdlib>

using namespace wndtest;

namespace
{

class Caption : public WindowFixture
{
  protected:
    // The caption band and its buttons in window coordinates.
    RECT Band(DWORD style = WS_OVERLAPPEDWINDOW) const
    {
        const int f =
            (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
        return RECT{f, f, kWidth - f, f + GetSystemMetrics(SM_CYCAPTION)};
    }
    RECT CloseButton() const
    {
        const RECT b = Band();
        const int size = (b.bottom - b.top) - 4;
        return RECT{b.right - 2 - size, b.top + 2, b.right - 2, b.top + 2 + size};
    }
    static constexpr int kWidth = 300;
};

uint32_t Sys(int index)
{
    return win32::PixelOf(GetSysColor(index)) & 0xFFFFFFu;
}

int CountIn(const raster::Surface& s, const RECT& r, uint32_t colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += PixelAt(s, x, y) == colour;
    return n;
}

} // namespace

TEST_F(Caption, TheTextShowsInTheCaptionColoursOfTheActivation)
{
    HWND h = Make(20, 20, kWidth, 120, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    const RECT band = Band();
    // Between the icon and the buttons; empty before the text is set.
    const RECT textArea{band.left + 22, band.top, band.left + 150, band.bottom - 1};
    SetWindowTextA(h, "");
    SendMessageA(h, WM_NCACTIVATE, TRUE, 0);
    raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
    EXPECT_EQ(CountIn(pixels, textArea, Sys(COLOR_CAPTIONTEXT)), 0);

    SetWindowTextA(h, "Holiday photos");
    pixels = win32::ReadWindowPixels(h);
    const int lit = CountIn(pixels, textArea, Sys(COLOR_CAPTIONTEXT));
    EXPECT_GT(lit, 40); // the letters, not a stray pixel
    if (const char* dir = std::getenv("CAPTION_SHOTS"))
        win32::SaveWindowPng(h, std::string(dir) + "/caption-active.png");

    SendMessageA(h, WM_NCACTIVATE, FALSE, 0);
    pixels = win32::ReadWindowPixels(h);
    EXPECT_EQ(CountIn(pixels, textArea, Sys(COLOR_CAPTIONTEXT)), 0);
    EXPECT_GT(CountIn(pixels, textArea, Sys(COLOR_INACTIVECAPTIONTEXT)), 40);
    // The band starts in the inactive caption colour and runs towards its gradient colour.
    EXPECT_EQ(PixelAt(pixels, band.left, band.top + 1), Sys(COLOR_INACTIVECAPTION));
    EXPECT_EQ(PixelAt(pixels, band.right - 1, band.top + 1), Sys(COLOR_GRADIENTINACTIVECAPTION));
    if (const char* dir = std::getenv("CAPTION_SHOTS"))
        win32::SaveWindowPng(h, std::string(dir) + "/caption-inactive.png");
}

TEST_F(Caption, TheButtonsCarryTheirGlyphs)
{
    const uint32_t ink = Sys(COLOR_BTNTEXT), grey = Sys(COLOR_GRAYTEXT);
    struct Case
    {
        const char* name;
        DWORD style;
        DWORD exStyle;
        int fromRight;  // the button's place, 0 for the close button
        uint32_t glyph; // the glyph's colour
        int minInk;     // at least this many glyph pixels
    } cases[] = {
        {"close", WS_OVERLAPPEDWINDOW, 0, 0, ink, 10},
        {"maximise", WS_OVERLAPPEDWINDOW, 0, 1, ink, 20},
        {"minimise", WS_OVERLAPPEDWINDOW, 0, 2, ink, 8},
        {"maximise disabled", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, 1,
         grey, 20},
        {"help", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_CONTEXTHELP, 1, ink, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND h = Make(20, 20, kWidth, 120, c.style | WS_VISIBLE, nullptr, kRecordClass, c.exStyle);
        Pump();
        const RECT close = CloseButton();
        const int size = close.right - close.left;
        RECT button = close;
        if (c.fromRight > 0)
        {
            button.right = close.left - 2 - (c.fromRight - 1) * size;
            button.left = button.right - size;
        }
        const RECT inside{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2};
        raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
        EXPECT_GE(CountIn(pixels, inside, c.glyph), c.minInk);
        // The rest of the inside is the face.
        EXPECT_GT(CountIn(pixels, inside, Sys(COLOR_3DFACE)), (inside.right - inside.left) * 2);
        EXPECT_EQ(PixelAt(pixels, button.left, button.top), Sys(COLOR_3DLIGHT));
        DestroyWindow(h);
    }
    // Without a system menu there are no buttons: the band goes on under their place.
    HWND bare = Make(20, 20, kWidth, 120, WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE);
    Pump();
    const RECT close = CloseButton();
    raster::OwnedSurface pixels = win32::ReadWindowPixels(bare);
    EXPECT_EQ(CountIn(pixels, close, Sys(COLOR_3DFACE)), 0);
}

TEST_F(Caption, AButtonActsOnlyWhenReleasedOnItself)
{
    struct Case
    {
        const char* name;
        int releaseDx; // from the button's centre
        bool closes;
    } cases[] = {
        {"released inside", 0, true},
        {"released outside", -40, false},
        {"moved out and back in", 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND h = Make(20, 20, kWidth, 120, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        Pump();
        const RECT b = CloseButton();
        const POINT centre{20 + (b.left + b.right) / 2, 20 + (b.top + b.bottom) / 2};
        ClearRecords();
        m_display->InjectButton(centre.x, centre.y, 1, true);
        if (std::string(c.name) == "moved out and back in")
            m_display->InjectMouseMove(centre.x - 40, centre.y);
        m_display->InjectMouseMove(centre.x + c.releaseDx, centre.y);
        m_display->InjectButton(centre.x + c.releaseDx, centre.y, 1, false);
        Pump();
        EXPECT_EQ(IsWindow(h) == FALSE, c.closes);
        bool closeCommand = false;
        for (const Record& r : Of(h, {WM_SYSCOMMAND}))
            closeCommand |= (r.wParam & 0xFFF0) == SC_CLOSE;
        EXPECT_EQ(closeCommand, c.closes);
        if (IsWindow(h))
        {
            // Released: the button looks raised again, and the window took no command at all.
            EXPECT_TRUE(Of(h, {WM_SYSCOMMAND}).empty());
            raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
            EXPECT_EQ(PixelAt(pixels, b.left, b.top), Sys(COLOR_3DLIGHT));
            DestroyWindow(h);
        }
    }
}

namespace
{
// The steps of the pressed-look test, run from a timer inside the button's own loop.
struct PressSteps
{
    display::Headless* display = nullptr;
    RECT button{};
    POINT inside{}, outside{};
    std::vector<uint32_t> corners; // the button's top-left pixel at each step
};
PressSteps g_steps;

void CALLBACK PressStep(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    raster::OwnedSurface pixels = win32::ReadWindowPixels(hwnd);
    g_steps.corners.push_back(PixelAt(pixels, g_steps.button.left, g_steps.button.top));
    switch (g_steps.corners.size())
    {
    case 1:
        g_steps.display->InjectMouseMove(g_steps.outside.x, g_steps.outside.y);
        break;
    case 2:
        g_steps.display->InjectMouseMove(g_steps.inside.x, g_steps.inside.y);
        break;
    default:
        KillTimer(hwnd, id);
        g_steps.display->InjectButton(g_steps.outside.x, g_steps.outside.y, 1, false);
        break;
    }
}
} // namespace

TEST_F(Caption, APressedButtonLooksPressedOnlyWhileThePointerIsOnIt)
{
    HWND h = Make(20, 20, kWidth, 120, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    const RECT b = CloseButton();
    g_steps = PressSteps{};
    g_steps.display = m_display;
    g_steps.button = b;
    g_steps.inside = POINT{20 + (b.left + b.right) / 2, 20 + (b.top + b.bottom) / 2};
    g_steps.outside = POINT{g_steps.inside.x - 50, g_steps.inside.y};
    m_display->InjectButton(g_steps.inside.x, g_steps.inside.y, 1, true);
    SetTimer(h, 7, 1, PressStep);
    Pump();
    // Pressed on it, raised off it, pressed again back on it; let go outside: nothing happened.
    ASSERT_EQ(g_steps.corners.size(), 3u);
    EXPECT_EQ(g_steps.corners[0], Sys(COLOR_3DSHADOW));
    EXPECT_EQ(g_steps.corners[1], Sys(COLOR_3DLIGHT));
    EXPECT_EQ(g_steps.corners[2], Sys(COLOR_3DSHADOW));
    EXPECT_TRUE(IsWindow(h));
    raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
    EXPECT_EQ(PixelAt(pixels, b.left, b.top), Sys(COLOR_3DLIGHT));
}

TEST_F(Caption, AButtonAWindowDrawsItselfActsOnReleaseByItsHitTest)
{
    // A window without a caption that names its own close button in its top 20 pixels.
    for (const bool releaseInside : {true, false})
    {
        SCOPED_TRACE(releaseInside ? "released inside" : "released outside");
        HWND h = Make(20, 20, kWidth, 120, WS_POPUP | WS_VISIBLE);
        SetHandler(h,
                   [](HWND hwnd, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
                   {
                       if (m != WM_NCHITTEST)
                           return std::nullopt;
                       RECT r;
                       GetWindowRect(hwnd, &r);
                       return static_cast<SHORT>(HIWORD(l)) < r.top + 20 ? HTCLOSE : HTCLIENT;
                   });
        Pump();
        m_display->InjectButton(100, 30, 1, true);
        m_display->InjectMouseMove(100, releaseInside ? 32 : 80);
        m_display->InjectButton(100, releaseInside ? 32 : 80, 1, false);
        Pump();
        EXPECT_EQ(IsWindow(h) == FALSE, releaseInside);
        if (IsWindow(h))
            DestroyWindow(h);
    }
}

TEST_F(Caption, TheMaximiseButtonTurnsIntoRestoreWhileMaximised)
{
    HWND h = Make(20, 20, kWidth, 120, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    // The maximise button's pixels, found from the right edge of the window's caption.
    auto glyph = [&]
    {
        RECT wr;
        GetWindowRect(h, &wr);
        const RECT band = Band();
        const int size = (band.bottom - band.top) - 4;
        const int right = (wr.right - wr.left) - band.left - 2 - size - 2;
        raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
        std::vector<uint32_t> out;
        for (int y = band.top + 2; y < band.top + 2 + size; ++y)
            for (int x = right - size; x < right; ++x)
                out.push_back(PixelAt(pixels, x, y));
        return out;
    };
    const std::vector<uint32_t> normal = glyph();
    ShowWindow(h, SW_MAXIMIZE);
    Pump();
    const std::vector<uint32_t> maximised = glyph();
    EXPECT_NE(maximised, normal);
    const uint32_t ink = Sys(COLOR_BTNTEXT);
    EXPECT_GE(std::count(maximised.begin(), maximised.end(), ink), 20);
    if (const char* dir = std::getenv("CAPTION_SHOTS"))
        win32::SaveWindowPng(h, std::string(dir) + "/maximised.png");
    ShowWindow(h, SW_RESTORE);
    Pump();
    EXPECT_EQ(glyph(), normal);
}
