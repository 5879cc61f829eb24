// The sharpen, bidirectional sharpen and unsharp mask panels inside the effect parameter panel, on
// a layer: each sits inside it showing its effect's parameters, its changes reach the main
// window, and a look at the whole.
#include "Core.h"
#include "EffectParamsDlgListener.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FxBiDirSharpen.h"
#include "FxSharpen.h"
#include "FxUnsharpMask.h"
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
#include "TEffectParameterDlg.h"
#include "TForm.h"
#include "TFxBiDirSharpenDlg.h"
#include "TFxSharpenDlg.h"
#include "TFxUnsharpMaskDlg.h"
#include "TIntEdit.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{

// Takes the main window's place as the panel's listener and counts the change notices. The two
// getters return null, so this test runs the panel with neither a main window nor an active view
// behind its listener.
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

// One row per effect. The move and the check of its result are separate functions so that the test
// can hold the notice count against the move alone. `showAndMove` returns void because the ASSERT
// macros inside it need that.
struct PanelCase
{
    EffectId id;
    const char* caption;
    const char* shot;
    // Checks that the embedded panel shows the effect's parameters, then moves one control.
    std::function<void(TForm* panel, Effect* effect)> showAndMove;
    // What the move made of the effect.
    std::function<bool(Effect* effect)> moved;
};

// The parameter is an index into the table in `Case`.
class SharpenParameterPanel : public ::testing::TestWithParam<int>
{
};

// The index is not range-checked, so it has to stay within the table. The table is static, which
// keeps the returned reference valid for the whole test.
const PanelCase& Case(int index)
{
    static const PanelCase cases[] = {
        {kEffectIdSharpen, "Sharpen", "effect-parameter-panel-sharpen.png",
         [](TForm* panel, Effect* effect)
         {
             // A null result means that another effect's panel was embedded. The ASSERT then
             // leaves only this lambda, and the test body carries on.
             auto* own = dynamic_cast<TFxSharpenDlg*>(panel);
             ASSERT_NE(own, nullptr);
             EXPECT_EQ(own->SharpenBar->GetPosition(), dynamic_cast<FxSharpen*>(effect)->Sharp);
             // `moved` below looks for the same number, so the two must be changed together.
             own->SharpenBar->SetPosition(1);
         },
         [](Effect* effect) { return dynamic_cast<FxSharpen*>(effect)->Sharp == 1; }},
        {kEffectIdBiDirSharpen, "Sharpen", "effect-parameter-panel-bidir-sharpen.png",
         [](TForm* panel, Effect* effect)
         {
             auto* own = dynamic_cast<TFxBiDirSharpenDlg*>(panel);
             ASSERT_NE(own, nullptr);
             EXPECT_EQ(own->SharpenBar->GetPosition(), dynamic_cast<FxBiDirSharpen*>(effect)->Sharp);
             // A negative position also shows that the sign survives the way from the bar to the
             // effect.
             own->SharpenBar->SetPosition(-9000);
         },
         [](Effect* effect) { return dynamic_cast<FxBiDirSharpen*>(effect)->Sharp == -9000; }},
        {kEffectIdUnsharpMask, "Unsharp mask", "effect-parameter-panel-unsharp-mask.png",
         [](TForm* panel, Effect* effect)
         {
             auto* own = dynamic_cast<TFxUnsharpMaskDlg*>(panel);
             ASSERT_NE(own, nullptr);
             // The cast drops any fraction: a Sigma of 2.5 would be compared as 2.
             EXPECT_EQ(own->ValueBar->GetPosition(), int(dynamic_cast<FxUnsharpMask*>(effect)->Sigma));
             EXPECT_EQ(own->ValueEdit->GetPosition(), int(dynamic_cast<FxUnsharpMask*>(effect)->Sigma));
             // Sigma is checked as shown while Threshold is the one moved, so this case covers two
             // parameters.
             own->ThresBar->SetPosition(12);
         },
         [](Effect* effect) { return dynamic_cast<FxUnsharpMask*>(effect)->Threshold == 12; }},
    };
    return cases[index];
}

TEST_P(SharpenParameterPanel, EmbedsTheEffectsPanelAndPassesItsChangesOn)
{
    const PanelCase& c = Case(GetParam());
    // File names are appended directly, so the folder has to end with a separator.
    const std::string skins = testenv::SkinsFolder();
    if (skins.empty() || !std::filesystem::exists(skins + "TrackBarRail.bmp"))
        GTEST_SKIP() << "the generated skin set is not built";
    // The track bars read their images from the toolkit's skins folder.
    guitest::ScopedGuiHost toolkit;
    toolkit.SkinsFolder(skins);
    display::UseHeadless();
    testenv::UsePixelMemory();
    JpegSkinLoader loader;
    SkinSrv skinSrv{GFileName(skins.c_str())};
    // The instance is a local object, so the pointer is cleared again at the end of the test.
    SkinSrv::SetInstance(&skinSrv);
    EffectSrv effects(GetLibraryEffects());
    Core::SetEffectSrv(&effects);
    g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);

    {
        // This block destroys the picture and the windows while the effect and skin services are
        // still installed.
        BV::Picture picture(GPoint(120, 90));
        ASSERT_TRUE(picture.PushDefaultModalSession());
        BV::Layer* background = picture.GetLayer(0);
        background->Fill(GColor(0x808080u));
        ASSERT_TRUE(background->AttachEffect(effects.CreateEffect(c.id, true, -1), 0));
        background->ApplyEffectToAll();

        TForm host(nullptr, 0);
        host.SetBorderStyle(bsNone);
        host.SetBounds(40, 30, 260, 240);
        host.Show();
        // Declared before the panel, so it outlives the panel that reports to it.
        ChangeCounter main;
        {
            TEffectParameterDlg panel(nullptr, &effects);
            panel.SetListener(&main);
            panel.SetParentWindow(&host);
            panel.SetLayer(background);
            panel.SetBounds(0, 0, panel.GetPreferredSize().x, panel.GetPreferredSize().y);
            panel.Show();
            // Two of the cases share the caption "Sharpen"; the cast in `showAndMove` tells their
            // panels apart.
            EXPECT_EQ(std::string(panel.GetCaption().GetData()), c.caption);
            TForm* own = panel.GetEmbeddedPanel();
            ASSERT_NE(own, nullptr);
            // The buttons come below the effect's panel, not over it.
            EXPECT_GE(panel.GetPaintButton()->GetTop(),
                      panel.GetMixComboBox()->GetHeight() + own->GetHeight());
            // Filling the controls from the effect must not count as a change by the user.
            EXPECT_EQ(main.changes, 0);
            c.showAndMove(own, background->GetEffect());
            EXPECT_TRUE(c.moved(background->GetEffect()));
            // Exactly one: a notice that was lost or sent twice would fail here.
            EXPECT_EQ(main.changes, 1);

            // No message loop runs here, so the host and its children are made to paint at once,
            // before the picture is taken.
            RedrawWindow(host.GetHandle(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            if (const char* dir = std::getenv("BROVISTA_SHOTS"))
                win32::SaveWindowPng(host.GetHandle(), std::string(dir) + "/" + c.shot);
            // The panel lets go of the layer before the effect is detached below.
            panel.SetLayer(nullptr);
        }
        background->DetachEffect(false, false, true);
    }
    Core::SetEffectSrv(nullptr);
    SkinSrv::SetInstance(nullptr);
}

// One index for each row of the table in `Case`; a new row needs its index here to be run.
INSTANTIATE_TEST_SUITE_P(Effects, SharpenParameterPanel, ::testing::Values(0, 1, 2));

} // namespace
