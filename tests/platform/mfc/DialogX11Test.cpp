// The dialog of every control, shown by our X11 driver on the test program's private Xvfb: what
// the server shows is what the controls drew; the picture goes to the folder BROVISTA_SHOTS names.
#include "ControlsTemplate.h"
#include "OracleTools.h"
#include "Png.h"
#include "XvfbDriverSupport.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// Runs the control dialog on a private X server and compares, pixel by pixel, what the library
// drew with what the server shows. The work happens in the script that DoModal calls: it settles
// the painting, fetches both pictures, counts the differences and posts Enter to end the dialog.
// Without the Xvfb tool or a running server there is nothing to compare.
TEST(DialogX11, TheServerShowsTheDialogsControlsAndScriptedEnterEndsIt)
{
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    mfctest::DialogTemplateBuilder t = mfctest::MakeTemplate();
    mfctest::CControlsDlg dlg(t.Get());
    // Starting at -1 makes the final check fail if the script does not run or gets no image.
    int differ = -1;
    win32::SetScriptedAnswers(
        [&](HWND h, win32::ModalKind) -> std::optional<INT_PTR>
        {
            xvfbtest::Pump();
            ::UpdateWindow(h);
            // Waiting messages and painting come first; then the driver is brought level with the
            // server, so that XGetImage does not catch an older picture.
            xvfb.Driver()->Sync();
            raster::OwnedSurface drawn = win32::ReadWindowPixels(h);
            EXPECT_FALSE(drawn.IsEmpty());
            XImage* image = XGetImage(x, win32::NativeIdOfWindow(h), 0, 0, static_cast<unsigned>(drawn.width),
                                      static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
            EXPECT_NE(image, nullptr);
            // The lambda returns a value, so a gtest ASSERT cannot be used in it. The abort answer
            // ends DoModal instead.
            if (!image)
                return IDABORT;
            raster::OwnedSurface shown(drawn.width, drawn.height);
            differ = 0;
            for (int y = 0; y < drawn.height; ++y)
                for (int x0 = 0; x0 < drawn.width; ++x0)
                {
                    // The top byte is masked off on both sides, leaving the 24 colour bits to
                    // compare.
                    const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
                    shown.Row(y)[x0] = 0xFF000000u | p;
                    differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
                }
            XDestroyImage(image);
            if (const char* dir = std::getenv("BROVISTA_SHOTS"))
                EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/mfc-controls-dialog-x11.png"));
            HWND focus = ::GetFocus();
            ::PostMessageA(focus ? focus : h, WM_KEYDOWN, VK_RETURN, 1);
            return std::nullopt;
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The script holds references to this test's locals, so it is removed before they go.
    win32::SetScriptedAnswers({});
    EXPECT_EQ(differ, 0);
    EXPECT_STREQ(dlg.m_text, "Grüße");
}
