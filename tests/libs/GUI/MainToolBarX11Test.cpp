// The main window's upper tool-bar panel with the program's own skins, shown by our X11 driver on a
// private Xvfb: two skinned tool bars whose buttons show the five looks (normal, hot, pressed, down,
// disabled) and a text button as the right item. What the server shows is what the components drew;
// the picture goes to the folder BROVISTA_SHOTS names.
#include "GButtonPhases.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcMainToolBarPanel.h"
#include "GcToolBar.h"
#include "JpegSkinLoader.h"
#include "LoadSkin.h"
#include "OracleTools.h"
#include "Png.h"
#include "TForm.h"
#include "windows.h"

#include "../../platform/win32/user/XvfbDriverSupport.h"
#include "SkinsFolder.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testenv::SkinsFolder;

TEST(MainToolBarX11, TheServerShowsThePanelWithEveryButtonLook)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "MainTb.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    JpegSkinLoader loader;
    std::unique_ptr<GSkin> barSkin(LoadSkin((folder + "MainTb.skin").c_str()));
    std::unique_ptr<GSkin> icons(LoadSkin((folder + "MainTbIcons.skin").c_str()));

    TForm form(nullptr, 0);
    form.SetBorderStyle(bsNone);
    GcMainToolBarPanel panel(nullptr);
    panel.SetBackgroundColor(GColor(237, 239, 244, 255));
    std::vector<GcButton*> buttons;
    auto addBar = [&](std::initializer_list<const char*> commands)
    {
        auto* bar = new GcToolBar(&panel, barSkin.get());
        for (const char* command : commands)
        {
            auto* button = new GcButton(bar);
            button->SetPhases(icons->GetButtonPhases(command));
            bar->Add(button);
            buttons.push_back(button);
        }
        bar->SetSize(bar->GetPreferredSize());
        panel.Add(bar);
    };
    addBar({"New", "Open", "Save", "Print"});
    addBar({"Undo", "Redo", "ZoomOut", "ZoomIn", "Zoom100", "ZoomFit"});
    auto* news = new GcButton(&panel);
    news->SetCaption("News");
    news->SetFixedSize(GPoint(70, 24));
    panel.Add(news);
    panel.SetRightItem(news);
    // As the main window places it: across the top, as high as it asks.
    const int height = panel.GetPreferredSize().y;
    ASSERT_GT(height, 0);
    form.SetBounds(40, 40, 640, height);
    panel.SetParentWindow(&form);
    panel.SetBounds(0, 0, 640, height);
    panel.InvalidateLayout();
    // The looks, from the second button on: hot, pressed, down and disabled.
    buttons[1]->MouseMove(TShiftState(), GPoint(3, 3));
    buttons[2]->MouseMove(TShiftState{ssLeft}, GPoint(3, 3));
    buttons[3]->SetDown(true);
    buttons[4]->SetEnabled(false);
    form.Show();
    xvfbtest::Pump();
    UpdateWindow(form.GetHandle());
    xvfb.Driver()->Sync();

    HWND window = form.GetHandle();
    raster::OwnedSurface drawn = win32::ReadWindowPixels(window);
    ASSERT_FALSE(drawn.IsEmpty());
    XImage* image = XGetImage(x, win32::NativeIdOfWindow(window), 0, 0, static_cast<unsigned>(drawn.width),
                              static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    raster::OwnedSurface shown(drawn.width, drawn.height);
    int differ = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x0 = 0; x0 < drawn.width; ++x0)
        {
            const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
            shown.Row(y)[x0] = 0xFF000000u | p;
            differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
        }
    XDestroyImage(image);
    EXPECT_EQ(differ, 0);
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/main-toolbar-panel.png"));
    }
    // The right item sits where the panel pins it, and the panel's edge lines are drawn.
    EXPECT_EQ(news->GetTop(), 11);
    EXPECT_EQ(shown.Row(0)[500] & 0xFFFFFFu, 0x787F91u);
    EXPECT_EQ(shown.Row(height - 1)[500] & 0xFFFFFFu, 0x787F91u);
}

} // namespace
