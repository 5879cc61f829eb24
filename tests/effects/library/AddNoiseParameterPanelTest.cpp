// Add noise, made by the library's effect service, on a layer bound to the effect parameter panel:
// its own panel sits inside the parameter panel, its changes reach the main window, and a look at
// the whole.
#include "ColorVCL.h"
#include "Core.h"
#include "EffectParamsDlgListener.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FxAddNoise.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "Headless.h"
#include "JpegSkinLoader.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "ScopedGuiHost.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TCheckBox.h"
#include "TEffectParameterDlg.h"
#include "TForm.h"
#include "TFxAddNoiseDlg.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

// Stands in for the main window: it counts parameter changes and answers everything else with
// nothing or null.
struct ChangeCounter : EffectParamsDlgListener
{
    void EffectParamsChanged() override { ++changes; }
    void FinishEffectApply() override {}
    void FinishEffectClose() override {}
    void SetEffectPaintMode(int) override {}
    SkinForm* GetMainWindow() override { return nullptr; }
    ToolView* GetActiveView() override { return nullptr; }
    int changes = 0;
};

// Binds a layer to the panel, checks the embedded noise panel's layout and values, moves one
// slider, samples a painted pixel, then destroys the panel and checks that the listener hears no
// more.
TEST(AddNoiseParameterPanel, EmbedsTheNoisePanelAndPassesItsChangesOn)
{
    const std::string skins = testenv::SkinsFolder();
    // Ends the test here as skipped, before any global service is set.
    if (skins.empty() || !std::filesystem::exists(skins + "TrackBarRail.bmp"))
        GTEST_SKIP() << "the generated skin set is not built";
    // The track bars read their images from the toolkit's skins folder.
    guitest::ScopedGuiHost toolkit;
    toolkit.SkinsFolder(skins);
    display::UseHeadless();
    testenv::UsePixelMemory();
    JpegSkinLoader loader;
    SkinSrv skinSrv{GFileName(skins.c_str())};
    // The skin and effect services are locals reached through global pointers, so both pointers
    // are reset at the end of the test.
    SkinSrv::SetInstance(&skinSrv);
    EffectSrv effects(GetLibraryEffects());
    Core::SetEffectSrv(&effects);
    // Red and blue differ, so a mix-up of the channel order would show in the pixel check below.
    g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);

    {
        // This scope ends the picture, the host window and the listener while the services still
        // exist.
        BV::Picture picture(GPoint(120, 90));
        ASSERT_TRUE(picture.PushDefaultModalSession());
        BV::Layer* background = picture.GetLayer(0);
        background->Fill(GColor(0x808080u));
        ASSERT_TRUE(background->AttachEffect(effects.CreateEffect(kEffectIdAddNoise, true, -1), 0));
        background->ApplyEffectToAll();

        TForm host(nullptr, 0);
        // With no border and the panel placed at 0,0, positions in the panel can be used directly
        // as rows of the host's window picture.
        host.SetBorderStyle(bsNone);
        host.SetBounds(40, 30, 260, 240);
        host.Show();
        // Declared outside the panel's scope, so it outlives the panel and can still count a call
        // that comes too late.
        ChangeCounter main;
        {
            TEffectParameterDlg panel(nullptr, &effects);
            panel.SetListener(&main);
            panel.SetParentWindow(&host);
            panel.SetLayer(background);
            panel.SetBounds(0, 0, panel.GetPreferredSize().x, panel.GetPreferredSize().y);
            panel.Show();

            // The cast gives null for another kind of panel, or for none, and the next check stops
            // the test then.
            auto* noise = dynamic_cast<TFxAddNoiseDlg*>(panel.GetEmbeddedPanel());
            ASSERT_NE(noise, nullptr);
            EXPECT_EQ(std::string(panel.GetCaption().GetData()), "Add noise");
            // The preferred height is the mix box, the noise panel and the Paint button plus fixed
            // distances of 15 and 35.
            EXPECT_EQ(panel.GetPreferredSize().y, panel.GetMixComboBox()->GetHeight() + noise->GetHeight() +
                                                      15 + panel.GetPaintButton()->GetHeight() + 35);
            EXPECT_TRUE(panel.GetFastPreviewButton()->IsVisible());
            EXPECT_TRUE(panel.GetResetButton()->IsVisible());
            // The buttons come below the noise panel, not over it.
            EXPECT_GE(panel.GetPaintButton()->GetTop(),
                      panel.GetMixComboBox()->GetHeight() + noise->GetHeight());

            // The noise panel shows the effect's parameters, not its controls' own defaults.
            auto* effect = dynamic_cast<FxAddNoise*>(background->GetEffect());
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(noise->AmountBar->GetPosition(), effect->Amount);
            EXPECT_EQ(noise->DensityBar->GetPosition(), effect->Density);
            EXPECT_EQ(noise->ColorBox->GetChecked(), effect->Color);
            // Binding the layer and filling the controls from the effect must not count as a
            // change by the user.
            EXPECT_EQ(main.changes, 0);

            noise->DensityBar->SetPosition(20);
            // One slider move gives exactly one notification.
            EXPECT_EQ(main.changes, 1);

            // RDW_UPDATENOW paints the host and its children before the call returns, so the
            // pixels read next are up to date.
            RedrawWindow(host.GetHandle(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            const raster::OwnedSurface shot = win32::ReadWindowPixels(host.GetHandle());
            // The picture file is only for looking at; it is written when the variable names a
            // folder, and no check depends on it.
            if (const char* dir = std::getenv("BROVISTA_SHOTS"))
                win32::SaveWindowPng(host.GetHandle(),
                                     std::string(dir) + "/effect-parameter-panel-add-noise.png");
            // Below the noise panel's colour box, beside the Paint button: the dialog background.
            const int y = panel.GetPaintButton()->GetTop() - 3;
            const uint32_t c = uint32_t(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
            // Swaps the lowest and third bytes, turning a TColor, which has red lowest, into the
            // surface's order with blue lowest: 0xC8D0D4 becomes 0xD4D0C8.
            const uint32_t dialog = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
            // The third pixel of the row, with the top byte masked off, as only the colour is
            // compared.
            EXPECT_EQ(shot.Row(y)[2] & 0xFFFFFFu, dialog);
            // Unbinds the layer while the panel still exists.
            panel.SetLayer(nullptr);
        }
        // Gone with the panel: the service refreshes no one now.
        ASSERT_TRUE(background->GetEffect() != nullptr);
        // Changes the effect directly, without a control, and announces it; the count must stay at
        // the 1 from the slider move.
        dynamic_cast<FxAddNoise*>(background->GetEffect())->Density = 33;
        background->GetEffect()->NotifyParamsChanged();
        EXPECT_EQ(main.changes, 1);
        background->DetachEffect(false, false, true);
    }
    // Both services are destroyed when the test returns, so the global pointers must not keep
    // their addresses.
    Core::SetEffectSrv(nullptr);
    SkinSrv::SetInstance(nullptr);
}

} // namespace
