// The horizon tool's panel: its two ticked boxes with their texts, sizes and tip, the rule that
// unticking "No borders" disables "Maintain aspect ratio" while keeping its tick, clicks on the
// boxes on the option bar reaching what the tool reads, and a screenshot of the panel on the bar.
#include "HorizonToolModeDlg.h"

#include "CropToolMode.h"
#include "GcCheckBox.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TCheckBox.h"
#include "ToolParamsTb.h"

#include <filesystem>
#include <memory>

namespace
{

// A tool that answers the panel it is given.
class PanelTool : public CropToolMode
{
  public:
    // The tool only borrows the panel. In the tests both are locals with the panel declared first,
    // so the tool is destroyed before the panel it points to.
    explicit PanelTool(ToolParamsDlg* panel) : m_panel(panel) {}
    ToolParamsDlg* GetParamsDialog() const override { return m_panel; }

  private:
    ToolParamsDlg* m_panel;
};

class HorizonToolModeDlgTest : public guitest::GuiFixture
{
  protected:
    void TearDown() override
    {
        // The bar has m_host as its parent window, so it is destroyed before the base fixture
        // takes its own things down.
        m_bar.reset();
        GuiFixture::TearDown();
    }
    // Builds a fresh bar across the top of the host window and lets the pending messages run, so
    // that it is laid out before a test clicks on it. Calling it again replaces the earlier bar,
    // which makes references returned before invalid.
    ToolParamsTb& Bar(int width)
    {
        m_host->SetBounds(kHostX, kHostY, width, 2 * ToolParamsTb::kHeight);
        m_bar = std::make_unique<ToolParamsTb>();
        m_bar->SetParentWindow(m_host.get());
        m_bar->SetBounds(0, 0, width, ToolParamsTb::kHeight);
        m_bar->Show();
        Pump();
        return *m_bar;
    }
    // A click on the box's square, where the bar placed it.
    void ClickBox(const GcCheckBox& box)
    {
        // The bar sits at (0, 0) of the host, so the box's bounds inside the bar serve unchanged
        // as host coordinates. Six pixels from the left edge lands on the square rather than on
        // the caption; a 20 pixel high box is hit 10 pixels below its top.
        const GRect r = box.GetBoundsRect();
        const int x = r.left + 6, y = r.top + r.GetHeight() / 2;
        Press(x, y);
        Pump();
        Release(x, y);
        Pump();
    }

    std::unique_ptr<ToolParamsTb> m_bar;
};

TEST_F(HorizonToolModeDlgTest, BothBoxesStartTicked)
{
    HorizonToolModeDlg panel;
    EXPECT_EQ(panel.GetDialog(), &panel);
    EXPECT_TRUE(panel.IsNoBorders());
    EXPECT_TRUE(panel.IsKeepAspectRatio());
    ASSERT_EQ(panel.GetControls().size(), 2u);
    EXPECT_EQ(panel.GetControls()[0], panel.GetNoBordersBox());
    EXPECT_EQ(panel.GetControls()[1], panel.GetKeepAspectRatioBox());
    const GcCheckBox& noBorders = *panel.GetNoBordersBox();
    const GcCheckBox& keep = *panel.GetKeepAspectRatioBox();
    EXPECT_EQ(noBorders.GetCaption(), GString("No borders"));
    EXPECT_EQ(std::string(noBorders.GetPeer()->GetHint().c_str()), "Auto-cut borders");
    EXPECT_EQ(keep.GetCaption(), GString("Maintain aspect ratio"));
    EXPECT_EQ(GPoint(noBorders.GetWidth(), noBorders.GetHeight()), GPoint(100, 20));
    EXPECT_EQ(GPoint(keep.GetWidth(), keep.GetHeight()), GPoint(160, 20));
    EXPECT_TRUE(noBorders.IsEnabled());
    EXPECT_TRUE(keep.IsEnabled());
}

TEST_F(HorizonToolModeDlgTest, UntickingNoBordersDisablesTheAspectRatioAndKeepsItsTick)
{
    HorizonToolModeDlg panel;
    GcCheckBox& noBorders = *panel.GetNoBordersBox();
    GcCheckBox& keep = *panel.GetKeepAspectRatioBox();
    // The steps run on one panel, so each starts from the state the last one left. The second and
    // fifth set the aspect ratio box while it is still disabled, since "No borders" is ticked
    // again only afterwards.
    const struct
    {
        bool noBorders, keep;
    } steps[] = {{false, true}, {true, true}, {true, false}, {false, false}, {true, false}, {false, false}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.noBorders << step.keep);
        keep.SetChecked(step.keep);
        noBorders.SetChecked(step.noBorders);
        EXPECT_EQ(panel.IsNoBorders(), step.noBorders);
        EXPECT_EQ(keep.IsEnabled(), step.noBorders);
        // The tick stays, disabled or not.
        EXPECT_EQ(panel.IsKeepAspectRatio(), step.keep);
        EXPECT_EQ(keep.GetCheckBox()->GetChecked(), step.keep);
    }
}

