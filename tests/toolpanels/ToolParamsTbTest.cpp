// The tool-option bar: the current tool's controls in one row from x = 8, centred in the bar's
// 33 pixels, Ok and Cancel at the right end, tool switches hiding and showing panels, the push
// tool's empty row, the enabled state passed on, and Ok and Cancel ending only the session that
// showed them. Screenshots of the bar with the zoom panel.
#include "ToolParamsTb.h"

#include "CoreHost.h"
#include "CropModalSession.h"
#include "CropToolMode.h"
#include "CropToolModeDlg.h"
#include "DefaultModalSession.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "MagicWandToolModeDlg.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TextToolModalSession.h"
#include "ToolParamsDlg.h"
#include "ZoomToolModeDlg.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace
{

// A tool that answers the panel it is given (none: a tool without panel, as the push tool).
class PanelTool : public CropToolMode
{
  public:
    explicit PanelTool(ToolParamsDlg* panel) : m_panel(panel) {}
    ToolParamsDlg* GetParamsDialog() const override { return m_panel; }

  private:
    ToolParamsDlg* m_panel;
};

// A 160-pixel combo box and a 22-pixel button.
class ComboButtonPanel : public ToolParamsDlg
{
  public:
    ComboButtonPanel()
    {
        combo->SetSize(160, 21);
        button->SetSize(22, 22);
        Controls().push_back(combo.get());
        Controls().push_back(button.get());
    }
    std::unique_ptr<GcComboBox> combo{NewComboBox(49810, 160, 21, 0)};
    std::unique_ptr<GcButton> button{NewButton("BrushDlg", 0)};
};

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
    // Whether the panel object heard of the bar's state.
    void EnabledChanged() override { ++enabledCalls; }
    int enabledCalls = 0;
};

class ToolParamsTbTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        GcComboBox::SetHostWindow(m_host.get());
    }
    void TearDown() override
    {
        m_bar.reset();
        GcComboBox::SetHostWindow(nullptr);
        GuiFixture::TearDown();
    }
    // The bar docked in the host form at its height, `width` wide.
    ToolParamsTb& Bar(int width)
    {
        m_bar = std::make_unique<ToolParamsTb>();
        m_bar->SetParentWindow(m_host.get());
        m_bar->SetBounds(0, 0, width, ToolParamsTb::kHeight);
        m_bar->Show();
        Pump();
        return *m_bar;
    }
    static std::vector<int> Lefts(const ToolParamsDlg& panel)
    {
        std::vector<int> lefts;
        for (GcComponent* control : panel.GetControls())
            lefts.push_back(control->GetLeft());
        return lefts;
    }
    static bool AllShown(const ToolParamsDlg& panel, bool shown)
    {
        for (GcComponent* control : panel.GetControls())
            if (control->IsVisible() != shown)
                return false;
        return true;
    }

    std::unique_ptr<ToolParamsTb> m_bar;
};

TEST_F(ToolParamsTbTest, ControlsRunFromEightFourPixelsApartCentredInTheHeight)
{
    ToolParamsTb& bar = Bar(600);
    EXPECT_EQ(bar.GetPreferredSize().y, 33);
    ComboButtonPanel panel;
    PanelTool tool(&panel);
    bar.SetToolMode(&tool);
    EXPECT_EQ(panel.combo->GetParent(), &bar);
    EXPECT_EQ(panel.combo->GetLeft(), 8);
    EXPECT_EQ(panel.button->GetLeft(), 172);
    // (33 - 21) / 2 and (33 - 22) / 2, truncated.
    EXPECT_EQ(panel.combo->GetTop(), 6);
    EXPECT_EQ(panel.button->GetTop(), 5);
    EXPECT_TRUE(AllShown(panel, true));
}

