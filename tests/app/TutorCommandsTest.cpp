// The main window's task-assistant commands with the program's own effects, tools and a brush set:
// the task table, the menu session and the page sessions started from the Tasks menu, the links and
// other programs' requests; the control and parameter commands the pages send; Apply and Cancel of
// a page, also while another picture is active.
#include "CommandStates.h"
#include "FileCommands.h"
#include "MainFormFixture.h"
#include "PaintToolSupport.h"

#include "ActnSelectionRectangle.h"
#include "Brush.h"
#include "CategoryDlg.h"
#include "EffectModalSession.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "GImageLoaderPNG.h"
#include "GParamSet.h"
#include "GcButton.h"
#include "GcTextLink.h"
#include "GcTrackBar.h"
#include "HandOverRequest.h"
#include "Layer.h"
#include "LoaderImageSource.h"
#include "LoaderSrv.h"
#include "OptLightDlg.h"
#include "OptSharpenDlg.h"
#include "PictureCommands.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "SelLassoToolMode.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "ToolBarCommands.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"
#include "Tutor.h"
#include "TutorCommands.h"
#include "TutorPageFooter.h"
#include "VantorPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Every pixel of the layer.
std::vector<uint32_t> Pixels(const BV::Layer& layer)
{
    const PixMapARGB32& map = *layer.GetPixels();
    const auto* p = reinterpret_cast<const uint32_t*>(map.GetBits());
    return std::vector<uint32_t>(p, p + size_t(map.GetWidth()) * size_t(map.GetHeight()));
}

// A photo-like picture: dark, mid and light tones, reds and greens.
BV::Picture* MakePhoto(int width, int height)
{
    auto* picture = new BV::Picture(GPoint(width, height));
    PixMapARGB32& map = *picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int r = 30 + (x * 150) / width + (y % 7) * 3;
            const int g = 40 + (y * 120) / height;
            const int b = 60 + ((x + y) * 50) / (width + height);
            *map.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return picture;
}

