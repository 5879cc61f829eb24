// The "Save for Internet" wizard with the program's own skins, shown by our X11 driver on a private
// Xvfb: what the server shows is what the wizard drew; the picture goes to the folder
// BROVISTA_SHOTS names.
#include "GImageLoaderJPG.h"
#include "GParamSet.h"
#include "JpegSkinLoader.h"
#include "LoaderSrv.h"
#include "OracleTools.h"
#include "Png.h"
#include "ServiceTestSupport.h"
#include "SkinSrv.h"
#include "TJPEGWizard.h"
#include "TTrackBar.h"
#include "windows.h"

#include "../../platform/win32/user/XvfbDriverSupport.h"
#include "PixelMemory.h"
#include "SkinsFolder.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace service_test;

namespace
{

using testenv::SkinsFolder;

using JPEGWizardX11 = LoaderTest;

// Draws the skinned wizard on a real X server and compares the server's pixels with those the
// window code holds. The test first makes sure that the skins and Xvfb are there, then builds a
// picture, installs a skin service and creates the wizard. After showing and painting, it reads
// the window twice, through ReadWindowPixels and through XGetImage, and counts the pixels that
// differ.
TEST_F(JPEGWizardX11, TheServerShowsTheWizard)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "PicWin.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    REQUIRE_TOOLS("Xvfb");
    // Declared before the wizard, so the server and the driver outlive the window shown on them.
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    // Soft gradients, as a photograph's sky and ground.
    auto picture = std::make_unique<BV::Picture>(GPoint(200, 150));
    std::vector<unsigned char> bytes(size_t(200) * 150 * 4);
    for (int y = 0; y < 150; ++y)
        for (int x0 = 0; x0 < 200; ++x0)
        {
            unsigned char* p = &bytes[(size_t(y) * 200 + x0) * 4];
            // Rows 0 to 89 are the sky, where blue falls from 255 to 166; below it the ground has
            // a green between 120 and 159.
            p[0] = static_cast<unsigned char>(y < 90 ? 255 - y : 40);
            p[1] = static_cast<unsigned char>(y < 90 ? 180 - y : 120 + (x0 * 7 + y * 3) % 40);
            p[2] = static_cast<unsigned char>(y < 90 ? 90 + x0 / 4 : 60 + x0 / 5);
            p[3] = 255;
        }
    SetPixels(picture->GetLayer(0), bytes);
    GParamSet* options = srv->GetEncodeOptions(ImageFormatJPG);
    ASSERT_NE(options, nullptr);
    // Must come before the wizard is created, as its slider takes its position from this.
    options->SetInt("Quality", 30);
    {
        testenv::UsePixelMemory();
        JpegSkinLoader loader;
        SkinSrv skins{GFileName(folder.c_str())};
        SkinSrv* previous = SkinSrv::GetInstance();
        // The instance points at a local object, so the previous one is put back before skins goes
        // out of scope. The inner block destroys the wizard before that.
        SkinSrv::SetInstance(&skins);
        {
            TJPEGWizard wizard(nullptr, picture.get(), srv.get());
            EXPECT_TRUE(wizard.IsSkinApplied());
            EXPECT_EQ(wizard.GetCaption(), "Save for Internet...");
            EXPECT_EQ(wizard.GetQualityBar()->GetPosition(), 30);
            wizard.Show();
            xvfbtest::Pump();
            UpdateWindow(wizard.GetHandle());
            // The drawing must have reached the server before its pixels are read back.
            xvfb.Driver()->Sync();

            HWND window = wizard.GetHandle();
            raster::OwnedSurface drawn = win32::ReadWindowPixels(window);
            ASSERT_FALSE(drawn.IsEmpty());
            // The window is the client area of 409 x 520 plus the frame, which depends on the
            // skin.
            EXPECT_EQ(drawn.width, 409 + wizard.GetFrameWidth(false));
            EXPECT_EQ(drawn.height, 520 + wizard.GetFrameHeight(false));
            XImage* image = XGetImage(x, win32::NativeIdOfWindow(window), 0, 0, unsigned(drawn.width),
                                      unsigned(drawn.height), AllPlanes, ZPixmap);
            ASSERT_NE(image, nullptr);
            raster::OwnedSurface shown(drawn.width, drawn.height);
            int differ = 0;
            for (int y = 0; y < drawn.height; ++y)
                for (int x0 = 0; x0 < drawn.width; ++x0)
                {
                    // Keeps the 24 colour bits; the top byte is left out on both sides, and the
                    // copy to be saved gets a full alpha instead.
                    const uint32_t p = uint32_t(XGetPixel(image, x0, y)) & 0xFFFFFF;
                    shown.Row(y)[x0] = 0xFF000000u | p;
                    differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
                }
            XDestroyImage(image);
            EXPECT_EQ(differ, 0);
            // A difference above does not stop the test, so the picture is also saved when the
            // comparison fails.
            if (const char* dir = std::getenv("BROVISTA_SHOTS"))
            {
                EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/jpeg-wizard-xvfb.png"));
            }
            wizard.Hide();
            // Handles the messages that hiding causes while the wizard still exists.
            xvfbtest::Pump();
        }
        SkinSrv::SetInstance(previous);
    }
}

} // namespace
