// The pipette and the white-balance tool in the finished main window: the pipette's panel on the
// option bar, the picked colour in the colour field, and the white-balance tool lent by the tone
// curve's and the levels' white-point buttons, setting the effect's white point from the colour it
// measured and giving the mouse back to the previous tool. Screenshot of the pipette's panel.
#include "Core.h"
#include "CtColorChooser.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FileCommands.h"
#include "FxLevelBalance.h"
#include "FxToneCurve.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcPipette.h"
#include "GcStatusBar.h"
#include "Layer.h"
#include "MainFormFixture.h"
#include "MonitorGammaTable.h"
#include "PipetteToolMode.h"
#include "PipetteToolModeDlg.h"
#include "PixMapARGB32.h"
#include "TFxLevelBalanceDlg.h"
#include "TFxToneCurveDlg.h"
#include "TPicFrame.h"
#include "TStatusBar.h"
#include "ToolBarCommands.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"
#include "ToolParamsTb.h"
#include "WhiteBalanceToolMode.h"

#include <memory>

namespace
{

class PickToolsTest : public mainformtest::MainFormFixture
{
  protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        testenv::UsePixelMemory();
        GcComboBox::SetHostWindow(m_host.get());
        m_core = std::make_unique<Core>();
        Core::SetEffectSrv(&m_effects);
        // Made as the start-up makes them: after the hooks, so each pipette has its panel.
        m_tools = std::make_unique<ToolModeSrv>(GetToolModes());
        Core::SetToolModeSrv(m_tools.get());
        m_formServices.effects = &m_effects;
        m_formServices.tools = m_tools.get();
    }
    void TearDown() override
    {
        while (m_form && m_form->GetActivePicture() && Core::EndEffectSession(Core::EndDrop, false))
        {
        }
        if (m_form && m_form->GetActivePicture())
            m_form->GetActivePicture()->SetModified(false);
        CloseForm();
        Core::SetToolModeSrv(nullptr);
        m_tools.reset();
        Core::SetEffectSrv(nullptr);
        m_core.reset();
        GcComboBox::SetHostWindow(nullptr);
        MainFormFixture::TearDown();
    }
    // The finished window, shown, with a picture of grey, a pixel (10, 20, 30) at (5, 6) and a
    // near-white patch (250, 240, 230) at (20..25, 10..15).
    BV::Picture* OpenPicture()
    {
        TMainForm& form = MakeForm(10, 10, 800, 560);
        form.Show();
        Pump();
        TPicFrame* frame = form.Files().OpenPictureWindow(new BV::Picture(GPoint(40, 30)));
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return nullptr;
        BV::Picture* picture = frame->GetPicture();
        PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
        pixels->FillRect(GRect(0, 0, 40, 30), GColor(120, 120, 120, 255));
        pixels->FillRect(GRect(5, 6, 6, 7), GColor(10, 20, 30, 255));
        pixels->FillRect(GRect(20, 10, 26, 16), GColor(250, 240, 230, 255));
        Pump();
        return picture;
    }
    // Pressed and released as the user does.
    static void Click(GcButton* button)
    {
        button->GetComponentPeer().MouseDown(TShiftState() << ssLeft, 3, 3);
        button->GetComponentPeer().MouseUp(TShiftState(), 3, 3);
    }
    TPicFrame* Frame() const { return m_form->GetActiveFrame(); }
    ToolMode* Current() const { return m_tools->GetCurrentMode(false); }

    std::unique_ptr<Core> m_core;
    EffectSrv m_effects{GetLibraryEffects()};
    std::unique_ptr<ToolModeSrv> m_tools;
};

