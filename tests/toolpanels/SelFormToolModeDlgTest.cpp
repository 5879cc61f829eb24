// The selection tools' panels: the rectangle and ellipse panel's style rule (which size fields can
// be edited), its two style lists, the size fields' range, the rule kept across disabling and
// enabling the option bar, the settings kept per shape; the lasso panel's combine buttons and the
// magic wand's panel without a subtract button. Screenshots of the panels on the bar.
#include "SelFormToolModeDlg.h"

#include "CropToolMode.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SelLassoToolModeDlg.h"
#include "SelMagicWandToolModeDlg.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "ToolParamsTb.h"
#include "XComboBox.h"
#include "XEdit.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace
{

// A tool that answers the panel it is given.
class PanelTool : public CropToolMode
{
  public:
    // The pointer is only stored, so the panel stays the caller's and must outlive the tool.
    explicit PanelTool(ToolParamsDlg* panel) : m_panel(panel) {}
    ToolParamsDlg* GetParamsDialog() const override { return m_panel; }

  private:
    ToolParamsDlg* m_panel;
};

// The magic wand's panel with its subtract button reachable, to show it is made but not listed.
class WandPanel : public SelMagicWandToolModeDlg
{
  public:
    // Index 0 is new, 1 is add and any other index is subtract. The raw pointer leaves ownership
    // with the panel.
    GcButton* Button(int i) const { return (i == 0 ? SelNew : i == 1 ? SelAdd : SelSub).get(); }
};

// Opens the lasso panel's buttons with the same numbering, which matches the combine mode values:
// new 0, add 1, subtract 2.
class LassoPanel : public SelLassoToolModeDlg
{
  public:
    GcButton* Button(int i) const { return (i == 0 ? SelNew : i == 1 ? SelAdd : SelSub).get(); }
};

// Gives the tests a host window for the combo boxes, a bar built on demand and a count of the
// relayouts that panels ask for. The host window and the relayout handler are static settings, so
// TearDown has to undo both.
class SelFormToolModeDlgTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        GcComboBox::SetHostWindow(m_host.get());
        // The handler captures this fixture, so it must be removed in TearDown; left in place, a
        // later relayout would write to a destroyed object.
        ToolParamsDlg::SetRelayoutHandler([this] { ++m_relayouts; });
    }
    void TearDown() override
    {
        // The bar goes first, while its parent window and the static settings still exist.
        m_bar.reset();
        ToolParamsDlg::SetRelayoutHandler(nullptr);
        GcComboBox::SetHostWindow(nullptr);
        GuiFixture::TearDown();
    }
    // The fixture owns the bar. The returned reference is good until the next call of Bar or until
    // m_bar is reset.
    ToolParamsTb& Bar(int width)
    {
        m_bar = std::make_unique<ToolParamsTb>();
        m_bar->SetParentWindow(m_host.get());
        m_bar->SetBounds(0, 0, width, ToolParamsTb::kHeight);
        m_bar->Show();
        Pump();
        return *m_bar;
    }
    // The user picks a style from the list: the box's change event.
    static void PickStyle(SelFormToolModeDlg& panel, int style)
    {
        // Setting the index and then calling the handler by hand gives exactly one relayout for
        // each pick, which the style test counts. The handler gets a null sender, so it has to
        // work without one.
        panel.GetStyleCombo()->SetItemIndex(style, false);
        panel.GetStyleCombo()->GetComboBox()->OnChange(nullptr);
    }
    // The text goes into the inner edit control, so the range limits show only when the value is
    // read back through the panel. This also works on a field that is disabled for the user.
    static void Type(GcNumEdit& edit, const char* text) { edit.GetEditControl()->SetText(text); }
    // A label has to follow its field, so each flag is checked on both, and on the inner edit
    // control as well.
    static void ExpectSizeFields(const SelFormToolModeDlg& panel, bool width, bool height)
    {
        EXPECT_EQ(panel.GetWidthLabel()->IsEnabled(), width);
        EXPECT_EQ(panel.GetWidthEdit()->IsEnabled(), width);
        EXPECT_EQ(panel.GetHeightLabel()->IsEnabled(), height);
        EXPECT_EQ(panel.GetHeightEdit()->IsEnabled(), height);
        // The user cannot type into a disabled field.
        EXPECT_EQ(panel.GetWidthEdit()->GetEditControl()->GetEnabled(), width);
        EXPECT_EQ(panel.GetHeightEdit()->GetEditControl()->GetEnabled(), height);
        // The rest of the row is not the rule's.
        EXPECT_TRUE(panel.GetStyleCombo()->IsEnabled());
        EXPECT_TRUE(panel.GetEdgeBlurEdit()->IsEnabled());
    }

    std::unique_ptr<ToolParamsTb> m_bar;
    // It is not reset within a test, so checks compare it with a value taken just before the step.
    int m_relayouts = 0;
};

