// The core's warp-form hooks as the program fills them: a warp form made without owner, docked into
// the main window in place of the picture area without its dialog buttons, and taken out again.
#include "MainFormFixture.h"

#include "CoreHost.h"
#include "GcForm.h"
#include "PanelCommands.h"
#include "PixMapARGB32.h"
#include "TForm.h"
#include "WarpForm.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class WarpCommandTest : public mainformtest::MainFormFixture
{
};

} // namespace

TEST_F(WarpCommandTest, TheCoreHostMakesAWarpFormAndDocksItInPlaceOfThePictureArea)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    form.Show();
    Pump();
    PixMapARGB32 layer(GPoint(120, 90));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            *layer.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | 0x40;
    std::unique_ptr<WarpForm> warp = g_coreHost.CreateWarpForm();
    ASSERT_NE(warp, nullptr);
    ASSERT_TRUE(warp->InitWarp(&layer, nullptr));
    warp->HideDialogButtons();
    const GPoint area = form.Panels().GetPictureAreaSize();
    g_coreHost.DockWarpForm(warp.get(), true);
    warp->FitView();
    Pump();
    ASSERT_NE(form.Panels().GetEmbeddedForm(), nullptr);
    auto* window = dynamic_cast<TForm*>(warp.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetVisible());
    // Its place, even where that is smaller than the dialog's design.
    EXPECT_EQ(window->GetWidth(), area.x);
    EXPECT_EQ(window->GetHeight(), area.y);
    ASSERT_LT(area.y, 595);
    EXPECT_FALSE(form.FramePanel->IsVisible());
    UpdateWindow(form.GetHandle());
    Pump();
    Save(win32::ReadWindowPixels(form.GetHandle()), "main-window-docked-warp");

    g_coreHost.DockWarpForm(warp.get(), false);
    Pump();
    EXPECT_EQ(form.Panels().GetEmbeddedForm(), nullptr);
    EXPECT_TRUE(form.FramePanel->IsVisible());
    // The layer is the caller's until the form is applied.
    EXPECT_EQ(*layer.GetPixelPtr(60, 45), 0xFF000000u | 120u << 16 | 90u << 8 | 0x40);
}
