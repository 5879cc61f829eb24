// The object tool's panel: the angle handed over in radians, the angle field's range and whole
// degrees, the kind buttons and the keep-proportions button that only scaling offers, the buttons
// reaching the tool. A screenshot of the panel on the bar with the real skins.
#include "DeformationToolModeDlg.h"

#include "DeformationToolMode.h"
#include "GcButton.h"
#include "GcNumEdit.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "ToolParamsTb.h"
#include "XEdit.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace
{

// The object tool with its turns recorded instead of done.
class RecordingTool : public DeformationToolMode
{
  public:
    void RotateObjectLeft(double angle) override { left.push_back(angle); }
    void RotateObjectRight(double angle) override { right.push_back(angle); }
    ToolParamsDlg* GetParamsDialog() const override { return panel; }
    std::vector<double> left, right;
    ToolParamsDlg* panel = nullptr;
};

class DeformationToolModeDlgTest : public guitest::GuiFixture
{
  protected:
    static void Type(GcNumEdit& edit, const char* text) { edit.GetEditControl()->SetText(text); }
};

TEST_F(DeformationToolModeDlgTest, TheAngleGoesToTheToolInRadians)
{
    RecordingTool tool;
    DeformationToolModeDlg panel(&tool);
    EXPECT_EQ(panel.GetAngleEdit()->GetValue(), 45);
    panel.OnRotateLeft();
    ASSERT_EQ(tool.left.size(), 1u);
    EXPECT_NEAR(tool.left[0], 0.785398, 5e-7);
    panel.GetAngleEdit()->SetValue(359.99);
    panel.OnRotateRight();
    ASSERT_EQ(tool.right.size(), 1u);
    EXPECT_NEAR(tool.right[0], 6.283011, 5e-7);
}

TEST_F(DeformationToolModeDlgTest, TheAngleFieldTakesWholeDegreesBelowAFullTurn)
{
    DeformationToolModeDlg panel;
    GcNumEdit& angle = *panel.GetAngleEdit();
    Type(angle, "400");
    EXPECT_DOUBLE_EQ(angle.GetValue(), 359.99);
    Type(angle, "90");
    EXPECT_DOUBLE_EQ(angle.GetValue(), 90);
    Type(angle, "12.5");
    EXPECT_DOUBLE_EQ(angle.GetValue(), 90);
}

TEST_F(DeformationToolModeDlgTest, OnlyScalingOffersKeepingProportions)
{
    DeformationToolModeDlg panel;
    panel.EnableControls(true);
    panel.ShowDeformKind(0);
    EXPECT_TRUE(panel.GetKindButton(0)->IsDown());
    EXPECT_TRUE(panel.GetKeepAspectRatio()->IsEnabled());
    panel.ShowDeformKind(1);
    EXPECT_TRUE(panel.GetKindButton(1)->IsDown());
    EXPECT_FALSE(panel.GetKindButton(0)->IsDown());
    EXPECT_FALSE(panel.GetKeepAspectRatio()->IsEnabled());
    // Enabling the controls again keeps it off while turning.
    panel.EnableControls(false);
    panel.EnableControls(true);
    EXPECT_FALSE(panel.GetKeepAspectRatio()->IsEnabled());
    panel.ShowDeformKind(0);
    EXPECT_TRUE(panel.GetKeepAspectRatio()->IsEnabled());
    // Without a current object scaling does not enable it either.
    panel.EnableControls(false);
    panel.ShowDeformKind(1);
    panel.ShowDeformKind(0);
    EXPECT_FALSE(panel.GetKeepAspectRatio()->IsEnabled());
    // The button is a toggle read by the tool.
    panel.EnableControls(true);
    EXPECT_FALSE(panel.IsKeepAspectRatio());
    panel.GetKeepAspectRatio()->SetDown(true);
    EXPECT_TRUE(panel.IsKeepAspectRatio());
}

TEST_F(DeformationToolModeDlgTest, TheToolShowsItsKindOnThePanel)
{
    RecordingTool tool;
    DeformationToolModeDlg panel(&tool);
    panel.EnableControls(true);
    for (unsigned char kind : {2, 4, 3, 0})
    {
        // The tool made without a panel; this one is told by hand as the tool's own would be.
        tool.SetDeformKind(kind);
        panel.ShowDeformKind(kind);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(panel.GetKindButton(k)->IsDown(), k == kind) << int(kind) << " " << k;
    }
    // Twenty controls: five kinds, four dividers, five turns and mirrors, the angle with its two
    // buttons, keep proportions and the two order buttons.
    EXPECT_EQ(panel.GetControls().size(), 20u);
    EXPECT_EQ(panel.GetControls()[13], panel.GetAngleEdit());
}

TEST_F(DeformationToolModeDlgTest, LooksWithTheRealSkins)
{
    const std::string folder = testenv::SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "ToolParamsTbIcons.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    const SkinColors savedColors = g_skinColors;
    g_skinColors.Read(GFileName(folder.c_str()));
    {
        RecordingTool tool;
        DeformationToolModeDlg panel(&tool);
        tool.panel = &panel;
        panel.ShowDeformKind(0);
        panel.EnableControls(true);
        const int width = 720;
        m_host->SetBounds(kHostX, kHostY, width, 2 * ToolParamsTb::kHeight);
        auto bar = std::make_unique<ToolParamsTb>();
        bar->SetParentWindow(m_host.get());
        bar->SetBounds(0, 0, width, ToolParamsTb::kHeight);
        bar->Show();
        Pump();
        bar->SetToolMode(&tool);
        raster::OwnedSurface shot = Shot();
        Save(shot, "object-panel");
        const uint32_t bg = g_skinColors[kToolParamsTbBgColor].GetRGB();
        int drawn = 0;
        for (int x = 8; x < 8 + 5 * 20; ++x)
            drawn += PixelAt(shot, x, 16) != bg;
        EXPECT_GT(drawn, 20);
        bar->SetToolMode(nullptr);
    }
    g_skinColors = savedColors;
    SkinSrv::SetInstance(previous);
}

} // namespace
