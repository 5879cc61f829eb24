// The photo-optimisation pages and their base: the controls bound from the templates with their
// ranges and start positions, and the task commands their buttons, sliders, brush buttons and the
// colour wheel send.
#include "TutorTestSupport.h"

#include "BrushSelectTutorPageDlg.h"
#include "CoreHost.h"
#include "ExGcDialogTemplateError.h"
#include "FxGamma.h"
#include "GParamSet.h"
#include "GcButton.h"
#include "GcImage.h"
#include "GcPanel.h"
#include "GcTrackBar.h"
#include "Layer.h"
#include "OptColorDlg.h"
#include "OptLightDlg.h"
#include "OptSharpenDlg.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "RedEyesDlg.h"
#include "TColorWheel.h"
#include "Tutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using tutortest::Command;

class TutorPagesTest : public tutortest::TutorFixture
{
  protected:
    void SetUp() override
    {
        TutorFixture::SetUp();
        if (IsSkipped())
            return;
        m_tutor = std::make_unique<Tutor>(nullptr, &m_mainWindow);
        Dock(*m_tutor);
    }
    void TearDown() override
    {
        g_coreHost.activePicture = nullptr;
        m_tutor.reset();
        TutorFixture::TearDown();
    }
    template <class Page> Page* Show(int page)
    {
        m_tutor->ShowPage(page);
        Pump();
        return dynamic_cast<Page*>(m_tutor->GetPageDlg());
    }
    // The position in host coordinates of a point of the component.
    GPoint At(const GcComponent& component, int x, int y) const
    {
        const GPoint p = component.ClientToScreen(GPoint(x, y));
        return GPoint(p.x - kHostX, p.y - kHostY);
    }
    // Drags the slider's thumb from its place to the x of the bar, in steps of the given pixels.
    void Drag(GcTrackBar& bar, int toX, int step)
    {
        const int fromX = bar.GetThumbPos().x + 3;
        const GPoint from = At(bar, fromX, 8);
        Move(from.x, from.y);
        Press(from.x, from.y);
        Pump();
        for (int x = fromX; step > 0 ? x < toX : x > toX; x += step)
        {
            const GPoint p = At(bar, x, 8);
            Move(p.x, p.y);
            Pump();
        }
        const GPoint to = At(bar, toX, 8);
        Move(to.x, to.y);
        Release(to.x, to.y);
        Pump();
    }
    std::vector<Command> ParamCommands() const
    {
        std::vector<Command> params;
        for (const Command& c : m_mainWindow.commands)
            if (c.kind == Command::Param)
                params.push_back(c);
        return params;
    }

    std::unique_ptr<Tutor> m_tutor;
};

