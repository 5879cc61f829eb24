// The skinned main window with menu bar and scroll bars shown by our X11 driver on a private Xvfb:
// what the server shows is what the form drew, active and inactive; the pictures go to the folder
// that BROVISTA_SHOTS names.
#include "GCanvas.h"
#include "GFormSkin.h"
#include "JpegSkinLoader.h"
#include "LoadSkin.h"
#include "MainSkinForm.h"
#include "OracleTools.h"
#include "Png.h"
#include "SkinScrollBar.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "windows.h"

#include "../../platform/win32/user/XvfbDriverSupport.h"
#include "SkinColors.h"
#include "SkinsFolder.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

// The main window's client holds its panels; here a plain fill stands for them.
class FilledMainForm : public MainSkinForm
{
  public:
    using MainSkinForm::MainSkinForm;

  protected:
    // Covers the whole client area with one opaque colour, so every client pixel in the comparison
    // has a known source.
    void Paint(GCanvas* canvas) override
    {
        canvas->FillRect(GetSkinClientRect(), GColor(0xD4, 0xD8, 0xDF, 0xFF));
    }
};

using testenv::SkinsFolder;

// Compares two views of one window: the pixels the form drew and the image the X server returns
// for it. The form gets a caption, a menu and both scroll bars, so that each part of the frame
// takes part, once active and once inactive.
TEST(SkinFormX11, TheServerShowsTheSkinnedMainWindow)
{
    REQUIRE_TOOLS("Xvfb");
    const std::string folder = SkinsFolder();
    // The file name is appended directly, so the folder has to end with a separator.
    if (folder.empty() || !std::filesystem::exists(folder + "Main.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    JpegSkinLoader loader;
    std::unique_ptr<GFormSkin> skin(LoadFormSkin((folder + "Main.skin").c_str()));
    ASSERT_NE(skin, nullptr);
    // The colours are global and other tests may use them, so a copy is kept and put back after
    // the form is gone.
    const SkinColors saved = g_skinColors;
    g_skinColors.Read(GFileName(folder.c_str()));
    {
        FilledMainForm form(nullptr);
        ASSERT_TRUE(form.SetFormSkin(skin.get()));
        form.Show();
        xvfbtest::Pump();
        form.SetBounds(40, 40, 480, 320);
        form.SetCaption("Brovista");
        // Declared after the form, so it is destroyed before it.
        TMainMenu menu(&form);
        for (const char* caption : {"&File", "&Edit", "&Image", "&Layer", "&View", "&Help"})
        {
            // The items belong to the menu passed as their owner and are not deleted here.
            auto* item = new TMenuItem(&menu);
            item->SetCaption(caption);
            auto* sub = new TMenuItem(&menu);
            sub->SetCaption("Item");
            item->Add(sub);
            menu.GetItems()->Add(item);
        }
        ASSERT_TRUE(form.SetMenu(&menu));
        form.GetHorzScrollBar()->SetVisible(true);
        form.GetVertScrollBar()->SetVisible(true);
        // SetVisible only allows the bars. Content of 1200 by 900 exceeds the 480 by 320 window
        // both ways, so both bars really show, with their thumbs away from the start.
        form.SetScrollState(GPoint(1200, 900), GPoint(300, 100));
        xvfbtest::Pump();
        ASSERT_TRUE(form.GetHorzScrollBar()->IsVisible());
        ASSERT_TRUE(form.GetVertScrollBar()->IsVisible());

        for (bool active : {true, false})
        {
            form.SetActive(active);
            xvfbtest::Pump();
            // The drawing has to reach the server before its image is fetched, or the comparison
            // could see an older picture.
            xvfb.Driver()->Sync();
            HWND window = form.GetHandle();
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
                    // Only the 24 colour bits are compared; the saved picture gets an opaque alpha
                    // instead of whatever the top byte holds.
                    const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
                    shown.Row(y)[x0] = 0xFF000000u | p;
                    // Outside the rounded region the server shows whatever lies below.
                    const bool corner = (x0 < 3 || x0 >= drawn.width - 3) && (y < 3 || y >= drawn.height - 3);
                    // Adds 1 for each differing pixel outside the corners. Both conditions are
                    // needed for a corner, so only four 3 by 3 squares, 36 pixels, are left out,
                    // not whole edges.
                    differ += !corner && p != (drawn.Row(y)[x0] & 0xFFFFFF);
                }
            XDestroyImage(image);
            EXPECT_EQ(differ, 0) << (active ? "active" : "inactive");
            // Without the variable no picture is written, and the comparison above still counts.
            if (const char* dir = std::getenv("BROVISTA_SHOTS"))
            {
                EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/skinform-x11-" +
                                                        (active ? "active" : "inactive") + ".png"));
            }
        }
        form.Hide();
    }
    g_skinColors = saved;
}

} // namespace