TEST_F(ToolParamsTbTest, OkAndCancelSitAtTheRightEndShownOrNot)
{
    ToolParamsTb& bar = Bar(600);
    // Ok and Cancel of 23 pixels, as the skin draws them.
    bar.GetOkButton()->SetSize(23, 23);
    bar.GetCancelButton()->SetSize(23, 23);
    ComboButtonPanel panel;
    PanelTool tool(&panel);
    bar.SetToolMode(&tool);
    EXPECT_EQ(bar.GetOkButton()->GetLeft(), 544);
    EXPECT_EQ(bar.GetCancelButton()->GetLeft(), 572);
    EXPECT_EQ(bar.GetOkButton()->GetTop(), 5);
    EXPECT_FALSE(bar.GetOkButton()->IsVisible());
    bar.ShowOkCancel(nullptr, GString("Confirm cropping"), GString("Cancel cropping"));
    EXPECT_TRUE(bar.GetOkButton()->IsVisible());
    EXPECT_TRUE(bar.GetCancelButton()->IsVisible());
    EXPECT_EQ(bar.GetOkButton()->GetLeft(), 544);
    // A wider bar moves them with its right edge and leaves the row where it was.
    bar.SetBounds(0, 0, 800, ToolParamsTb::kHeight);
    Pump();
    bar.Relayout();
    EXPECT_EQ(bar.GetOkButton()->GetLeft(), 744);
    EXPECT_EQ(bar.GetCancelButton()->GetLeft(), 772);
    EXPECT_EQ(panel.combo->GetLeft(), 8);
    bar.HideOkCancel(nullptr);
    EXPECT_FALSE(bar.GetOkButton()->IsVisible());
    EXPECT_FALSE(bar.GetCancelButton()->IsVisible());
}

TEST_F(ToolParamsTbTest, SwitchingHidesTheOldPanelAndThePushToolEmptiesTheRow)
{
    ToolParamsTb& bar = Bar(600);
    WandPanel wand;
    ZoomToolModeDlg zoom;
    PanelTool wandTool(&wand), zoomTool(&zoom), push(nullptr);
    bar.SetToolMode(&wandTool);
    EXPECT_TRUE(AllShown(wand, true));

    bar.SetToolMode(&zoomTool);
    EXPECT_TRUE(AllShown(wand, false));
    EXPECT_TRUE(AllShown(zoom, true));
    ASSERT_EQ(zoom.GetControls().size(), 5u);
    // Four buttons and the divider, from x = 8.
    EXPECT_EQ(zoom.GetControls()[0], zoom.GetZoom100Button());
    EXPECT_EQ(zoom.GetControls()[4], zoom.GetZoomToObjectButton());
    const std::vector<int> lefts = Lefts(zoom);
    EXPECT_EQ(lefts[0], 8);
    for (size_t i = 1; i < lefts.size(); ++i)
        EXPECT_EQ(lefts[i], lefts[i - 1] + zoom.GetControls()[i - 1]->GetWidth() + 4);

    // Back to the wand: its controls come back with their values.
    const MagicWandParams before = wand.GetParams();
    bar.SetToolMode(&wandTool);
    EXPECT_TRUE(AllShown(zoom, false));
    EXPECT_TRUE(AllShown(wand, true));
    EXPECT_EQ(wand.GetParams().tolerance1, before.tolerance1);
    EXPECT_EQ(wand.GetControls()[0]->GetLeft(), 8);

    // The push tool has no panel: the row empties, Ok and Cancel stay as they were.
    bar.ShowOkCancel(nullptr, GString("Confirm text edit"), GString("Cancel text edit"));
    bar.SetToolMode(&push);
    EXPECT_TRUE(AllShown(wand, false));
    EXPECT_TRUE(AllShown(zoom, false));
    EXPECT_TRUE(bar.IsOkCancelShown());
    EXPECT_TRUE(bar.GetOkButton()->IsVisible());
    bar.SetToolMode(nullptr);
    EXPECT_EQ(bar.GetToolMode(), nullptr);
}