class TutorCommandsTest : public mainformtest::MainFormFixture
{
  protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_core = std::make_unique<Core>();
        m_dir = testenv::MakeScratchDir("tutor");
        m_loader = std::make_unique<LoaderSrv>(GFileName((m_dir + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(m_loader.get());
        m_images = std::make_unique<LoaderImageSource>(*m_loader);
        GImageSource::SetInstance(m_images.get());
        Core::SetEffectSrv(&m_effects);
        m_tools = std::make_unique<ToolModeSrv>(GetToolModes());
        Core::SetToolModeSrv(m_tools.get());
        m_formServices.loader = m_loader.get();
        m_formServices.effects = &m_effects;
        m_formServices.tools = m_tools.get();
        m_formServices.brushes = &m_brushes.Get();
        SetDebugTraceListener([this](const GString& message) { m_traces.push_back(message.GetData()); });
        MakeForm(10, 10, 1000, 760);
        m_form->Show();
        Pump();
    }
    void TearDown() override
    {
        SetDebugTraceListener(nullptr);
        if (m_form)
        {
            // What a page left open goes without questions.
            for (BV::Picture* picture : OpenPictures())
            {
                while (picture->GetTopModalSession() &&
                       picture->GetTopModalSession()->GetType() != BV::Session::TypeDefaultModal)
                    picture->PopModalSession(BV::Picture::PopCancel);
                picture->SetModified(false);
            }
        }
        CloseForm();
        Core::SetToolModeSrv(nullptr);
        m_tools.reset();
        Core::SetEffectSrv(nullptr);
        Core::SetLoaderSrv(nullptr);
        GImageSource::SetInstance(nullptr);
        m_images.reset();
        m_loader.reset();
        m_core.reset();
        MainFormFixture::TearDown();
    }

    std::vector<BV::Picture*> OpenPictures() const
    {
        std::unique_ptr<std::vector<BV::Picture*>> pictures(m_form->GetOpenPictures());
        return pictures ? *pictures : std::vector<BV::Picture*>();
    }
    BV::Picture* OpenPhoto(int width = 120, int height = 90)
    {
        TPicFrame* frame = m_form->Files().OpenPictureWindow(MakePhoto(width, height));
        EXPECT_NE(frame, nullptr);
        Pump();
        return frame ? frame->GetPicture() : nullptr;
    }
    TutorCommands& Commands() const { return m_form->TaskAssistant(); }
    Tutor& Panel() const { return *m_form->TutorPanel; }
    int MenuSessions() const
    {
        int n = 0;
        for (BV::Session* session : m_sessions.GetSessions())
            n += session->GetType() == BV::Session::TypeTutorMenu;
        return n;
    }
    Effect* CurrentEffect(BV::Picture* picture) const
    {
        return picture && picture->GetCurrentLayer() ? picture->GetCurrentLayer()->GetEffect() : nullptr;
    }
    GParamSet ParamsOf(Effect* effect) const
    {
        GParamSet params;
        if (effect)
            effect->SaveParamsToSet(params);
        return params;
    }
    int IntParam(Effect* effect, const char* key) const
    {
        int value = -12345;
        ParamsOf(effect).GetInt(key, value);
        return value;
    }
    float FloatParam(Effect* effect, const char* key) const
    {
        float value = -1.0f;
        ParamsOf(effect).GetFloat(key, value);
        return value;
    }
    // Lets the parameter change's undo step come, which renders the layer.
    void WaitForParamsStep()
    {
        m_clock.Advance(EffectModalSession::kParamsStepDelay + 50);
        Pump();
    }
    size_t UndoCount(BV::Picture* picture) const
    {
        return picture->GetTopModalSession()->GetUndoList().size();
    }
    GString BrushNameOfTool() const
    {
        ToolMode* tool = m_tools->GetCurrentMode(false);
        const auto* brush = tool ? dynamic_cast<const Brush*>(tool->GetToolBrush()) : nullptr;
        return brush ? brush->GetName() : GString();
    }
    bool Traced(const std::string& text) const
    {
        return std::any_of(m_traces.begin(), m_traces.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::string WritePhoto(const std::string& name)
    {
        const std::string path = m_dir + name;
        std::unique_ptr<BV::Picture> picture(MakePhoto(64, 48));
        EXPECT_EQ(
            m_loader->Save(GFileName(path.c_str()), picture.get(), ImageFormatPNG, nullptr, true, false),
            LoaderSrv::ResultOk);
        return path;
    }

    painttest::ScopedBrushLibrary m_brushes;
    std::unique_ptr<Core> m_core;
    std::string m_dir;
    std::unique_ptr<LoaderSrv> m_loader;
    std::unique_ptr<LoaderImageSource> m_images;
    EffectSrv m_effects{GetLibraryEffects()};
    std::unique_ptr<ToolModeSrv> m_tools;
    std::vector<std::string> m_traces;
};

TEST(TutorTaskTable, EachTaskHasItsCategoryAndPage)
{
    const struct
    {
        int task;
        int category;
        int page;
    } rows[] = {{0, 0, 0},   {1, 2, 0},   {2, 1, 7},   {3, 1, 8},   {4, 2, 6},   {5, 3, 11},
                {6, 3, 12},  {7, 3, 9},   {8, 2, 5},   {9, 1, 1},   {10, 1, 4},  {11, 1, 3},
                {12, 0, 2},  {13, 0, 10}, {14, 0, 13}, {15, 0, 14}, {16, 0, 15}, {17, 0, 16},
                {18, 0, 17}, {19, 0, 18}, {20, 0, 19}, {21, 0, 0},  {-1, 0, 0},  {255, 0, 0}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.task);
        EXPECT_EQ(TutorCommands::TutorCategoryForTask(r.task), r.category);
        EXPECT_EQ(TutorCommands::TutorPageForTask(r.task), r.page);
    }
}

TEST_F(TutorCommandsTest, TheTaskAssistantItemShowsThePanelOnOptimize)
{
    ASSERT_FALSE(Panel().IsVisible());
    TMenuItem* item = m_form->FindMenuItem("OpenTutorMI");
    ASSERT_NE(item, nullptr);
    // The assistant works on pictures: without one it is not offered.
    m_form->FindMenuItem("TasksMI")->Click();
    EXPECT_FALSE(item->GetEnabled());
    OpenPhoto();
    m_form->FindMenuItem("TasksMI")->Click();
    EXPECT_TRUE(item->GetEnabled());
    item->Click();
    Pump();
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_TRUE(Panel().IsVisible());
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(Panel().GetMenuGroup(), 1);
    // The panel stands at the window's left, beside the tools bar.
    EXPECT_EQ(Panel().GetWidth(), Tutor::kWidth);
    EXPECT_GT(Panel().GetHeight(), 400);
    // Once it runs, the item is not offered again; Close ends it and hides the panel.
    m_form->FindMenuItem("TasksMI")->Click();
    EXPECT_FALSE(item->GetEnabled());
    Panel().Close();
    Pump();
    EXPECT_EQ(MenuSessions(), 0);
    EXPECT_FALSE(Panel().IsVisible());
}

TEST_F(TutorCommandsTest, TheToolBarButtonShowsThePanel)
{
    OpenPhoto();
    m_form->States().UpdateCommandStates(m_form->GetActiveFrame(), false);
    GcButton* button = m_form->ToolBars().TaskAssistantButton;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled());
    const GPoint at = button->ClientToScreen(GPoint(button->GetWidth() / 2, button->GetHeight() / 2));
    m_display->InjectMouseMove(at.x, at.y);
    Pump();
    m_display->InjectButton(at.x, at.y, 1, true);
    m_display->InjectButton(at.x, at.y, 1, false);
    Pump();
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_TRUE(Panel().IsVisible());
    // While it runs the button is not offered again.
    EXPECT_FALSE(button->IsEnabled());
}

TEST_F(TutorCommandsTest, ATaskItemStartsItsPageOnTheActivePicture)
{
    BV::Picture* picture = OpenPhoto();
    ASSERT_NE(picture, nullptr);
    m_form->FindMenuItem("TasksMI")->Click();
    TMenuItem* item = m_form->FindMenuItem("Tutor0102MI");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTag(), 2);
    EXPECT_TRUE(item->GetEnabled());
    item->Click();
    Pump();
    EXPECT_EQ(MenuSessions(), 1);
    ASSERT_NE(picture->FindModalSession(BV::Session::TypeTutorPageModal), nullptr);
    ASSERT_NE(picture->FindModalSession(BV::Session::TypeEffectModal), nullptr);
    EXPECT_EQ(CurrentEffect(picture)->GetId(), 41);
    EXPECT_EQ(m_tools->GetCurrentModeId(), 4);
    EXPECT_EQ(Panel().GetPage(), 2);
    // While the page runs no other task is offered; a second start changes nothing.
    m_form->FindMenuItem("TasksMI")->Click();
    EXPECT_FALSE(m_form->FindMenuItem("Tutor01MI")->GetEnabled());
    EXPECT_FALSE(Commands().StartTutorPage(3));
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_EQ(Panel().GetPage(), 2);
    EXPECT_EQ(picture->GetModalSessionCount(), 3);
}

TEST_F(TutorCommandsTest, StartingPagesWhileTheMenuRunsStartsNoSecondMenu)
{
    BV::Picture* picture = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(0));
    ASSERT_TRUE(Commands().StartTutorPage(4));
    EXPECT_EQ(MenuSessions(), 1);
    Commands().PopTutorPages(false);
    ASSERT_TRUE(Commands().StartTutorPage(3));
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_EQ(Panel().GetPage(), 3);
    Commands().PopTutorPages(false);
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
}

