// The tool panels' base and the option groups that several panels share: the magic-wand colour
// models with their own tolerances, the selection combine mode, the mix group's strength (the
// painted layer's opacity, which tools turn into the paint session's transparency), and
// enabling a panel's listed controls.
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "GuiTestSupport.h"
#include "MagicWandToolModeDlg.h"
#include "PaintFxModeDlg.h"
#include "SelToolModeDlg.h"
#include "ToolParamsDlg.h"
#include "XComboBox.h"
#include "XEdit.h"

#include <memory>
#include <string>

namespace
{

// Panels as the tools' panels inherit the groups, listing their controls in the groups' order.
class WandPanel : public ToolParamsDlg, public MagicWandToolModeDlg
{
  public:
    WandPanel()
    {
        Controls().push_back(m_toleranceLabel.get());
        Controls().push_back(m_colorModelCombo.get());
        for (int i = 0; i < 3; ++i)
        {
            Controls().push_back(m_labels[i].get());
            Controls().push_back(m_edits[i].get());
        }
        InitDefaults();
    }
    GcComboBox& Model() { return *m_colorModelCombo; }
    GcNumEdit& Edit(int i) { return *m_edits[i]; }
    std::string Label(int i) { return m_labels[i]->GetCaption().GetData(); }
};

class SelPanel : public ToolParamsDlg, public SelToolModeDlg
{
  public:
    bool Down(int i) const { return (i == 0 ? SelNew : i == 1 ? SelAdd : SelSub)->IsDown(); }
};

class MixPanel : public ToolParamsDlg, public PaintFxModeDlg
{
  public:
    MixPanel()
    {
        Controls().push_back(m_label.get());
        Controls().push_back(CreateDivider());
        Controls().push_back(m_mixOpCombo.get());
        Controls().push_back(m_transpEdit.get());
    }
    GcNumEdit& Strength() { return *m_transpEdit; }
    GcComboBox& MixOp() { return *m_mixOpCombo; }
    std::unique_ptr<GcLabel> m_label{NewLabel(50082, true)};
    // Made by the panel but not listed: the panel's switch leaves it alone.
    std::unique_ptr<GcButton> m_unlisted{NewButton("BrushDlg", 0)};
};

class ToolPanelGroupsTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        GcComboBox::SetHostWindow(m_host.get());
        ToolParamsDlg::SetRelayoutHandler([this] { ++m_relayouts; });
    }
    void TearDown() override
    {
        ToolParamsDlg::SetRelayoutHandler(nullptr);
        GcComboBox::SetHostWindow(nullptr);
        GuiFixture::TearDown();
    }
    // Typed into the field as the user does: the text is read back at the change.
    static void Type(GcNumEdit& edit, const char* text) { edit.GetEditControl()->SetText(text); }
    // The user picks a colour model from the list: the box's change event.
    static void Pick(WandPanel& panel, int model)
    {
        panel.Model().SetItemIndex(model, false);
        panel.Model().GetComboBox()->OnChange(nullptr);
    }
    static void Set(WandPanel& panel, int a, int b, int c)
    {
        panel.Edit(0).SetValue(a);
        panel.Edit(1).SetValue(b);
        panel.Edit(2).SetValue(c);
    }
    static void ExpectParams(WandPanel& panel, bool hsb, int a, int b, int c)
    {
        const MagicWandParams params = panel.GetParams();
        EXPECT_EQ(params.color, 0u);
        EXPECT_EQ(params.hsb, hsb);
        EXPECT_EQ(params.tolerance1, a);
        EXPECT_EQ(params.tolerance2, b);
        EXPECT_EQ(params.tolerance3, c);
    }

    int m_relayouts = 0;
};