TEST_F(PickToolsTest, PipettePanelOnTheBarAndThePickedColourInTheColourField)
{
    BV::Picture* picture = OpenPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(Core::SetToolMode(PipetteToolMode::kId, false));
    auto* pipette = dynamic_cast<PipetteToolMode*>(Current());
    ASSERT_NE(pipette, nullptr);
    auto* panel = dynamic_cast<PipetteToolModeDlg*>(m_form->GetToolParamsTb()->GetPanelOf(pipette));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetTool(), pipette);
    for (GcComponent* control : panel->GetControls())
        EXPECT_TRUE(control->IsVisible());
    EXPECT_TRUE(m_form->ToolBars().PipetteButton->IsEnabled());
    EXPECT_TRUE(m_form->ToolBars().PipetteButton->IsDown());

    const GColor before = g_config.paintColor;
    // Over the pixel without a button: shown in the panel and the status line only.
    pipette->OnMouseMove(Frame(), GPoint(0, 0), GPoint(5, 6), 0);
    EXPECT_EQ(panel->GetSwatch()->GetColor().GetRGB(), 0x000A141Eu);
    const std::string status = m_form->StatusBar->GetStatusBar()->GetSimpleText().c_str();
    EXPECT_NE(status.find("Red/Green/Blue: (10/20/30) "), std::string::npos) << status;
    EXPECT_EQ(g_config.paintColor.GetRGB(), before.GetRGB());
    // The press takes it: the drawing colour and the colour field.
    pipette->OnMouseDown(Frame(), GPoint(0, 0), GPoint(5, 6), ToolMode::LeftButton, ToolMode::ButtonLeft);
    EXPECT_EQ(g_config.paintColor.GetRGB(), 0x000A141Eu);
    EXPECT_EQ(g_config.paintColor.alpha, before.alpha);
    EXPECT_EQ(m_form->ToolBars().ColorChooser->GetColor(),
              ApplyChannelTables(0x0A141Eu, MonitorGammaTable.data()));
    // Held and moved onto the patch.
    pipette->OnMouseMove(Frame(), GPoint(0, 0), GPoint(22, 12), ToolMode::LeftButton);
    EXPECT_EQ(g_config.paintColor.GetRGB(), 0x00FAF0E6u);
    EXPECT_EQ(m_form->ToolBars().ColorChooser->GetColor(),
              ApplyChannelTables(0xFAF0E6u, MonitorGammaTable.data()));
    pipette->OnMouseUp(Frame(), GPoint(0, 0), GPoint(22, 12), 0, ToolMode::ButtonLeft);

    Pump();
    m_form->Update();
    Pump();
    Save(win32::ReadWindowPixels(m_form->GetHandle()), "pipette-panel-in-bar");
}

TEST_F(PickToolsTest, ToneCurveWhitePointButtonLendsTheMouseToTheWhiteBalance)
{
    BV::Picture* picture = OpenPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(Core::SetToolMode(PipetteToolMode::kId, false));
    const GColor drawing = g_config.paintColor;
    for (int button : {ToolMode::ButtonLeft, ToolMode::ButtonRight})
    {
        SCOPED_TRACE(button);
        ASSERT_TRUE(Core::StartEffectSession(PipetteToolMode::kId, kEffectIdToneCurve, -1));
        auto* curve = dynamic_cast<FxToneCurve*>(picture->GetCurrentLayer()->GetEffect());
        ASSERT_NE(curve, nullptr);
        auto* panel = dynamic_cast<TFxToneCurveDlg*>(curve->GetPanel());
        ASSERT_NE(panel, nullptr);
        Click(panel->WhitePointButton.get());
        ASSERT_TRUE(panel->WhitePointButton->IsDown());
        auto* balance = dynamic_cast<WhiteBalanceToolMode*>(Current());
        ASSERT_NE(balance, nullptr);
        // Its own panel on the bar, on 3 x 3.
        auto* balancePanel =
            dynamic_cast<PipetteToolModeDlg*>(m_form->GetToolParamsTb()->GetPanelOf(balance));
        ASSERT_NE(balancePanel, nullptr);
        EXPECT_EQ(balancePanel->GetSampleSize(), 3);

        // Over the grey, then released over the patch.
        const ShiftState held = button == ToolMode::ButtonLeft ? ToolMode::LeftButton : ToolMode::RightButton;
        balance->OnMouseMove(Frame(), GPoint(0, 0), GPoint(2, 2), 0);
        balance->OnMouseDown(Frame(), GPoint(0, 0), GPoint(2, 2), held, button);
        balance->OnMouseMove(Frame(), GPoint(0, 0), GPoint(3, 3), held);
        balance->OnMouseUp(Frame(), GPoint(0, 0), GPoint(22, 12), 0, button);

        // Red 250, green 240 and blue 230 became white, the levels below stretched in straight
        // lines; the master curve is the identity.
        EXPECT_TRUE(curve->Channels[0].IsIdentity());
        EXPECT_EQ(curve->Channels[1].table[250], 255);
        EXPECT_EQ(curve->Channels[1].table[50], 51);
        EXPECT_EQ(curve->Channels[2].table[240], 255);
        EXPECT_EQ(curve->Channels[2].table[48], 51);
        EXPECT_EQ(curve->Channels[3].table[230], 255);
        EXPECT_EQ(curve->Channels[3].table[46], 51);
        EXPECT_EQ(curve->Channels[3].table[255], 255);
        // The previous tool is back, the button up, the drawing colour untouched.
        EXPECT_EQ(m_tools->GetCurrentModeId(), PipetteToolMode::kId);
        EXPECT_FALSE(panel->WhitePointButton->IsDown());
        EXPECT_EQ(g_config.paintColor.GetARGB(), drawing.GetARGB());
        ASSERT_TRUE(Core::EndEffectSession(Core::EndDrop, false));
    }
}