TEST_F(TutorCommandsTest, ALinkWithoutAPictureStartsTheMenuOnly)
{
    CategoryDlg* exposure = Panel().GetCategoryDlg(0);
    auto* link = dynamic_cast<GcTextLink*>(exposure->GetChildren().front());
    ASSERT_NE(link, nullptr);
    exposure->LinkClick(link);
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_EQ(Panel().GetPage(), 0);
}

TEST_F(TutorCommandsTest, TheLightingPageIsOneUndoStepThatUndoesExactly)
{
    BV::Picture* picture = OpenPhoto();
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    ASSERT_TRUE(Commands().StartTutorPage(2));
    auto* page = dynamic_cast<OptLightDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    Effect* balance = CurrentEffect(picture);
    ASSERT_NE(balance, nullptr);
    // The shadows' slider at -40: the three channels of the shadows, and the picture follows.
    page->TbLow->SetPos(-40, true);
    for (const char* key : {"LowRed", "LowGreen", "LowBlue"})
        EXPECT_EQ(IntParam(balance, key), -40) << key;
    for (const char* key : {"MedRed", "HighBlue"})
        EXPECT_EQ(IntParam(balance, key), 0) << key;
    WaitForParamsStep();
    const std::vector<uint32_t> changed = Pixels(*picture->GetLayer(0));
    EXPECT_NE(changed, before);

    page->TbHigh->SetPos(30, true);
    EXPECT_EQ(IntParam(balance, "HighGreen"), 30);
    // Applied right away, the change still waiting is part of the step.
    Commands().PopTutorPages(true);
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(CurrentEffect(picture), nullptr);
    const std::vector<uint32_t> applied = Pixels(*picture->GetLayer(0));
    EXPECT_NE(applied, changed);
    ASSERT_EQ(UndoCount(picture), 1u);
    EXPECT_EQ(picture->GetUndoName(), GString("Optimize lighting (Task Assistant)"));
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), applied);
}