TEST_F(TutorPagesTest, TheRedEyePageOpensWithTheThirdBrushOnTheTool)
{
    auto* page = Show<RedEyesDlg>(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 1);
    // Without a click: the third button down and its brush (command 2, brush 5) handed over.
    EXPECT_EQ(m_mainWindow.commands, (std::vector<Command>{{Command::Control, 2, 0}}));
    EXPECT_EQ(page->GetSelectedBrush(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->GetBrushButton(i)->IsDown(), i == 2) << i;
    // Drawn from the tutor skin's brush buttons, not as text buttons.
    EXPECT_NE(page->GetBrushButton(0)->GetPhases(), nullptr);
    EXPECT_EQ(page->GetBrushButton(0)->GetPhases(), m_skins->GetTutorSkin()->GetButtonPhases("BrushButton1"));

    // The button that is down takes no click; the others send their brush and go down.
    ClickOn(*page->GetBrushButton(2));
    EXPECT_EQ(m_mainWindow.commands.size(), 1u);
    ClickOn(*page->GetBrushButton(0));
    ClickOn(*page->GetBrushButton(3));
    EXPECT_EQ(
        m_mainWindow.commands,
        (std::vector<Command>{{Command::Control, 2, 0}, {Command::Control, 0, 0}, {Command::Control, 3, 0}}));
    EXPECT_EQ(page->GetSelectedBrush(), 3);
    EXPECT_TRUE(page->GetBrushButton(3)->IsDown());
    EXPECT_FALSE(page->GetBrushButton(0)->IsDown());
    Save(Shot(), "tutor-page1");
}

// A brush page that counts the brush changes it is told of.
class CountingBrushPage : public BrushSelectTutorPageDlg
{
  public:
    CountingBrushPage(GcContainer* parent, Tutor* tutor)
        : BrushSelectTutorPageDlg(parent, "TUTOR_RED_EYES", tutor)
    {
    }
    int GetPageId() const override { return 1; }
    void BrushSizeChanged(int index) override { told.push_back(index); }
    std::vector<int> told;
};

TEST_F(TutorPagesTest, ABrushPageIsNotToldOfTheBrushChosenWhileItIsBuilt)
{
    CountingBrushPage page(m_tutor.get(), m_tutor.get());
    EXPECT_TRUE(page.told.empty());
    EXPECT_EQ(m_mainWindow.commands, (std::vector<Command>{{Command::Control, 2, 0}}));
    page.GetBrushButton(1)->Select();
    EXPECT_EQ(page.told, std::vector<int>{1});
    EXPECT_EQ(m_mainWindow.commands.back(), (Command{Command::Control, 1, 0}));
}

TEST_F(TutorPagesTest, TheLightingPageHasItsTemplatesControls)
{
    auto* page = Show<OptLightDlg>(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 2);
    EXPECT_EQ(page->BtAutoContrast->GetButtonCaption(), GString("Auto exposure"));
    EXPECT_EQ(page->BtAutoContrast->GetSize(), GPoint(100, 30));
    EXPECT_EQ(page->BtAutoContrast->GetTag(), 4);
    const struct
    {
        GcTrackBar* bar;
        int tag;
    } bars[] = {{page->TbLow, 0}, {page->TbMed, 1}, {page->TbHigh, 2}};
    for (const auto& b : bars)
    {
        SCOPED_TRACE(b.tag);
        EXPECT_EQ(b.bar->GetTag(), b.tag);
        EXPECT_EQ(b.bar->GetMin(), -100);
        EXPECT_EQ(b.bar->GetMax(), 100);
        EXPECT_EQ(b.bar->GetPos(), 0);
        // In its row of 200 x 20 at (80, 0), 121 x 16.
        EXPECT_EQ(b.bar->GetBoundsRect(), GRect(80, 0, 201, 16));
        EXPECT_EQ(b.bar->GetParent()->GetHeight(), 20);
    }
    // Nothing is sent while the page is built.
    EXPECT_TRUE(m_mainWindow.commands.empty());
    ClickOn(*page->BtAutoContrast);
    EXPECT_EQ(m_mainWindow.commands, (std::vector<Command>{{Command::Control, 4, 0}}));
    // The sliders keep their positions; the effect was reset, not the page.
    EXPECT_EQ(page->TbLow->GetPos(), 0);
    Save(Shot(), "tutor-page2");
}

TEST_F(TutorPagesTest, DraggingASliderSendsEveryPositionAndItsEnds)
{
    auto* page = Show<OptLightDlg>(2);
    ASSERT_NE(page, nullptr);
    Drag(*page->TbMed, page->TbMed->GetWidth() + 20, 7);
    std::vector<Command> sent = ParamCommands();
    ASSERT_GE(sent.size(), 4u);
    // One command per position while dragging, each a new one, and the release's.
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(sent[i].number, 1);
        if (i > 0 && i + 1 < sent.size())
            EXPECT_GT(sent[i].value, sent[i - 1].value);
    }
    EXPECT_EQ(sent.back().value, 100);
    EXPECT_EQ(sent[sent.size() - 2].value, 100);
    EXPECT_EQ(page->TbMed->GetPos(), 100);

    m_mainWindow.commands.clear();
    Drag(*page->TbLow, -30, -9);
    sent = ParamCommands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (Command{Command::Param, 0, -100}));

    // A double click puts the thumb back to the template's start and sends it.
    m_mainWindow.commands.clear();
    const GPoint p = At(*page->TbLow, 40, 8);
    Move(p.x, p.y);
    Press(p.x, p.y);
    Release(p.x, p.y);
    Press(p.x, p.y);
    Release(p.x, p.y);
    Pump();
    EXPECT_EQ(page->TbLow->GetPos(), 0);
    ASSERT_FALSE(ParamCommands().empty());
    EXPECT_EQ(ParamCommands().back(), (Command{Command::Param, 0, 0}));
}

TEST_F(TutorPagesTest, ATemplateWithoutAControlOfItsPageFailsWhole)
{
    traces.clear();
    EXPECT_THROW(OptLightDlg(m_tutor.get(), "BROKEN_OPT_LIGHT", m_tutor.get()), ExGcDialogTemplateError);
    EXPECT_TRUE(Traced("[GcDialog] Component missed: TbMed"));
    EXPECT_THROW(OptLightDlg(m_tutor.get(), "NO_SUCH_TEMPLATE", m_tutor.get()), ExGcDialogTemplateError);
    // The brush page's base asks for its four buttons in any brush template.
    traces.clear();
    EXPECT_THROW(RedEyesDlg(m_tutor.get(), "TUTOR_OPT_LIGHT", m_tutor.get()), ExGcDialogTemplateError);
    EXPECT_TRUE(Traced("[GcDialog] Component missed: BrushButton1"));
    EXPECT_TRUE(m_mainWindow.commands.empty());
}