TEST_F(ToolParamsTbTest, AToolWithoutItsOwnPanelShowsTheOneNamedForItsId)
{
    ToolParamsTb& bar = Bar(600);
    ZoomToolModeDlg zoom;
    WandPanel wand;
    PanelTool plain(nullptr), own(&wand);
    bar.SetToolPanel(plain.GetToolModeId(), &zoom);
    EXPECT_EQ(bar.GetPanelOf(&plain), &zoom);
    EXPECT_EQ(bar.GetPanelOf(&own), &wand);
    EXPECT_EQ(bar.GetPanelOf(nullptr), nullptr);
    bar.SetToolMode(&plain);
    EXPECT_TRUE(AllShown(zoom, true));
    EXPECT_EQ(zoom.GetControls()[0]->GetLeft(), 8);
    bar.SetToolMode(&own);
    EXPECT_TRUE(AllShown(zoom, false));
    EXPECT_TRUE(AllShown(wand, true));
    bar.SetToolMode(nullptr);
    bar.SetToolPanel(plain.GetToolModeId(), nullptr);
    EXPECT_EQ(bar.GetPanelOf(&plain), nullptr);
}

TEST_F(ToolParamsTbTest, EnabledStateGoesToTheChildrenAndThePanelObject)
{
    ToolParamsTb& bar = Bar(600);
    // Before any tool only the bar and its children change.
    bar.SetEnabled(false);
    EXPECT_FALSE(bar.GetOkButton()->IsEnabled());
    bar.SetEnabled(true);
    WandPanel wand;
    PanelTool tool(&wand);
    bar.SetToolMode(&tool);
    bar.SetEnabled(false);
    for (GcComponent* control : wand.GetControls())
        EXPECT_FALSE(control->IsEnabled());
    EXPECT_FALSE(wand.IsEnabled());
    EXPECT_EQ(wand.enabledCalls, 1);
    bar.SetEnabled(true);
    EXPECT_TRUE(wand.GetControls()[1]->IsEnabled());
    EXPECT_TRUE(wand.IsEnabled());
}

TEST_F(ToolParamsTbTest, ZoomButtonsCallTheirCommands)
{
    std::vector<int> calls;
    ZoomToolModeDlg zoom({[&] { calls.push_back(1); }, [&] { calls.push_back(2); },
                          [&] { calls.push_back(3); }, [&] { calls.push_back(4); }});
    ToolParamsTb& bar = Bar(600);
    PanelTool tool(&zoom);
    bar.SetToolMode(&tool);
    Pump();
    // Clicked on the screen, as the user does.
    for (GcButton* button : {zoom.GetZoomToObjectButton(), zoom.GetZoom100Button(), zoom.GetWholePicButton(),
                             zoom.GetZoomToSelectionButton()})
    {
        const int x = button->GetLeft() + button->GetWidth() / 2,
                  y = button->GetTop() + button->GetHeight() / 2;
        Move(x, y);
        Pump();
        Press(x, y);
        Pump();
        Release(x, y);
        Pump();
    }
    EXPECT_EQ(calls, (std::vector<int>{4, 1, 2, 3}));
    // A panel given no commands runs those installed for every zoom panel, or nothing.
    ZoomToolModeDlg plain;
    plain.OnZoom100(nullptr);
    ZoomToolModeDlg::SetDefaultCommands(
        {nullptr, [&] { calls.push_back(20); }, nullptr, [&] { calls.push_back(40); }});
    plain.OnZoom100(nullptr);
    plain.OnWholePic(nullptr);
    plain.OnZoomToObject(nullptr);
    zoom.OnZoomToObject(nullptr);
    ZoomToolModeDlg::SetDefaultCommands({});
    plain.OnWholePic(nullptr);
    EXPECT_EQ(calls, (std::vector<int>{4, 1, 2, 3, 20, 40, 4}));
}