TEST_F(ToolPanelGroupsTest, MagicWandModelsKeepTheirOwnTolerancesAcrossSwitches)
{
    WandPanel panel;
    EXPECT_EQ(panel.Model().GetItemsText(), GString("RGB\r\nHSB\r\n"));
    ExpectParams(panel, true, 33, 33, 33);
    EXPECT_EQ(panel.Label(0), "Hue");
    EXPECT_EQ(panel.Label(2), "Brightness");

    // The user picks RGB: the first time it shows 10, 10, 10, and the bar is laid out again.
    Pick(panel, MagicWandToolModeDlg::ModelRGB);
    ExpectParams(panel, false, 10, 10, 10);
    EXPECT_EQ(panel.Label(0), "Red");
    EXPECT_EQ(panel.Label(1), "Green");
    EXPECT_EQ(panel.Label(2), "Blue");
    EXPECT_EQ(m_relayouts, 1);

    Set(panel, 5, 6, 7);
    Pick(panel, MagicWandToolModeDlg::ModelHSB);
    ExpectParams(panel, true, 33, 33, 33);
    EXPECT_EQ(panel.Label(1), "Saturation");
    Set(panel, 40, 41, 42);
    Pick(panel, MagicWandToolModeDlg::ModelRGB);
    ExpectParams(panel, false, 5, 6, 7);
    Pick(panel, MagicWandToolModeDlg::ModelHSB);
    ExpectParams(panel, true, 40, 41, 42);
    EXPECT_EQ(m_relayouts, 4);

    // Applying the model already shown stores nothing for the other model.
    panel.ApplyColorModel();
    Pick(panel, MagicWandToolModeDlg::ModelRGB);
    ExpectParams(panel, false, 5, 6, 7);
}

TEST_F(ToolPanelGroupsTest, CombineModeTakesOnlyZeroToTwo)
{
    SelPanel panel;
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineNew);
    EXPECT_TRUE(panel.Down(0));
    struct Case
    {
        int set;
        int expected;
    } cases[] = {{2, 2}, {7, 2}, {-1, 2}, {1, 1}, {3, 1}, {0, 0}, {2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        panel.SetCombineMode(c.set);
        EXPECT_EQ(panel.GetCombineMode(), c.expected);
        // One group: exactly one button down.
        EXPECT_EQ(panel.Down(0) + panel.Down(1) + panel.Down(2), 1);
        EXPECT_TRUE(panel.Down(c.expected));
    }
}

TEST_F(ToolPanelGroupsTest, MixGroupStrengthIsTheLayersOpacityAndToolsPassItsComplement)
{
    MixPanel panel;
    EXPECT_EQ(panel.GetMixOp(), 0);
    EXPECT_EQ(panel.MixOp().GetItemCount(), 19);
    EXPECT_EQ(panel.MixOp().GetWidth(), 110);
    EXPECT_EQ(panel.MixOp().GetHeight(), 21);
    EXPECT_EQ(panel.Strength().GetWidth(), 37);
    EXPECT_EQ(panel.Strength().GetHeight(), 23);
    // A new panel paints at full strength: opacity 100, transparency 0.
    EXPECT_EQ(panel.GetMixTransp(), 100);
    EXPECT_EQ(panel.GetEffectTransparency(), 0);
    struct Case
    {
        const char* typed;
        int field;
        int transparency;
    } cases[] = {{"30", 30, 70}, {"0", 0, 100}, {"150", 100, 0}, {"100", 100, 0}, {"-5", 0, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Type(panel.Strength(), c.typed);
        EXPECT_EQ(panel.GetMixTransp(), c.field);
        EXPECT_EQ(panel.GetEffectTransparency(), c.transparency);
    }
    panel.MixOp().SetItemIndex(18, false);
    EXPECT_EQ(panel.GetMixOp(), 18);
}

TEST_F(ToolPanelGroupsTest, EnableControlsSwitchesEveryListedControlAndNothingElse)
{
    MixPanel panel;
    ASSERT_EQ(panel.GetControls().size(), 4u);
    EXPECT_TRUE(panel.GetExtraButtons().empty());
    panel.EnableControls(false);
    for (GcComponent* control : panel.GetControls())
        EXPECT_FALSE(control->IsEnabled());
    EXPECT_TRUE(panel.m_unlisted->IsEnabled());
    EXPECT_TRUE(panel.IsEnabled());
    panel.EnableControls(true);
    for (GcComponent* control : panel.GetControls())
        EXPECT_TRUE(control->IsEnabled());
}

TEST_F(ToolPanelGroupsTest, RelayoutRequestsReachTheHandlerOnlyOnceOneIsInstalled)
{
    ToolParamsDlg::RequestRelayout();
    EXPECT_EQ(m_relayouts, 1);
    ToolParamsDlg::SetRelayoutHandler(nullptr);
    ToolParamsDlg::RequestRelayout();
    EXPECT_EQ(m_relayouts, 1);
}

} // namespace