TEST_F(HorizonToolModeDlgTest, ClicksOnTheBarReachWhatTheToolReads)
{
    HorizonToolModeDlg panel;
    PanelTool tool(&panel);
    ToolParamsTb& bar = Bar(480);
    bar.SetToolMode(&tool);
    Pump();
    // The results are read through the HorizonPanel interface, so the test covers the path from a
    // mouse click to the values behind that interface and not just the look of the boxes.
    HorizonPanel& read = panel;
    ClickBox(*panel.GetKeepAspectRatioBox());
    EXPECT_FALSE(read.IsKeepAspectRatio());
    EXPECT_TRUE(read.IsNoBorders());
    ClickBox(*panel.GetNoBordersBox());
    EXPECT_FALSE(read.IsNoBorders());
    EXPECT_FALSE(panel.GetKeepAspectRatioBox()->IsEnabled());
    // A click on the disabled box changes nothing.
    ClickBox(*panel.GetKeepAspectRatioBox());
    EXPECT_FALSE(read.IsKeepAspectRatio());
    ClickBox(*panel.GetNoBordersBox());
    EXPECT_TRUE(read.IsNoBorders());
    EXPECT_TRUE(panel.GetKeepAspectRatioBox()->IsEnabled());
    ClickBox(*panel.GetKeepAspectRatioBox());
    EXPECT_TRUE(read.IsKeepAspectRatio());
    // The bar outlives this test body and is destroyed in TearDown, while the tool and the panel
    // end here, so the bar has to let go of the tool first.
    bar.SetToolMode(nullptr);
}

TEST_F(HorizonToolModeDlgTest, LooksWithTheRealSkins)
{
    const std::string folder = testenv::SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "ToolParamsTbIcons.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The skin service and the colours are global. Both are saved here and put back at the end,
    // because the local skins object dies with this test.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    const SkinColors savedColors = g_skinColors;
    g_skinColors.Read(GFileName(folder.c_str()));
    {
        HorizonToolModeDlg panel;
        PanelTool tool(&panel);
        ToolParamsTb& bar = Bar(480);
        bar.SetToolMode(&tool);
        Pump();
        Save(Shot(), "horizon-panel");
        panel.GetNoBordersBox()->SetChecked(false);
        Pump();
        raster::OwnedSurface shot = Shot();
        Save(shot, "horizon-panel-no-borders-off");
        // The boxes draw something other than the bar's colour.
        const uint32_t bg = g_skinColors[kToolParamsTbBgColor].GetRGB();
        const GRect r = panel.GetNoBordersBox()->GetBoundsRect();
        // Walks the box's middle row from left to right and counts the pixels that differ from the
        // bar's background. More than 10 of the 100 columns must differ, which a box that draws
        // nothing would fail.
        int drawn = 0;
        for (int x = r.left; x < r.right; ++x)
            drawn += PixelAt(shot, x, r.top + r.GetHeight() / 2) != bg;
        EXPECT_GT(drawn, 10);
        bar.SetToolMode(nullptr);
        // The bar goes inside this block, while the local skins are still installed. Otherwise it
        // would live on until TearDown, after they are gone.
        m_bar.reset();
    }
    g_skinColors = savedColors;
    SkinSrv::SetInstance(previous);
}

} // namespace