// Ok and Cancel end the text or crop session that showed them, on its own picture, and nothing
// else: with another picture active, its default session and undo history stay.
class OkCancelSessionTest : public ToolParamsTbTest
{
  protected:
    void SetUp() override
    {
        ToolParamsTbTest::SetUp();
        testenv::UsePixelMemory();
        m_saved = g_coreHost;
        g_coreHost.showOkCancel = [this](ModalSession* session, const GString& ok, const GString& cancel)
        { m_bar->ShowOkCancel(session, ok, cancel); };
        g_coreHost.hideOkCancel = [this](ModalSession* session) { m_bar->HideOkCancel(session); };
        g_coreHost.activePicture = [this] { return m_active; };
        Bar(600);
        m_a = std::make_unique<BV::Picture>(GPoint(8, 8));
        m_b = std::make_unique<BV::Picture>(GPoint(8, 8));
        ASSERT_TRUE(m_a->PushDefaultModalSession());
        ASSERT_TRUE(m_b->PushDefaultModalSession());
    }
    void TearDown() override
    {
        m_a.reset();
        m_b.reset();
        g_coreHost = m_saved;
        ToolParamsTbTest::TearDown();
    }

    CoreHost m_saved;
    std::unique_ptr<BV::Picture> m_a, m_b;
    BV::Picture* m_active = nullptr;
};

TEST_F(OkCancelSessionTest, OkEndsTheCropOfItsPictureNotTheActivePicturesDefaultSession)
{
    ASSERT_TRUE(m_a->PushModalSession(new CropModalSession(m_a.get(), nullptr)));
    ASSERT_TRUE(m_bar->IsOkCancelShown());
    EXPECT_EQ(m_bar->GetOkCancelSession(), m_a->GetTopModalSession());
    // The user makes the other picture active and presses Ok.
    m_active = m_b.get();
    m_bar->OnOk(m_bar->GetOkButton());
    EXPECT_EQ(m_a->GetModalSessionCount(), 1);
    EXPECT_EQ(m_a->GetTopModalSession()->GetType(), BV::Session::TypeDefaultModal);
    EXPECT_EQ(m_b->GetModalSessionCount(), 1);
    EXPECT_FALSE(m_bar->IsOkCancelShown());
    // Pressed again (the buttons are gone, but a stale click must not reach any session).
    m_bar->OnOk(m_bar->GetOkButton());
    m_bar->OnCancel(m_bar->GetCancelButton());
    EXPECT_EQ(m_a->GetModalSessionCount(), 1);
    EXPECT_EQ(m_b->GetModalSessionCount(), 1);
}

TEST_F(OkCancelSessionTest, CancelEndsOnlyTheSessionOnTopOfItsPicture)
{
    m_active = m_a.get();
    ASSERT_TRUE(m_a->PushModalSession(new TextToolModalSession(m_a.get())));
    ModalSession* text = m_a->GetTopModalSession();
    // A session pushed above it (not one that shows the buttons) is not ended by them.
    ASSERT_TRUE(m_a->PushModalSession(new CropModalSession(m_a.get(), nullptr)));
    ModalSession* crop = m_a->GetTopModalSession();
    ASSERT_EQ(m_bar->GetOkCancelSession(), crop);
    m_bar->OnCancel(m_bar->GetCancelButton());
    EXPECT_EQ(m_a->GetModalSessionCount(), 2);
    EXPECT_EQ(m_a->GetTopModalSession(), text);
    // The crop's end hid the buttons; the text session below keeps waiting without them.
    EXPECT_FALSE(m_bar->IsOkCancelShown());
    m_bar->OnCancel(m_bar->GetCancelButton());
    EXPECT_EQ(m_a->GetModalSessionCount(), 2);
}

TEST_F(OkCancelSessionTest, ASessionEndingElsewhereLeavesTheButtonsOfTheOneThatWaits)
{
    ASSERT_TRUE(m_a->PushModalSession(new CropModalSession(m_a.get(), nullptr)));
    ASSERT_TRUE(m_b->PushModalSession(new TextToolModalSession(m_b.get())));
    ModalSession* text = m_b->GetTopModalSession();
    ASSERT_EQ(m_bar->GetOkCancelSession(), text);
    // The first picture goes, and its crop with it.
    m_a.reset();
    EXPECT_TRUE(m_bar->IsOkCancelShown());
    EXPECT_EQ(m_bar->GetOkCancelSession(), text);
    m_bar->OnOk(m_bar->GetOkButton());
    EXPECT_EQ(m_b->GetModalSessionCount(), 1);
    EXPECT_FALSE(m_bar->IsOkCancelShown());
}