TEST_F(TutorCommandsTest, CancelTakesBackTheWholePage)
{
    BV::Picture* picture = OpenPhoto();
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    ASSERT_TRUE(Commands().StartTutorPage(2));
    Commands().TutorSetEffectParam(1, 50);
    Commands().TutorControlCommand(4);
    WaitForParamsStep();
    EXPECT_NE(Pixels(*picture->GetLayer(0)), before);
    Panel().GetPageFooter()->GetCancelButton()->Select();
    Pump();
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
    EXPECT_EQ(UndoCount(picture), 0u);
    EXPECT_EQ(Panel().GetPage(), 0);
}

TEST_F(TutorCommandsTest, AutoExposureResetsTheEffectAndStaysUnderTheNextChange)
{
    BV::Picture* picture = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(2));
    Effect* balance = CurrentEffect(picture);
    Commands().TutorSetEffectParam(0, 60);
    WaitForParamsStep();
    Commands().TutorControlCommand(4);
    // The effect went back to its defaults; the correction is on the layer.
    EXPECT_EQ(IntParam(balance, "LowRed"), 0);
    const std::vector<uint32_t> corrected = Pixels(*picture->GetLayer(0));
    // The reset's own step does not take the correction back when it comes.
    WaitForParamsStep();
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), corrected);
    // The same correction as the menu's automatic exposure on the untouched picture.
    std::unique_ptr<BV::Picture> reference(MakePhoto(120, 90));
    ASSERT_TRUE(reference->PushDefaultModalSession());
    ASSERT_TRUE(PictureCommands::AutoContrast(*reference));
    EXPECT_EQ(corrected, Pixels(*reference->GetLayer(0)));
    // A slider moved afterwards works on the corrected pixels: back at 0 it gives them again.
    Commands().TutorSetEffectParam(2, 40);
    WaitForParamsStep();
    EXPECT_NE(Pixels(*picture->GetLayer(0)), corrected);
    Commands().TutorSetEffectParam(2, 0);
    WaitForParamsStep();
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), corrected);
    Commands().PopTutorPages(true);
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), corrected);
    EXPECT_EQ(UndoCount(picture), 1u);
}

TEST_F(TutorCommandsTest, TheSharpnessPageSendsTheStrength)
{
    BV::Picture* picture = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(4));
    Effect* sharpen = CurrentEffect(picture);
    ASSERT_NE(sharpen, nullptr);
    EXPECT_EQ(sharpen->GetId(), 13);
    auto* page = dynamic_cast<OptSharpenDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->BtSharpStrong->IsDown());
    EXPECT_EQ(IntParam(sharpen, "Sharp"), 2);
    page->BtSharpLight->Select();
    EXPECT_EQ(IntParam(sharpen, "Sharp"), 0);
    page->BtSharpMedium->Select();
    EXPECT_EQ(IntParam(sharpen, "Sharp"), 1);
}