TEST_F(SelFormToolModeDlgTest, NewRectanglePanelShowsNormalWithTheSizeFieldsDisabled)
{
    SelFormToolModeDlg panel(SelFormToolModeDlg::ShapeRectangle);
    EXPECT_EQ(panel.GetStyleCombo()->GetItemsText(),
              GString("Normal\r\nFixed size\r\nLine(s)\r\nColumn(s)\r\n"));
    EXPECT_EQ(panel.GetStyle(), SelFormToolModeDlg::StyleNormal);
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineNew);
    EXPECT_EQ(panel.GetFixedWidth(), 80);
    EXPECT_EQ(panel.GetFixedHeight(), 80);
    EXPECT_EQ(panel.GetEdgeBlur(), 0);
    // The sizes already hold 80 here; "Normal" disables the fields but does not empty them.
    ExpectSizeFields(panel, false, false);
    // The row: three combine buttons, a divider, then label and field of style, width, height
    // and edge blur.
    ASSERT_EQ(panel.GetControls().size(), 12u);
    // Three buttons, one divider and four pairs make 12 controls. The pairs start at index 4, so
    // the labels have even indexes and the fields odd ones, from 5 to 11.
    EXPECT_EQ(panel.GetControls()[5], panel.GetStyleCombo());
    EXPECT_EQ(panel.GetControls()[7], panel.GetWidthEdit());
    EXPECT_EQ(panel.GetControls()[9], panel.GetHeightEdit());
    EXPECT_EQ(panel.GetControls()[11], panel.GetEdgeBlurEdit());
    EXPECT_EQ(dynamic_cast<GcLabel*>(panel.GetControls()[4])->GetCaption(), GString("Style:"));
    EXPECT_EQ(panel.GetWidthLabel()->GetCaption(), GString("Width:"));
    EXPECT_EQ(panel.GetHeightLabel()->GetCaption(), GString("Height:"));
    EXPECT_EQ(dynamic_cast<GcLabel*>(panel.GetControls()[10])->GetCaption(), GString("Edge blur:"));
    EXPECT_EQ(panel.GetStyleCombo()->GetWidth(), 89);
    EXPECT_EQ(panel.GetWidthEdit()->GetWidth(), 30);
    EXPECT_EQ(panel.GetHeightEdit()->GetHeight(), 23);
}