TEST_F(OkCancelSessionTest, TheCropPanelListsNoControlsSoTheBarShowsOnlyTheCropsOkAndCancel)
{
    // The tool's panel as the program makes it.
    CropToolMode::SetHost({[](CropToolMode*) -> CropPanel* { return new CropToolModeDlg(); }, {}, nullptr});
    CropToolMode crop;
    CropToolMode::SetHost({});
    ToolParamsDlg* panel = crop.GetParamsDialog();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetControls().empty());
    const auto shown = [this]
    {
        std::vector<GcComponent*> visible;
        for (GcComponent* child : m_bar->GetChildren())
            if (child->IsVisible())
                visible.push_back(child);
        return visible;
    };
    // After a tool with controls, the crop tool empties the row.
    ComboButtonPanel other;
    PanelTool tool(&other);
    m_bar->SetToolMode(&tool);
    ASSERT_EQ(shown().size(), 2u);
    m_bar->SetToolMode(&crop);
    EXPECT_EQ(m_bar->GetPanelOf(&crop), panel);
    EXPECT_TRUE(shown().empty());
    // An open crop: its Ok and Cancel and nothing else.
    m_active = m_a.get();
    crop.SetCropRect(GRect(1, 1, 5, 5));
    ASSERT_TRUE(m_a->PushModalSession(new CropModalSession(m_a.get(), &crop)));
    EXPECT_EQ(shown(), (std::vector<GcComponent*>{m_bar->GetOkButton(), m_bar->GetCancelButton()}));
    m_bar->OnCancel(m_bar->GetCancelButton());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(m_a->GetTopModalSession()->GetType(), BV::Session::TypeDefaultModal);
    m_bar->SetToolMode(nullptr);
}

TEST_F(ToolParamsTbTest, LooksWithTheRealSkins)
{
    const std::string folder = testenv::SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "ToolParamsTbIcons.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    // The bar's and the labels' colour, as the start-up reads it.
    const SkinColors savedColors = g_skinColors;
    g_skinColors.Read(GFileName(folder.c_str()));
    {
        ZoomToolModeDlg zoom;
        WandPanel wand;
        PanelTool zoomTool(&zoom), wandTool(&wand);
        ToolParamsTb& bar = Bar(kHostW);
        // Ok and Cancel take the skin's size, 5 pixels apart and 5 before the right edge.
        const int okWidth = bar.GetOkButton()->GetWidth(), cancelWidth = bar.GetCancelButton()->GetWidth();
        EXPECT_GT(okWidth, 0);
        EXPECT_EQ(bar.GetCancelButton()->GetLeft(), kHostW - cancelWidth - 5);
        bar.SetToolMode(&zoomTool);
        EXPECT_EQ(bar.GetOkButton()->GetLeft(), kHostW - okWidth - cancelWidth - 10);
        bar.ShowOkCancel(nullptr, GString("Confirm cropping"), GString("Cancel cropping"));
        raster::OwnedSurface shot = Shot();
        Save(shot, "toolparamstb-zoom");
        // The bar's colour left of the row and between the row and Ok.
        const uint32_t bg = g_skinColors[kToolParamsTbBgColor].GetRGB();
        EXPECT_NE(bg, 0u);
        EXPECT_EQ(PixelAt(shot, 2, 2), bg);
        EXPECT_EQ(PixelAt(shot, kHostW - 80, 2), bg);
        // The zoom buttons draw something other than the background.
        int drawn = 0;
        for (int x = 8; x < 8 + 4 * 20; ++x)
            drawn += PixelAt(shot, x, 16) != bg;
        EXPECT_GT(drawn, 20);
        bar.SetToolMode(&wandTool);
        Save(Shot(), "toolparamstb-wand");
        bar.SetToolMode(nullptr);
        m_bar.reset();
    }
    g_skinColors = savedColors;
    SkinSrv::SetInstance(previous);
}

} // namespace
