// Layered windows on the headless display: the screen mixes them with what lies beneath, they show
// nothing before their layering is set, colour keys make holes, per-pixel alpha from
// UpdateLayeredWindow, and WS_EX_TRANSPARENT lets the mouse through.
#include "InputTestSupport.h"
#include "Png.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace inputtest;

namespace
{

class LayeredWindows : public InputFixture
{
  protected:
    // Paints the whole window in one colour and shows it.
    void Fill(HWND h, COLORREF colour)
    {
        Pump();
        RECT r;
        GetClientRect(h, &r);
        HDC dc = GetDC(h);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(h, dc);
        Pump();
    }
    // The screen pixel at (x, y) as 0xRRGGBB.
    uint32_t Screen(int x, int y) const
    {
        return m_display->ComposeScreen({x, y, x + 1, y + 1}).Row(0)[0] & 0xFFFFFFu;
    }
    bool NativeVisible(HWND h) const
    {
        display::Headless::WindowInfo info;
        return m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info) && info.visible;
    }
};

// A 32-bit top-down DIB section selected into a memory DC; the pixels are 0xAARRGGBB,
// premultiplied.
struct Dib
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int width = 0;

    Dib(int w, int h) : width(w)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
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
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Set(int x, int y, uint32_t argb) { bits[y * width + x] = argb; }
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

} // namespace

TEST_F(LayeredWindows, ConstantAlphaMixesWithTheWindowBeneath)
{
    HWND below = Make(100, 100, 100, 100);
    Fill(below, kRed);
    HWND top = Make(150, 150, 100, 100, kPlainClass, WS_POPUP | WS_VISIBLE, nullptr, WS_EX_LAYERED);
    Fill(top, kBlue);
    // Nothing of it shows before its layering is set, and the mouse does not find it.
    EXPECT_FALSE(NativeVisible(top));
    EXPECT_EQ(Screen(175, 175), 0xFF0000u);
    EXPECT_EQ(Screen(225, 225), 0x000000u);
    EXPECT_EQ(WindowFromPoint(POINT{175, 175}), below);

    struct Case
    {
        BYTE alpha;
        uint32_t overRed, overBlack;
    };
    const Case cases[] = {
        {128, 0x7F0080, 0x000080},
        {0, 0xFF0000, 0x000000},
        {255, 0x0000FF, 0x0000FF},
        {64, 0xBF0040, 0x000040},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, c.alpha, LWA_ALPHA));
        Pump();
        EXPECT_EQ(Screen(175, 175), c.overRed) << int(c.alpha);
        EXPECT_EQ(Screen(225, 225), c.overBlack) << int(c.alpha);
        EXPECT_EQ(Screen(125, 125), 0xFF0000u) << int(c.alpha); // beside it, untouched
    }
    EXPECT_EQ(WindowFromPoint(POINT{175, 175}), top);
    // Without LWA_ALPHA the alpha given is not used.
    ASSERT_TRUE(SetLayeredWindowAttributes(top, RGB(1, 2, 3), 10, LWA_COLORKEY));
    Pump();
    EXPECT_EQ(Screen(175, 175), 0x0000FFu);

    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, 128, LWA_ALPHA));
        Pump();
        EXPECT_TRUE(display::SavePng(m_display->ComposeScreen({80, 80, 270, 270}),
                                     std::string(dir) + "/layered.png", display::PngAlpha::Opaque));
    }
}

TEST_F(LayeredWindows, ColourKeyMakesHolesAlsoWithAlpha)
{
    HWND below = Make(0, 0, 200, 100);
    Fill(below, kRed);
    HWND top = Make(0, 0, 200, 100, kPlainClass, WS_POPUP | WS_VISIBLE, nullptr, WS_EX_LAYERED);
    Fill(top, RGB(0, 255, 0));
    HDC dc = GetDC(top);
    RECT left{0, 0, 100, 100};
    HBRUSH key = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(dc, &left, key);
    DeleteObject(key);
    ReleaseDC(top, dc);

    ASSERT_TRUE(SetLayeredWindowAttributes(top, RGB(10, 20, 30), 0, LWA_COLORKEY));
    Pump();
    EXPECT_EQ(Screen(50, 50), 0xFF0000u);  // the key colour is a hole
    EXPECT_EQ(Screen(150, 50), 0x00FF00u); // the rest opaque: the alpha is not asked for
    ASSERT_TRUE(SetLayeredWindowAttributes(top, RGB(10, 20, 30), 128, LWA_COLORKEY | LWA_ALPHA));
    Pump();
    EXPECT_EQ(Screen(50, 50), 0xFF0000u);
    EXPECT_EQ(Screen(150, 50), 0x7F8000u);
    // A key that matches nothing leaves every pixel.
    ASSERT_TRUE(SetLayeredWindowAttributes(top, RGB(10, 20, 31), 255, LWA_COLORKEY));
    Pump();
    EXPECT_EQ(Screen(50, 50), 0x0A141Eu);
}