TEST_F(TutorCommandsTest, TheRedEyePageHandsTheSixthBrushToTheRedEyeTool)
{
    BV::Picture* picture = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(1));
    EXPECT_EQ(m_tools->GetCurrentModeId(), 101);
    EXPECT_EQ(BrushNameOfTool(), m_brushes.Get().GetBrush(5).GetName());
    Commands().TutorControlCommand(0);
    EXPECT_EQ(BrushNameOfTool(), m_brushes.Get().GetBrush(3).GetName());
    Commands().TutorControlCommand(3);
    EXPECT_EQ(BrushNameOfTool(), m_brushes.Get().GetBrush(6).GetName());
    Commands().PopTutorPages(false);
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
}

TEST_F(TutorCommandsTest, CancelAfterPaintingRedEyesGivesThePictureBack)
{
    BV::Picture* picture = OpenPhoto();
    // Red enough for the red-eye brush on its left half.
    PixMapARGB32& map = *picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 60; ++x)
            *map.GetPixelPtr(x, y) = 0xFFD02020u;
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    ASSERT_TRUE(Commands().StartTutorPage(1));
    ToolMode* tool = m_tools->GetCurrentMode(false);
    ASSERT_NE(tool, nullptr);
    TPicFrame* frame = m_form->GetActiveFrame();
    for (int y : {30, 50})
    {
        tool->OnMouseDown(frame, GPoint(10, y), GPoint(10, y), ToolMode::LeftButton, ToolMode::ButtonLeft);
        for (int x = 12; x <= 50; x += 4)
            tool->OnMouseMove(frame, GPoint(x, y), GPoint(x, y), ToolMode::LeftButton);
        tool->OnMouseUp(frame, GPoint(50, y), GPoint(50, y), 0, ToolMode::ButtonLeft);
        Pump();
    }
    EXPECT_NE(Pixels(*picture->GetLayer(0)), before) << "the red-eye brush changed nothing";
    Panel().CancelPage();
    Pump();
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
    EXPECT_EQ(picture->GetLayer(0)->GetEffect(), nullptr);
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
    EXPECT_EQ(UndoCount(picture), 0u);
}

TEST_F(TutorCommandsTest, BrushCommandsWithoutTheirBrushChangeNothing)
{
    OpenPhoto();
    ASSERT_TRUE(Core::SetToolMode(13, false));
    // A set of six brushes: commands 0 to 2 find theirs, command 3 (brush 6) does not.
    while (m_brushes.Get().GetCount() > 6)
        m_brushes.Get().RemoveBrush(m_brushes.Get().GetBrush(m_brushes.Get().GetCount() - 1).GetName());
    Commands().TutorControlCommand(2);
    const GString kept = BrushNameOfTool();
    EXPECT_EQ(kept, m_brushes.Get().GetBrush(5).GetName());
    Commands().TutorControlCommand(3);
    EXPECT_EQ(BrushNameOfTool(), kept);
}

TEST_F(TutorCommandsTest, ControlCommandsOfTheLassoAndThePictureGeometry)
{
    BV::Picture* picture = OpenPhoto(40, 30);
    ASSERT_TRUE(Core::SetToolMode(6, false));
    auto* lasso = dynamic_cast<SelLassoToolMode*>(m_tools->GetCurrentMode(false));
    ASSERT_NE(lasso, nullptr);
    Commands().TutorControlCommand(10);
    EXPECT_TRUE(lasso->IsLiveWire());
    Commands().TutorControlCommand(9);
    EXPECT_FALSE(lasso->IsLiveWire());

    const uint32_t corner = *picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0);
    const uint32_t right = *picture->GetLayer(0)->GetPixels()->GetPixelPtr(39, 0);
    Commands().TutorControlCommand(11);
    EXPECT_EQ(picture->GetSize(), GPoint(30, 40));
    // Turned left: the top right corner comes to the top left.
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0), right);
    Commands().TutorControlCommand(12);
    EXPECT_EQ(picture->GetSize(), GPoint(40, 30));
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0), corner);
    Commands().TutorControlCommand(13);
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(39, 29), corner);
    Commands().TutorControlCommand(13);
    Commands().TutorControlCommand(15);
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(39, 0), corner);
    Commands().TutorControlCommand(15);
    Commands().TutorControlCommand(16);
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 29), corner);
    EXPECT_EQ(UndoCount(picture), 7u);
}

