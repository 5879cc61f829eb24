// The colour dialog with the program's own skins, shown by our X11 driver on a private Xvfb: what
// the server shows is what the dialog drew; the picture goes to the folder BROVISTA_SHOTS names.
#include "JpegSkinLoader.h"
#include "MonitorGammaTable.h"
#include "OracleTools.h"
#include "Png.h"
#include "SkinSrv.h"
#include "TMyColorDialog.h"
#include "TPageControl.h"
#include "TShape.h"
#include "windows.h"

#include "../../platform/win32/user/XvfbDriverSupport.h"
#include "SkinsFolder.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using testenv::SkinsFolder;

// Two pictures of the same window are compared pixel by pixel: the one held on the win32 side and
// the one XGetImage fetches from the server. One pixel of the colour shape is then checked against
// a computed value.
TEST(TMyColorDialogX11, TheServerShowsTheSkinnedDialog)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "PicWin.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The skin server is reached through one global instance, so the previous one is kept and put
    // back at the end. The inner block destroys the dialog while its skins are still installed.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    BuildColorSwatchPalette();
    {
        TMyColorDialog dialog(nullptr);
        EXPECT_TRUE(dialog.IsSkinApplied());
        dialog.CurrentColor = 0x3080E0;
        dialog.ColorPageControl->SetActivePageIndex(1);
        dialog.Show();
        xvfbtest::Pump();
        // Painting is forced and the driver synced before XGetImage reads the window, or the
        // picture could miss drawing still under way.
        UpdateWindow(dialog.GetHandle());
        xvfb.Driver()->Sync();

        HWND window = dialog.GetHandle();
        raster::OwnedSurface drawn = win32::ReadWindowPixels(window);
        ASSERT_FALSE(drawn.IsEmpty());
        XImage* image =
            XGetImage(x, win32::NativeIdOfWindow(window), 0, 0, static_cast<unsigned>(drawn.width),
                      static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        raster::OwnedSurface shown(drawn.width, drawn.height);
        int differ = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x0 = 0; x0 < drawn.width; ++x0)
            {
                // Only the low 24 bits carry colour, so the top byte is masked off on both sides
                // of the comparison.
                const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
                // Full alpha keeps the saved PNG opaque.
                shown.Row(y)[x0] = 0xFF000000u | p;
                differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
            }
        XDestroyImage(image);
        // A mismatch does not end the test here, so the picture can still be saved for inspection.
        EXPECT_EQ(differ, 0);
        if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        {
            EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/colour-dialog-x11.png"));
        }
        // The current colour's shape shows it through the gamma curves.
        const TPoint c = dialog.Color1->ClientToScreen(TPoint(44, 16));
        // Screen coordinates less the window's corner index the picture: with the corner at (100,
        // 50), screen point (160, 90) is pixel (60, 40).
        RECT frame{};
        GetWindowRect(window, &frame);
        // CurrentColor holds blue, green, red from the high byte down, the surface red, green,
        // blue: 0x3080E0 there is 0xE08030 here.
        EXPECT_EQ(shown.Row(c.y - frame.top)[c.x - frame.left] & 0xFFFFFFu,
                  ApplyChannelTables(0xE08030, MonitorGammaTable.data()));
        dialog.Hide();
    }
    SkinSrv::SetInstance(previous);
}

} // namespace