TEST_F(TutorPagesTest, TheSharpnessPageOpensWithHardDown)
{
    auto* page = Show<OptSharpenDlg>(4);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 4);
    EXPECT_TRUE(page->BtSharpStrong->IsDown());
    EXPECT_FALSE(page->BtSharpLight->IsDown());
    EXPECT_FALSE(page->BtSharpMedium->IsDown());
    EXPECT_TRUE(m_mainWindow.commands.empty());
    const std::vector<GcButton*> buttons = {page->BtSharpLight, page->BtSharpMedium, page->BtSharpStrong};
    const char* const captions[] = {"Light", "Medium", "Hard"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(buttons[i]->GetButtonCaption(), GString(captions[i]));
        EXPECT_EQ(buttons[i]->GetSize(), GPoint(100, 30));
        EXPECT_EQ(buttons[i]->GetTag(), 6 + i);
    }
    // Down already: nothing.
    ClickOn(*page->BtSharpStrong);
    EXPECT_TRUE(m_mainWindow.commands.empty());
    ClickOn(*page->BtSharpLight);
    EXPECT_EQ(m_mainWindow.commands, (std::vector<Command>{{Command::Control, 6, 0}}));
    EXPECT_TRUE(page->BtSharpLight->IsDown());
    EXPECT_FALSE(page->BtSharpStrong->IsDown());
    ClickOn(*page->BtSharpMedium);
    ClickOn(*page->BtSharpStrong);
    EXPECT_EQ(
        m_mainWindow.commands,
        (std::vector<Command>{{Command::Control, 6, 0}, {Command::Control, 7, 0}, {Command::Control, 8, 0}}));
    // The two pictures side by side.
    Save(Shot(), "tutor-page4");
}

class OptColorPageTest : public TutorPagesTest
{
  protected:
    void SetUp() override
    {
        TutorPagesTest::SetUp();
        if (IsSkipped())
            return;
        testenv::UsePixelMemory();
        m_picture = std::make_unique<BV::Picture>(GPoint(16, 12));
        m_gamma = FxGamma::Create();
        ASSERT_NE(m_gamma, nullptr);
        m_gamma->InitParams(false);
        ASSERT_TRUE(m_picture->GetCurrentLayer()->AttachEffect(m_gamma, 0));
        g_coreHost.activePicture = [this] { return m_picture.get(); };
    }
    float Param(const char* key) const
    {
        GParamSet params;
        m_gamma->SaveParamsToSet(params);
        float value = -1.0f;
        params.GetFloat(key, value);
        return value;
    }

    std::unique_ptr<BV::Picture> m_picture;
    Effect* m_gamma = nullptr;
};

TEST_F(OptColorPageTest, AGreyOfTheWheelSetsRedGreenAndBlueToItsBrightness)
{
    auto* page = Show<OptColorDlg>(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 3);
    EXPECT_EQ(page->BtAutoColor->GetButtonCaption(), GString("Auto color"));
    EXPECT_EQ(page->BtAutoColor->GetTag(), 5);
    // The wheel's host follows the template's last control, the colour picture.
    GcPanel* host = page->GetWheelHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetSize(), GPoint(OptColorDlg::kWheelSize, OptColorDlg::kWheelSize));
    const GcComponent* last = nullptr;
    for (GcComponent* child : page->GetChildren())
        if (child != host)
            last = child;
    ASSERT_NE(dynamic_cast<const GcImage*>(last), nullptr);
    EXPECT_EQ(page->GetChildren().back(), host);
    EXPECT_GT(host->GetBoundsRect().top, last->GetBoundsRect().bottom - 1);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "tutor-page3");

    // The wheel's centre is grey: saturation 0 at the wheel's brightness.
    page->GetWheel()->SetHSB(0.0f, 0.0f, 0.6f);
    const GPoint centre = At(*host, OptColorDlg::kWheelSize / 2, OptColorDlg::kWheelSize / 2);
    Move(centre.x, centre.y);
    Press(centre.x, centre.y);
    Release(centre.x, centre.y);
    Pump();
    float hue = 0, saturation = 1, brightness = 0;
    page->GetWheel()->GetHSB(hue, saturation, brightness);
    EXPECT_NEAR(saturation, 0.0f, 0.02f);
    for (const char* key : {"Red", "Green", "Blue"})
        EXPECT_NEAR(Param(key), 0.6f, 0.012f) << key;
    EXPECT_EQ(Param("Red"), Param("Green"));
    EXPECT_EQ(Param("Green"), Param("Blue"));

    // Its right edge is a saturated red: more red gamma than green and blue.
    const GPoint red = At(*host, OptColorDlg::kWheelSize - 4, OptColorDlg::kWheelSize / 2);
    Move(red.x, red.y);
    Press(red.x, red.y);
    Release(red.x, red.y);
    Pump();
    EXPECT_GT(Param("Red"), Param("Green") + 0.2f);
    Save(Shot(), "tutor-page3-red");
    EXPECT_NEAR(Param("Green"), Param("Blue"), 0.05f);
    // The colour page sends no numbered command for the wheel: it sets the effect itself.
    EXPECT_TRUE(m_mainWindow.commands.empty());
}

TEST_F(OptColorPageTest, TheWheelChangesNothingWithoutAnEffect)
{
    auto* page = Show<OptColorDlg>(3);
    ASSERT_NE(page, nullptr);
    m_picture->GetCurrentLayer()->DetachEffect(false, false, true);
    m_gamma = nullptr;
    page->GetWheel()->SetHSB(30.0f, 0.5f, 1.0f);
    page->WheelChange(nullptr);
    g_coreHost.activePicture = nullptr;
    page->WheelChange(nullptr);
    EXPECT_TRUE(m_mainWindow.commands.empty());
}

} // namespace