TEST_F(TutorCommandsTest, AnUnknownControlCommandOnlyTraces)
{
    BV::Picture* picture = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(4));
    const GParamSet params = ParamsOf(CurrentEffect(picture));
    const std::vector<uint32_t> pixels = Pixels(*picture->GetLayer(0));
    for (int command : {17, -1, 200})
    {
        m_traces.clear();
        Commands().TutorControlCommand(command);
        EXPECT_EQ(m_traces, std::vector<std::string>{"[Tutor] Unkown tutor page control command: " +
                                                     std::to_string(command)});
    }
    EXPECT_TRUE(ParamsOf(CurrentEffect(picture)) == params);
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), pixels);
    EXPECT_EQ(UndoCount(picture), 0u);
}

TEST_F(TutorCommandsTest, ParameterCommandsSetTheirKeys)
{
    BV::Picture* picture = OpenPhoto();
    // Brightness and contrast carries a float "Gamma" beside its integers.
    ASSERT_TRUE(Core::StartEffectSession(4, 6, -1));
    Effect* effect = CurrentEffect(picture);
    ASSERT_NE(effect, nullptr);
    Commands().TutorSetEffectParam(5, 150);
    EXPECT_FLOAT_EQ(FloatParam(effect, "Gamma"), 1.5f);
    Commands().TutorSetEffectParam(3, -77);
    EXPECT_EQ(IntParam(effect, "Brightness"), -77);
    Commands().TutorSetEffectParam(4, 31);
    EXPECT_EQ(IntParam(effect, "Contrast"), 31);
    // Unknown numbers do nothing.
    const GParamSet params = ParamsOf(effect);
    for (int command : {28, -1, 99})
        Commands().TutorSetEffectParam(command, 5);
    EXPECT_TRUE(ParamsOf(effect) == params);
    ASSERT_TRUE(Core::EndEffectSession(Core::EndDrop, false));

    ASSERT_TRUE(Core::StartEffectSession(4, 41, -1));
    effect = CurrentEffect(picture);
    Commands().TutorSetEffectParam(1, 20);
    for (const char* key : {"MedRed", "MedGreen", "MedBlue"})
        EXPECT_EQ(IntParam(effect, key), 20) << key;
    for (const char* key : {"LowRed", "HighBlue"})
        EXPECT_EQ(IntParam(effect, key), 0) << key;
    ASSERT_TRUE(Core::EndEffectSession(Core::EndDrop, false));

    // Without an effect on the current layer, nothing happens and nothing is raised.
    const std::vector<uint32_t> pixels = Pixels(*picture->GetLayer(0));
    for (int command : {0, 5, 27})
        Commands().TutorSetEffectParam(command, 10);
    for (int command : {4, 5, 6, 7, 8})
        Commands().TutorControlCommand(command);
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), pixels);
    EXPECT_EQ(UndoCount(picture), 0u);
}