TEST_F(SelFormToolModeDlgTest, EachStyleEnablesItsSizeFields)
{
    SelFormToolModeDlg panel(SelFormToolModeDlg::ShapeRectangle);
    // Each row differs from the one before, so every pick is a real change. Columns is reached
    // once from Lines and once from Normal, which shows that the rule does not depend on the
    // previous style. The last row also sets up the check after the loop.
    struct Case
    {
        int style;
        bool width;
        bool height;
    } cases[] = {{SelFormToolModeDlg::StyleLines, false, true},
                 {SelFormToolModeDlg::StyleColumns, true, false},
                 {SelFormToolModeDlg::StyleFixedSize, true, true},
                 {SelFormToolModeDlg::StyleNormal, false, false},
                 {SelFormToolModeDlg::StyleColumns, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        const int before = m_relayouts;
        PickStyle(panel, c.style);
        EXPECT_EQ(panel.GetStyle(), c.style);
        ExpectSizeFields(panel, c.width, c.height);
        // The bar is laid out again after every change of the rule.
        EXPECT_EQ(m_relayouts, before + 1);
    }
    // An index outside the list changes nothing and reads as "Normal".
    panel.GetStyleCombo()->SetItemIndex(-1, false);
    // Taken after the index is set to -1, so only the call of UpdateSizeFields is measured.
    const int before = m_relayouts;
    panel.UpdateSizeFields();
    EXPECT_EQ(panel.GetStyle(), SelFormToolModeDlg::StyleNormal);
    // The fields still stand as Columns left them, width on and height off, although the style now
    // reads as "Normal", whose own rule would disable both.
    ExpectSizeFields(panel, true, false);
    EXPECT_EQ(m_relayouts, before);
}

TEST_F(SelFormToolModeDlgTest, EllipsePanelOffersOnlyNormalAndFixedSize)
{
    SelFormToolModeDlg panel(SelFormToolModeDlg::ShapeEllipse);
    EXPECT_EQ(panel.GetStyleCombo()->GetItemsText(), GString("Normal\r\nFixed size\r\n"));
    EXPECT_EQ(panel.GetStyleCombo()->GetItemCount(), 2);
    EXPECT_EQ(panel.GetStyle(), SelFormToolModeDlg::StyleNormal);
    ExpectSizeFields(panel, false, false);
    // "Fixed size" is item 1 in both shapes' lists, so the same constant serves the short list
    // too.
    PickStyle(panel, SelFormToolModeDlg::StyleFixedSize);
    ExpectSizeFields(panel, true, true);
    EXPECT_EQ(panel.GetShape(), SelFormToolModeDlg::ShapeEllipse);
}

TEST_F(SelFormToolModeDlgTest, SizeFieldsTakeOneToThirtyThousand)
{
    SelFormToolModeDlg panel(SelFormToolModeDlg::ShapeRectangle);
    // Under this style both size fields are enabled, so the values are typed as a user could type
    // them.
    PickStyle(panel, SelFormToolModeDlg::StyleFixedSize);
    // Values outside the range move to the nearest end: 0 and -3 become 1, and 40000 becomes
    // 30000. The ends 1 and 30000 are themselves accepted.
    struct Case
    {
        const char* typed;
        int value;
    } cases[] = {{"0", 1}, {"250", 250}, {"40000", 30000}, {"30000", 30000}, {"-3", 1}, {"1", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Type(*panel.GetWidthEdit(), c.typed);
        Type(*panel.GetHeightEdit(), c.typed);
        EXPECT_EQ(panel.GetFixedWidth(), c.value);
        EXPECT_EQ(panel.GetFixedHeight(), c.value);
    }
    // The edge blur stays within 0..100.
    Type(*panel.GetEdgeBlurEdit(), "150");
    EXPECT_EQ(panel.GetEdgeBlur(), 100);
    // Zero is a valid blur, unlike a size, whose lowest value is 1.
    Type(*panel.GetEdgeBlurEdit(), "0");
    EXPECT_EQ(panel.GetEdgeBlur(), 0);
}

TEST_F(SelFormToolModeDlgTest, DisablingAndEnablingTheBarKeepsTheStyleRule)
{
    SelFormToolModeDlg panel(SelFormToolModeDlg::ShapeRectangle);
    PanelTool tool(&panel);
    ToolParamsTb& bar = Bar(kHostW);
    bar.SetToolMode(&tool);
    struct Case
    {
        int style;
        bool width;
        bool height;
    } cases[] = {{SelFormToolModeDlg::StyleNormal, false, false},
                 {SelFormToolModeDlg::StyleLines, false, true},
                 {SelFormToolModeDlg::StyleColumns, true, false},
                 {SelFormToolModeDlg::StyleFixedSize, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        PickStyle(panel, c.style);
        bar.SetEnabled(false);
        for (GcComponent* control : panel.GetControls())
            EXPECT_FALSE(control->IsEnabled());
        // Enabling the bar must not simply enable every control. With Lines, for example, the
        // width label and field have to stay disabled while the height pair comes back.
        bar.SetEnabled(true);
        ExpectSizeFields(panel, c.width, c.height);
        for (GcComponent* control : panel.GetControls())
        {
            // The four size controls were compared with the rule just above; everything else in
            // the row must be enabled again whatever the style.
            if (control != panel.GetWidthLabel() && control != panel.GetWidthEdit() &&
                control != panel.GetHeightLabel() && control != panel.GetHeightEdit())
            {
                EXPECT_TRUE(control->IsEnabled());
            }
        }
    }
    // The bar belongs to the fixture and lives until TearDown, while the tool and panel are
    // locals, so the bar has to let go of them here.
    bar.SetToolMode(nullptr);
}

TEST_F(SelFormToolModeDlgTest, EachShapeKeepsItsOwnSettings)
{
    SelFormToolModeDlg panel(SelFormToolModeDlg::ShapeRectangle);
    panel.SetCombineMode(SelToolModeDlg::CombineSub);
    PickStyle(panel, SelFormToolModeDlg::StyleLines);
    // Lines disables the width field, yet the 120 must be kept: settings are stored whether or not
    // their field is enabled.
    Type(*panel.GetWidthEdit(), "120");
    Type(*panel.GetHeightEdit(), "7");
    Type(*panel.GetEdgeBlurEdit(), "12");

    // The ellipse's settings are still those of a new panel, with style 0's rule.
    panel.LoadSettings(SelFormToolModeDlg::ShapeEllipse);
    // The style list is swapped along with the values, from four items to two.
    EXPECT_EQ(panel.GetStyleCombo()->GetItemCount(), 2);
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineNew);
    EXPECT_EQ(panel.GetStyle(), SelFormToolModeDlg::StyleNormal);
    EXPECT_EQ(panel.GetFixedWidth(), 80);
    EXPECT_EQ(panel.GetFixedHeight(), 80);
    EXPECT_EQ(panel.GetEdgeBlur(), 0);
    ExpectSizeFields(panel, false, false);
    // Nothing here saves the rectangle's values explicitly; loading the other shape has to store
    // those of the shape being left.
    const SelFormToolModeDlg::ShapeSettings& kept =
        panel.GetShapeSettings(SelFormToolModeDlg::ShapeRectangle);
    EXPECT_EQ(kept.combineMode, 2);
    EXPECT_EQ(kept.style, 2);
    EXPECT_EQ(kept.width, 120);
    EXPECT_EQ(kept.height, 7);
    EXPECT_EQ(kept.edgeBlur, 12);

    PickStyle(panel, SelFormToolModeDlg::StyleFixedSize);
    Type(*panel.GetWidthEdit(), "33");
    // Back to the rectangle: its own values and rule.
    panel.LoadSettings(SelFormToolModeDlg::ShapeRectangle);
    EXPECT_EQ(panel.GetStyleCombo()->GetItemCount(), 4);
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineSub);
    EXPECT_EQ(panel.GetStyle(), SelFormToolModeDlg::StyleLines);
    EXPECT_EQ(panel.GetFixedWidth(), 120);
    EXPECT_EQ(panel.GetFixedHeight(), 7);
    EXPECT_EQ(panel.GetEdgeBlur(), 12);
    // Loading also applies the rule of the restored style, so Lines again has only its height
    // enabled.
    ExpectSizeFields(panel, false, true);
    // The ellipse's edits were stored in turn when the rectangle was loaded: style 1 is "Fixed
    // size", and the width is the 33 typed above.
    EXPECT_EQ(panel.GetShapeSettings(SelFormToolModeDlg::ShapeEllipse).style, 1);
    EXPECT_EQ(panel.GetShapeSettings(SelFormToolModeDlg::ShapeEllipse).width, 33);
}

TEST_F(SelFormToolModeDlgTest, LassoPanelShowsTheThreeCombineButtonsWithNewDown)
{
    LassoPanel panel;
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineNew);
    // An ASSERT, because the loop below indexes the row and must not run on a shorter one.
    ASSERT_EQ(panel.GetControls().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel.GetControls()[i], panel.Button(i));
    // Pressing the buttons as the user does.
    for (int i : {2, 1, 0})
    {
        // The loop starts with subtract because new is already down, so every Select changes the
        // mode. The button's index is also the expected mode value.
        panel.Button(i)->Select();
        EXPECT_EQ(panel.GetCombineMode(), i);
    }
}

