// The classic look of a few standard controls, pixel for pixel against pictures checked by eye
// (BROVISTA_WRITE_REFERENCE=1 writes them anew).
#include "Png.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace wndtest;

namespace
{

class ControlLook : public WindowFixture
{
  protected:
    // Makes the control on a face-coloured parent, lets `prepare` set it up, and compares its
    // pixels with the reference of that name.
    void Check(const std::string& name, const char* cls, const char* text, DWORD style, int w, int h,
               const std::function<void(HWND)>& prepare)
    {
        HWND parent = Make(0, 0, w + 20, h + 20, WS_POPUP | WS_VISIBLE);
        HWND control = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                                       nullptr, nullptr, nullptr);
        ASSERT_NE(control, nullptr);
        prepare(control);
        Pump();
        const raster::OwnedSurface pixels = win32::ReadWindowPixels(control);
        ASSERT_EQ(pixels.width, w);
        const std::string reference = BROVISTA_TEST_DATA "/platform/controls/" + name + ".png";
        const char* write = std::getenv("BROVISTA_WRITE_REFERENCE");
        if (write && std::string(write) == "1")
        {
            ASSERT_TRUE(display::SavePng(pixels, reference, display::PngAlpha::Opaque));
            GTEST_SKIP() << "wrote " << reference;
        }
        raster::OwnedSurface expected;
        ASSERT_TRUE(display::LoadPng(reference, expected)) << reference;
        ASSERT_EQ(expected.width, pixels.width);
        ASSERT_EQ(expected.height, pixels.height);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (PixelAt(pixels, x, y) != PixelAt(expected, x, y) && differing++ == 0)
                    firstX = x, firstY = y;
        if (differing)
            display::SavePng(pixels, testenv::MakeScratchDir("look") + name + ".png",
                             display::PngAlpha::Opaque);
        EXPECT_EQ(differing, 0) << name << ": first at " << firstX << "," << firstY;
    }
};

uint32_t Rgb(COLORREF c)
{
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

} // namespace

TEST_F(ControlLook, ACheckedCheckBox)
{
    Check("checked-check-box", "Button", "Checked", BS_AUTOCHECKBOX, 80, 17,
          [](HWND h) { SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0); });
}

TEST_F(ControlLook, APressedButton)
{
    Check("pressed-button", "Button", "Pressed", BS_PUSHBUTTON, 75, 23,
          [](HWND h) { SendMessageA(h, BM_SETSTATE, TRUE, 0); });
}

TEST_F(ControlLook, ADisabledStatic)
{
    Check("disabled-static", "Static", "Disabled", SS_LEFT, 60, 16, [](HWND h) { EnableWindow(h, FALSE); });
}

TEST_F(ControlLook, DisabledTextIsGreyOverALightShadow)
{
    // Independent of the pictures: the disabled label has grey ink and light ink one pixel
    // down and right of it, and no text-coloured ink at all.
    HWND parent = Make(0, 0, 100, 40, WS_POPUP | WS_VISIBLE);
    HWND s = CreateWindowExA(0, "Static", "Ink", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 60, 20, parent,
                             nullptr, nullptr, nullptr);
    Pump();
    const raster::OwnedSurface px = win32::ReadWindowPixels(s);
    const uint32_t grey = Rgb(GetSysColor(COLOR_GRAYTEXT)), light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)),
                   ink = Rgb(GetSysColor(COLOR_WINDOWTEXT));
    int greys = 0, shadowed = 0, black = 0;
    for (int y = 0; y + 1 < px.height; ++y)
        for (int x = 0; x + 1 < px.width; ++x)
        {
            const uint32_t p = PixelAt(px, x, y);
            greys += p == grey;
            black += p == ink;
            // The bottom-right of a stroke: the shadow shows beside it.
            shadowed += p == grey && PixelAt(px, x + 1, y + 1) == light;
        }
    EXPECT_GT(greys, 10);
    EXPECT_GT(shadowed, 3);
    EXPECT_EQ(black, 0);
}