TEST_F(TutorCommandsTest, APageAppliedWhileAnotherPictureIsActiveEndsOnlyItsOwnPicture)
{
    BV::Picture* first = OpenPhoto();
    const std::vector<uint32_t> firstBefore = Pixels(*first->GetLayer(0));
    // The brush page keeps its picture's page session on top: another window may come to the front.
    ASSERT_TRUE(Commands().StartTutorPage(1));
    ASSERT_TRUE(first->Execute(new (std::nothrow) ActnSelectionRectangle(first, 0, GRect(2, 2, 20, 20), 0)));
    BV::Picture* second = OpenPhoto(80, 60);
    ASSERT_NE(second, first);
    ASSERT_EQ(m_form->GetActivePicture(), second);
    ASSERT_NE(first->FindModalSession(BV::Session::TypeTutorPageModal), nullptr);
    const std::vector<uint32_t> secondBefore = Pixels(*second->GetLayer(0));
    EXPECT_EQ(Commands().FindTutorPagePicture(), first);
    Panel().ApplyPage();
    EXPECT_EQ(first->GetModalSessionCount(), 1);
    EXPECT_EQ(second->GetModalSessionCount(), 1);
    ASSERT_EQ(UndoCount(first), 1u);
    EXPECT_EQ(first->GetUndoName(), GString("Remove red eyes (Task Assistant)"));
    EXPECT_TRUE(first->HasSelection());
    EXPECT_EQ(Pixels(*second->GetLayer(0)), secondBefore);
    EXPECT_EQ(UndoCount(second), 0u);
    EXPECT_FALSE(second->HasSelection());
    EXPECT_EQ(Panel().GetPage(), 0);
    ASSERT_TRUE(first->Undo());
    EXPECT_FALSE(first->HasSelection());
    EXPECT_EQ(Pixels(*first->GetLayer(0)), firstBefore);
    // Nothing runs any more: another Apply does nothing.
    Panel().ApplyPage();
    EXPECT_EQ(UndoCount(first), 0u);
}

TEST_F(TutorCommandsTest, AnotherWindowBroughtToTheFrontEndsAnEffectPage)
{
    BV::Picture* first = OpenPhoto();
    const std::vector<uint32_t> before = Pixels(*first->GetLayer(0));
    ASSERT_TRUE(Commands().StartTutorPage(2));
    Commands().TutorSetEffectParam(0, -40);
    WaitForParamsStep();
    // The effect on top of the page is ended as the picture's window is left, and the page with it.
    OpenPhoto(80, 60);
    EXPECT_EQ(first->GetModalSessionCount(), 1);
    EXPECT_EQ(Pixels(*first->GetLayer(0)), before);
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(Commands().FindTutorPagePicture(), nullptr);
}

TEST_F(TutorCommandsTest, ClosingThePicturesWindowEndsItsPage)
{
    BV::Picture* first = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(1));
    ASSERT_TRUE(first->Execute(new (std::nothrow) ActnSelectionRectangle(first, 0, GRect(2, 2, 20, 20), 0)));
    first->SetModified(false);
    BV::Picture* second = OpenPhoto(80, 60);
    ASSERT_NE(second, nullptr);
    // The page's window closes while another picture stays open.
    TPicFrame* frame = nullptr;
    for (SkinForm* form : m_form->FramePanel->GetFrames())
        if (auto* f = dynamic_cast<TPicFrame*>(form); f && f->GetPicture() == first)
            frame = f;
    ASSERT_NE(frame, nullptr);
    frame->CloseWindow();
    Pump();
    EXPECT_EQ(OpenPictures().size(), 1u);
    // The panel is back on its menu, the menu session runs on for the other picture.
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(Panel().GetPageDlg(), nullptr);
    EXPECT_FALSE(m_sessions.HasSession(BV::Session::TypeTutorPageModal));
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_TRUE(Commands().StartTutorPage(4));
    EXPECT_EQ(Panel().GetPage(), 4);
}

TEST_F(TutorCommandsTest, APageThatCannotBeBuiltIsTakenBackAtOnce)
{
    BV::Picture* picture = OpenPhoto();
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    // Page 15's session starts (the zoom tool), but this program has no page 15 yet.
    EXPECT_FALSE(Commands().StartTutorPage(15));
    EXPECT_TRUE(Traced("[Tutor] Error while loading tutor page dialog: TUTOR_ROTATE_PICTURE"));
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
    EXPECT_FALSE(m_sessions.HasSession(BV::Session::TypeTutorPageModal));
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
    EXPECT_EQ(UndoCount(picture), 0u);
    EXPECT_EQ(Panel().GetPage(), 0);
    // The menu stays, and a page that is there starts next.
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_TRUE(Commands().StartTutorPage(3));
}