TEST_F(LayeredWindows, TheStyleSetLaterHidesTheWindowUntilItsLayeringIsSet)
{
    HWND below = Make(0, 0, 100, 100);
    Fill(below, kRed);
    HWND top = Make(0, 0, 100, 100);
    Fill(top, kBlue);
    EXPECT_EQ(Screen(50, 50), 0x0000FFu);

    SetWindowLongA(top, GWL_EXSTYLE, GetWindowLongA(top, GWL_EXSTYLE) | WS_EX_LAYERED);
    Pump();
    EXPECT_FALSE(NativeVisible(top));
    EXPECT_EQ(Screen(50, 50), 0xFF0000u);
    ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, 128, LWA_ALPHA));
    Pump();
    EXPECT_EQ(Screen(50, 50), 0x7F0080u);

    // Taken away, the window is opaque again; set anew, its old layering is gone.
    SetWindowLongA(top, GWL_EXSTYLE, GetWindowLongA(top, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    Pump();
    EXPECT_TRUE(NativeVisible(top));
    EXPECT_EQ(Screen(50, 50), 0x0000FFu);
    SetWindowLongA(top, GWL_EXSTYLE, GetWindowLongA(top, GWL_EXSTYLE) | WS_EX_LAYERED);
    Pump();
    EXPECT_FALSE(NativeVisible(top));
    EXPECT_FALSE(GetLayeredWindowAttributes(top, nullptr, nullptr, nullptr));
}

TEST_F(LayeredWindows, UpdateLayeredWindowShowsPremultipliedPixelsAtTheirPlace)
{
    HWND below = Make(0, 0, 100, 100);
    Fill(below, kRed);
    HWND top = Make(300, 300, 10, 10, kPlainClass, WS_POPUP | WS_VISIBLE, nullptr, WS_EX_LAYERED);
    EXPECT_FALSE(NativeVisible(top));

    Dib dib(4, 2);
    dib.Set(0, 0, 0xFF00FF00u); // opaque green
    dib.Set(1, 0, 0x80808080u); // half white
    dib.Set(2, 0, 0x00000000u); // nothing
    dib.Set(3, 0, 0x40000040u); // quarter blue
    for (int x = 0; x < 4; ++x)
        dib.Set(x, 1, 0xFF102030u);
    POINT at{20, 30}, from{0, 0};
    SIZE size{4, 2};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(top, nullptr, &at, &size, dib.dc, &from, 0, &blend, ULW_ALPHA));
    Pump();
    EXPECT_TRUE(NativeVisible(top));
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 4);
    EXPECT_EQ(r.bottom - r.top, 2);
    EXPECT_EQ(Screen(20, 30), 0x00FF00u);
    EXPECT_EQ(Screen(21, 30), 0xFF8080u);
    EXPECT_EQ(Screen(22, 30), 0xFF0000u);
    EXPECT_EQ(Screen(23, 30), 0xBF0040u);
    // Painting the window does not replace the pixels handed over.
    InvalidateRect(top, nullptr, TRUE);
    Fill(top, kBlue);
    EXPECT_EQ(Screen(20, 31), 0x102030u);

    // The constant alpha scales the whole picture; no source keeps the pixels.
    blend.SourceConstantAlpha = 128;
    ASSERT_TRUE(UpdateLayeredWindow(top, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    Pump();
    EXPECT_EQ(Screen(20, 30), 0x7F8000u);
    EXPECT_EQ(Screen(21, 30), 0xFF4040u);
    // ULW_OPAQUE ignores the alpha; ULW_COLORKEY with straight pixels makes holes.
    ASSERT_TRUE(
        UpdateLayeredWindow(top, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ULW_OPAQUE));
    Pump();
    EXPECT_EQ(Screen(22, 30), 0x000000u);
    ASSERT_TRUE(UpdateLayeredWindow(top, nullptr, nullptr, nullptr, nullptr, nullptr, RGB(0x10, 0x20, 0x30),
                                    nullptr, ULW_COLORKEY));
    Pump();
    EXPECT_EQ(Screen(20, 31), 0xFF0000u);
    EXPECT_EQ(Screen(20, 30), 0x00FF00u);
    // Only SetLayeredWindowAttributes' values can be read back.
    EXPECT_FALSE(GetLayeredWindowAttributes(top, nullptr, nullptr, nullptr));

    // Wrong arguments change nothing.
    SIZE other{5, 5}, empty{0, 3}, huge{100000, 100000}, large{16384, 16384};
    EXPECT_FALSE(UpdateLayeredWindow(top, nullptr, nullptr, &other, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(top, nullptr, nullptr, &empty, dib.dc, &from, 0, &blend, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(top, nullptr, nullptr, &huge, dib.dc, &from, 0, &blend, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(top, nullptr, nullptr, &large, dib.dc, &from, 0, &blend, ULW_ALPHA));
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, 4);
    EXPECT_EQ(Screen(20, 30), 0x00FF00u);
    EXPECT_FALSE(
        UpdateLayeredWindow(top, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(top, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, 0x10));
    EXPECT_FALSE(UpdateLayeredWindow(below, nullptr, nullptr, &size, dib.dc, &from, 0, &blend, ULW_ALPHA));
    // Once its attributes are set, the window takes no more pixels.
    ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, 255, LWA_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(top, nullptr, nullptr, &size, dib.dc, &from, 0, &blend, ULW_ALPHA));
}

TEST_F(LayeredWindows, TransparentLayeredWindowsLetTheMouseThrough)
{
    HWND below = Make(0, 0, 100, 100);
    HWND top =
        Make(0, 0, 100, 100, kPlainClass, WS_POPUP | WS_VISIBLE, nullptr, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, 128, LWA_ALPHA));
    Pump();
    Take();
    Click(50, 50);
    Pump();
    EXPECT_EQ(Of(below, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(Of(top, WM_LBUTTONDOWN).empty());
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), below);

    // Without WS_EX_TRANSPARENT the layered window takes the click (the click above raised the
    // window beneath).
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowLongA(top, GWL_EXSTYLE, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(top, 0, 128, LWA_ALPHA));
    Pump();
    Take();
    Click(50, 50);
    Pump();
    EXPECT_EQ(Of(top, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(Of(below, WM_LBUTTONDOWN).empty());
    // WS_EX_TRANSPARENT alone, without the layered style, does not let it through.
    SetWindowLongA(top, GWL_EXSTYLE, WS_EX_TRANSPARENT);
    Pump();
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), top);
}
