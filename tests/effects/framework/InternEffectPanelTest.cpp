// The effect panel as a form: the skin's dialog background, track bars without selection range,
// and a look at it.
#include "TestEffect.h"

#include "ColorVCL.h"
#include "Headless.h"
#include "SkinColors.h"
#include "TestEnv.h"
#include "window.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

TEST(InternEffectPanel, ShowsTheDialogBackgroundAndATrackBarWithoutSelectionRange)
{
    display::UseHeadless();
    g_skinColors[kDialogBgColor] = GColor(0x306090u);
    // The window colour (red low) as the surface holds it (red high).
    const uint32_t c = uint32_t(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    const uint32_t expected = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    TestEffect effect;
    effect.InitParams(false);
    auto* panel = static_cast<TestEffectPanel*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetEffect(), &effect);
    effect.amount = 70;
    effect.UpdatePanel();
    panel->Show();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(panel->GetHandle());
    ASSERT_GE(shot.width, 200);
    // Left of the track bar, the form's own colour.
    EXPECT_EQ(shot.Row(20)[10] & 0xFFFFFFu, expected);
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel->GetHandle(), std::string(dir) + "/effect-panel.png");

    // The selection-range style goes; every other style bit stays.
    const HWND bar = panel->AmountBar->GetHandle();
    const LONG_PTR style = GetWindowLongPtrA(bar, GWL_STYLE);
    SetWindowLongPtrA(bar, GWL_STYLE, style | 0x20);
    InternEffectPanel::HideTrackBarSelection(bar);
    EXPECT_EQ(GetWindowLongPtrA(bar, GWL_STYLE), style & ~LONG_PTR(0x20));
    InternEffectPanel::HideTrackBarSelection(nullptr);
    panel->Hide();
}

} // namespace