TEST_F(TutorCommandsTest, TheAssistantRequestOpensItsFileAndStartsItsTask)
{
    const std::string file = WritePhoto("rose.png");
    HandOverRequest request;
    request.code = kHandOverAssistant;
    request.file = file.c_str();
    request.page = 9;
    m_form->Files().HandleHandOverRequest(request);
    Pump();
    BV::Picture* picture = m_form->GetActivePicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSize(), GPoint(64, 48));
    EXPECT_EQ(Panel().GetMenuGroup(), 1);
    EXPECT_EQ(Panel().GetPage(), 1);
    EXPECT_NE(picture->FindModalSession(BV::Session::TypeTutorPageModal), nullptr);
    EXPECT_EQ(m_tools->GetCurrentModeId(), 101);
}

TEST_F(TutorCommandsTest, AnAssistantRequestWhoseFileDoesNotOpenStartsNoTaskOnAnotherPicture)
{
    BV::Picture* other = OpenPhoto();
    HandOverRequest request;
    request.code = kHandOverAssistant;
    request.file = (m_dir + "missing.jpg").c_str();
    request.page = 12;
    m_form->Files().HandleHandOverRequest(request);
    Pump();
    EXPECT_EQ(m_form->GetActivePicture(), other);
    EXPECT_EQ(other->GetModalSessionCount(), 1);
    EXPECT_EQ(MenuSessions(), 0);
}

TEST_F(TutorCommandsTest, TheSiblingProgramsRequests)
{
    const std::string file = WritePhoto("vantor.png");
    // Opening with a category: the sibling's picture, the category shown, the menu without a page.
    HandOverRequest open;
    open.code = kHandOverVantorOpen;
    open.file = file.c_str();
    open.mode = 2;
    m_form->Files().HandleHandOverRequest(open);
    Pump();
    BV::Picture* picture = m_form->GetActivePicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetKind(), BV::VantorPicture::Kind);
    EXPECT_EQ(Panel().GetMenuGroup(), 2);
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_EQ(Panel().GetPage(), 0);
    // The same file again only comes to the front: its task is not started.
    OpenPhoto();
    open.mode = 1;
    open.page = 9;
    m_form->Files().HandleHandOverRequest(open);
    Pump();
    EXPECT_EQ(m_form->GetActivePicture(), picture);
    EXPECT_EQ(OpenPictures().size(), 2u);
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(Panel().GetMenuGroup(), 2);
    Panel().Close();

    // Starting with "quickopt" and no file: category 1 and the menu only.
    HandOverRequest start;
    start.code = kHandOverVantorStart;
    start.mode = 1;
    m_form->Files().HandleHandOverRequest(start);
    Pump();
    EXPECT_EQ(Panel().GetMenuGroup(), 1);
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_EQ(Panel().GetPage(), 0);
    Panel().Close();
    // "redeyes" without a file names a task only, which this request does not read: nothing.
    start.mode = 0;
    start.page = 9;
    m_form->Files().HandleHandOverRequest(start);
    Pump();
    EXPECT_EQ(MenuSessions(), 0);
    EXPECT_EQ(OpenPictures().size(), 2u);
}

TEST_F(TutorCommandsTest, TheTasksOfOtherProgramsPickTheirCategory)
{
    OpenPhoto();
    Commands().StartTutorTask(1);
    EXPECT_EQ(Panel().GetMenuGroup(), 2);
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(MenuSessions(), 1);
    // Task 12 keeps the category and starts page 2.
    Commands().StartTutorTask(12);
    EXPECT_EQ(Panel().GetMenuGroup(), 2);
    EXPECT_EQ(Panel().GetPage(), 2);
    Commands().PopTutorPages(false);
    Commands().StartTutorTask(10);
    EXPECT_EQ(Panel().GetMenuGroup(), 1);
    EXPECT_EQ(Panel().GetPage(), 4);
}

} // namespace