TEST_F(SelFormToolModeDlgTest, MagicWandPanelHasNoSubtractButton)
{
    WandPanel panel;
    const GcComponentVector& row = panel.GetControls();
    ASSERT_EQ(row.size(), 11u);
    EXPECT_EQ(row[0], panel.Button(0));
    EXPECT_EQ(row[1], panel.Button(1));
    EXPECT_NE(dynamic_cast<GcImage*>(row[2]), nullptr);
    // The whole row is searched by pointer, so the button would be found at any position, not just
    // beside the other two.
    EXPECT_EQ(std::find(row.begin(), row.end(), panel.Button(2)), row.end());
    // The user can only replace or add.
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineNew);
    panel.Button(1)->Select();
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineAdd);
    panel.Button(0)->Select();
    EXPECT_EQ(panel.GetCombineMode(), SelToolModeDlg::CombineNew);
    // The tolerance group with its defaults.
    const MagicWandParams params = panel.GetParams();
    EXPECT_TRUE(params.hsb);
    EXPECT_EQ(params.tolerance1, 33);
    EXPECT_EQ(params.tolerance3, 33);
}

TEST_F(SelFormToolModeDlgTest, LooksWithTheRealSkins)
{
    const std::string folder = testenv::SkinsFolder();
    // One file stands for the whole skin set. The name is appended directly, so the folder must
    // already end in a separator. Skipping leaves the test before any global setting is changed,
    // so nothing needs restoring on this path.
    if (folder.empty() || !std::filesystem::exists(folder + "ToolParamsTbIcons.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The skin server and the colours are global, so both are remembered here and put back at the
    // end; otherwise later tests in the same run would get these skins.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    const SkinColors savedColors = g_skinColors;
    g_skinColors.Read(GFileName(folder.c_str()));
    {
        // The inner block makes the panels after the skins are set and destroys them before the
        // old skins return.
        SelFormToolModeDlg rectangle(SelFormToolModeDlg::ShapeRectangle);
        SelFormToolModeDlg ellipse(SelFormToolModeDlg::ShapeEllipse);
        SelLassoToolModeDlg lasso;
        SelMagicWandToolModeDlg wand;
        // Each tool holds a bare pointer to its panel, so the panels are declared first and
        // destroyed last.
        PanelTool rectangleTool(&rectangle), ellipseTool(&ellipse), lassoTool(&lasso), wandTool(&wand);
        // Wide enough for the whole row.
        const int width = 720;
        // The host is widened before the bar is made, so that a bar of 720 fits inside it.
        m_host->SetBounds(kHostX, kHostY, width, 2 * ToolParamsTb::kHeight);
        ToolParamsTb& bar = Bar(width);
        // Read only after the skin colours are loaded, so it is the background this skin set gives
        // the bar.
        const uint32_t bg = g_skinColors[kToolParamsTbBgColor].GetRGB();
        struct Shown
        {
            // One bar shows the four tools in turn; the name labels both the failure trace and the
            // saved picture.
            ToolMode* tool;
            const char* name;
        } shown[] = {{&rectangleTool, "selform-rectangle"},
                     {&ellipseTool, "selform-ellipse"},
                     {&lassoTool, "sellasso"},
                     {&wandTool, "selmagicwand"}};
        for (const Shown& s : shown)
        {
            SCOPED_TRACE(s.name);
            bar.SetToolMode(s.tool);
            raster::OwnedSurface shot = Shot();
            Save(shot, s.name);
            // The buttons draw something other than the bar's colour.
            int drawn = 0;
            // Looks at 60 pixels of row 16, x from 8 to 67, which is three steps of 20. Each pixel
            // unlike the background adds 1, and more than 10 are needed, so a few stray pixels do
            // not pass for buttons.
            for (int x = 8; x < 8 + 3 * 20; ++x)
                drawn += PixelAt(shot, x, 16) != bg;
            EXPECT_GT(drawn, 10);
        }
        // The bar would otherwise live on in the fixture after the tools and panels are gone, so
        // it first drops its tool and is then destroyed inside the block.
        bar.SetToolMode(nullptr);
        m_bar.reset();
    }
    // The checks above are EXPECTs, which do not leave the test, so a failed one still reaches
    // these two restoring lines.
    g_skinColors = savedColors;
    SkinSrv::SetInstance(previous);
}

} // namespace