TEST_F(PickToolsTest, LevelsWhitePointFromTheWhiteBalance)
{
    BV::Picture* picture = OpenPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(Core::SetToolMode(3, false));
    const GColor drawing = g_config.paintColor;
    ASSERT_TRUE(Core::StartEffectSession(3, 42, -1));
    auto* levels = dynamic_cast<FxLevelBalance*>(picture->GetCurrentLayer()->GetEffect());
    ASSERT_NE(levels, nullptr);
    auto* panel = dynamic_cast<TFxLevelBalanceDlg*>(levels->GetPanel());
    ASSERT_NE(panel, nullptr);
    levels->InLow[FxLevelBalance::SlotRed] = 30;
    levels->OutLow[FxLevelBalance::SlotBlue] = 20;
    ASSERT_GT(panel->WhitePointButton->GetWidth(), 3);
    Click(panel->WhitePointButton.get());
    auto* balance = dynamic_cast<WhiteBalanceToolMode*>(Current());
    ASSERT_NE(balance, nullptr);
    balance->OnMouseUp(Frame(), GPoint(0, 0), GPoint(22, 12), 0, ToolMode::ButtonRight);
    const int white[3] = {250, 240, 230};
    for (int slot = FxLevelBalance::SlotRed; slot <= FxLevelBalance::SlotBlue; ++slot)
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ(levels->InLow[slot], 0);
        EXPECT_EQ(levels->InHigh[slot], white[slot]);
        EXPECT_EQ(levels->OutLow[slot], 0);
        EXPECT_EQ(levels->OutHigh[slot], 255);
    }
    EXPECT_EQ(m_tools->GetCurrentModeId(), 3);
    EXPECT_FALSE(panel->WhitePointButton->IsDown());
    EXPECT_EQ(g_config.paintColor.GetARGB(), drawing.GetARGB());
}

TEST_F(PickToolsTest, PressingTheWhitePointButtonAgainGivesTheToolBackWithoutAPick)
{
    BV::Picture* picture = OpenPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(Core::SetToolMode(3, false));
    ASSERT_TRUE(Core::StartEffectSession(3, kEffectIdToneCurve, -1));
    auto* curve = dynamic_cast<FxToneCurve*>(picture->GetCurrentLayer()->GetEffect());
    ASSERT_NE(curve, nullptr);
    auto* panel = dynamic_cast<TFxToneCurveDlg*>(curve->GetPanel());
    ASSERT_NE(panel, nullptr);
    Click(panel->WhitePointButton.get());
    EXPECT_EQ(m_tools->GetCurrentModeId(), WhiteBalanceToolMode::kId);
    // The second press puts it up through its own click.
    Click(panel->WhitePointButton.get());
    EXPECT_FALSE(panel->WhitePointButton->IsDown());
    EXPECT_EQ(m_tools->GetCurrentModeId(), 3);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_TRUE(curve->Channels[size_t(channel)].IsIdentity()) << channel;
}

} // namespace
