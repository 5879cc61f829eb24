// The main window's task-assistant commands with the program's own effects, tools and a brush set:
// the task table, the menu session and the page sessions started from the Tasks menu, the links and
// other programs' requests; the control and parameter commands the pages send; Apply and Cancel of
// a page, also while another picture is active.
#include "CommandStates.h"
#include "FileCommands.h"
#include "MainFormFixture.h"
#include "PaintToolSupport.h"

#include "ActnSelectionRectangle.h"
#include "BrightenAreasDlg.h"
#include "Brush.h"
#include "CanvoriaDlg.h"
#include "CategoryDlg.h"
#include "CloneDlg.h"
#include "CropPictureDlg.h"
#include "DrawnAreaReceiver.h"
#include "EffectModalSession.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "ExtractObjectsDlg.h"
#include "FxCanvoria.h"
#include "GImageLoaderPNG.h"
#include "GParamSet.h"
#include "GcButton.h"
#include "GcCheckBox.h"
#include "GcComboBox.h"
#include "GcNumEdit.h"
#include "GcTextLink.h"
#include "GcTrackBar.h"
#include "HandOverRequest.h"
#include "Layer.h"
#include "LoaderImageSource.h"
#include "LoaderSrv.h"
#include "OptLightDlg.h"
#include "OptSharpenDlg.h"
#include "PageSizeDlg.h"
#include "PictureCommands.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "PlainToolMode.h"
#include "RStr.h"
#include "RectOvOb.h"
#include "RotatePictureDlg.h"
#include "ScalePictureDlg.h"
#include "SelLassoToolMode.h"
#include "Selection.h"
#include "SmartErase.h"
#include "TFxCanvoriaDlg.h"
#include "TListBox.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "ToolBarCommands.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"
#include "Tutor.h"
#include "TutorCommands.h"
#include "TutorPageFooter.h"
#include "TutorPageTable.h"
#include "VantorPicture.h"
#include "XComboBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Every pixel of the layer.
std::vector<uint32_t> Pixels(const BV::Layer& layer)
{
    const PixMapARGB32& map = *layer.GetPixels();
    // The pixels are read as one run of width * height words, which relies on rows that follow
    // each other without padding. Pixel (x, y) is then element y * width + x, the index the clone
    // page's test uses with its width of 120.
    const auto* p = reinterpret_cast<const uint32_t*>(map.GetBits());
    return std::vector<uint32_t>(p, p + size_t(map.GetWidth()) * size_t(map.GetHeight()));
}

// A photo-like picture: dark, mid and light tones, reds and greens.
BV::Picture* MakePhoto(int width, int height)
{
    // The caller takes the picture over: OpenPhoto passes it on to a window, other callers hold it
    // in a unique_ptr.
    auto* picture = new BV::Picture(GPoint(width, height));
    PixMapARGB32& map = *picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The channels are packed by shifts without masking, so none may pass 255. Red stays
            // below 30 + 150 + 18 = 198, green below 160 and blue below 110. The tones depend on
            // nothing but the position and the size, so two photos of one size are equal pixel for
            // pixel.
            const int r = 30 + (x * 150) / width + (y % 7) * 3;
            const int g = 40 + (y * 120) / height;
            const int b = 60 + ((x + y) * 50) / (width + height);
            *map.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return picture;
}

// Runs the main window with real loader, effect, tool and brush services. SetUp registers them
// with Core and with the form's services before the window is made, and TearDown undoes this in
// the opposite direction. The helpers read the state the tests compare: sessions, effect
// parameters, undo steps, brush names and trace lines.
class TutorCommandsTest : public mainformtest::MainFormFixture
{
  protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // A fatal failure in the base's SetUp returns from that function only, so it has to be
        // asked for here before the rest is built on top of it.
        if (HasFatalFailure())
            return;
        m_core = std::make_unique<Core>();
        m_dir = testenv::MakeScratchDir("tutor");
        m_loader = std::make_unique<LoaderSrv>(GFileName((m_dir + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(m_loader.get());
        m_images = std::make_unique<LoaderImageSource>(*m_loader);
        GImageSource::SetInstance(m_images.get());
        Core::SetEffectSrv(&m_effects);
        // The services go both to Core, where static calls such as Core::SetToolMode find them,
        // and to m_formServices for the form. Both must be filled before MakeForm.
        m_tools = std::make_unique<ToolModeSrv>(GetToolModes());
        Core::SetToolModeSrv(m_tools.get());
        m_formServices.loader = m_loader.get();
        m_formServices.effects = &m_effects;
        m_formServices.tools = m_tools.get();
        m_formServices.brushes = &m_brushes.Get();
        // The listener keeps a pointer to this fixture, so TearDown takes it away before anything
        // else.
        SetDebugTraceListener([this](const GString& message) { m_traces.push_back(message.GetData()); });
        MakeForm(10, 10, 1000, 760);
        m_form->Show();
        Pump();
    }
    void TearDown() override
    {
        SetDebugTraceListener(nullptr);
        // There may be no form if SetUp stopped early; the services below are released all the
        // same.
        if (m_form)
        {
            // What a page left open goes without questions.
            for (BV::Picture* picture : OpenPictures())
            {
                // Sessions are cancelled from the top down until the picture's default session is
                // on top. An effect lying over a page goes first, then the page itself.
                while (picture->GetTopModalSession() &&
                       picture->GetTopModalSession()->GetType() != BV::Session::TypeDefaultModal)
                    picture->PopModalSession(BV::Picture::PopCancel);
                // The mark is cleared last, after the cancelled sessions, so that CloseForm finds
                // a picture with nothing to save.
                picture->SetModified(false);
            }
        }
        // The window goes before the services it was given. After that each Core pointer is
        // cleared before the object behind it is destroyed, so that Core does not point at a dead
        // service.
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
        // The form hands out a vector the caller has to delete, hence the unique_ptr. A null
        // answer becomes an empty list, so callers can loop over the result without a check.
        std::unique_ptr<std::vector<BV::Picture*>> pictures(m_form->GetOpenPictures());
        return pictures ? *pictures : std::vector<BV::Picture*>();
    }
    BV::Picture* OpenPhoto(int width = 120, int height = 90)
    {
        // The window takes the new picture over. Tests use the returned pointer for as long as the
        // window is open and must not delete it.
        TPicFrame* frame = m_form->Files().OpenPictureWindow(MakePhoto(width, height));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a pointer. A failed open therefore gives nullptr to the caller.
        EXPECT_NE(frame, nullptr);
        Pump();
        return frame ? frame->GetPicture() : nullptr;
    }
    TutorCommands& Commands() const { return m_form->TaskAssistant(); }
    Tutor& Panel() const { return *m_form->TutorPanel; }
    int MenuSessions() const
    {
        int n = 0;
        // The comparison adds 1 for a menu session and 0 for another one. The menu is found in the
        // session service's list, not in a picture's modal sessions, so it does not count in
        // GetModalSessionCount.
        for (BV::Session* session : m_sessions.GetSessions())
            n += session->GetType() == BV::Session::TypeTutorMenu;
        return n;
    }
    Effect* CurrentEffect(BV::Picture* picture) const
    {
        // Null for a missing picture, for a picture without a current layer and for a layer
        // without an effect, so tests can also use it to show that an effect has gone.
        return picture && picture->GetCurrentLayer() ? picture->GetCurrentLayer()->GetEffect() : nullptr;
    }
    GParamSet ParamsOf(Effect* effect) const
    {
        // Without an effect the set stays empty, which lets IntParam and FloatParam be called with
        // null.
        GParamSet params;
        if (effect)
            effect->SaveParamsToSet(params);
        return params;
    }
    int IntParam(Effect* effect, const char* key) const
    {
        // The start value is one that no test expects, so a key that is not filled in cannot pass
        // for a real setting such as 0.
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
        // The fixture's clock is moved 50 past the delay, and Pump then lets the due step run.
        // Parameters can be read right after a change, but the layer's pixels need this wait.
        m_clock.Advance(EffectModalSession::kParamsStepDelay + 50);
        Pump();
    }
    size_t UndoCount(BV::Picture* picture) const
    {
        // The list belongs to the session on top. While a page runs, that is not the picture's own
        // list, so the tests that expect one step for a whole page count after the page has ended.
        return picture->GetTopModalSession()->GetUndoList().size();
    }
    GString BrushNameOfTool() const
    {
        ToolMode* tool = m_tools->GetCurrentMode(false);
        // No current tool, or a tool whose brush is not a Brush, gives an empty name instead of a
        // failure.
        const auto* brush = tool ? dynamic_cast<const Brush*>(tool->GetToolBrush()) : nullptr;
        return brush ? brush->GetName() : GString();
    }
    bool Traced(const std::string& text) const
    {
        // A part of a line is enough for a match, so a test need not know the whole message.
        return std::any_of(m_traces.begin(), m_traces.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::string WritePhoto(const std::string& name)
    {
        // The picture is only needed for the saving and is deleted at the end. Its 64 x 48 differs
        // from OpenPhoto's 120 x 90, so the request test can tell by the size that the file was
        // opened.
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
    // Held by value and registered by address: TearDown clears Core's pointer to it, but there is
    // nothing to reset.
    EffectSrv m_effects{GetLibraryEffects()};
    std::unique_ptr<ToolModeSrv> m_tools;
    // The trace lines in the order they came. A test that compares the whole list clears it first.
    std::vector<std::string> m_traces;
};

TEST(TutorTaskTable, EachTaskHasItsCategoryAndPage)
{
    // Category 0 leaves the panel's category as it is, and page 0 starts no page. Task 12 is {0,
    // 2}: page 2 in whatever category is shown. Task 1 is {2, 0}: category 2 with the menu only.
    // The last rows go past the table with 21, -1 and 255, and these give 0 for both.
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
        // Names the task in a failure message, as all rows run through the same two checks.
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
    // The click on the menu is what brings its items' states up to date, so it is repeated after
    // each change before an item's state is read.
    m_form->FindMenuItem("TasksMI")->Click();
    EXPECT_TRUE(item->GetEnabled());
    item->Click();
    Pump();
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_TRUE(Panel().IsVisible());
    // Page 0 is the menu itself: the session runs and the panel is visible, but no task has been
    // started.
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
    // The button takes its state from this update, not from a menu click, so the test asks for it
    // once the picture is open.
    m_form->States().UpdateCommandStates(m_form->GetActiveFrame(), false);
    GcButton* button = m_form->ToolBars().TaskAssistantButton;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled());
    // The middle of the button in screen coordinates. The pointer's move is delivered by its own
    // Pump before the press, so the button has seen the pointer arrive when it is pressed.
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
    // The item's tag is the page it starts: 2 here, and the panel shows page 2 after the click.
    EXPECT_EQ(item->GetTag(), 2);
    EXPECT_TRUE(item->GetEnabled());
    item->Click();
    Pump();
    EXPECT_EQ(MenuSessions(), 1);
    // The task puts two sessions on the picture, the page's and, above it, that of the page's
    // effect. The effect and the tool checked next belong to page 2: effect 41 and tool 4.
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
    // The picture's default session, the page and its effect make three. A refused start that had
    // left something behind would show here as a fourth.
    EXPECT_EQ(picture->GetModalSessionCount(), 3);
}

TEST_F(TutorCommandsTest, StartingPagesWhileTheMenuRunsStartsNoSecondMenu)
{
    BV::Picture* picture = OpenPhoto();
    // Page 0 starts the menu session alone. The pages that follow have to find it running and use
    // it.
    ASSERT_TRUE(Commands().StartTutorPage(0));
    ASSERT_TRUE(Commands().StartTutorPage(4));
    EXPECT_EQ(MenuSessions(), 1);
    // Cancelling ends the page but not the menu, so the next page starts while the menu is still
    // there.
    Commands().PopTutorPages(false);
    ASSERT_TRUE(Commands().StartTutorPage(3));
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_EQ(Panel().GetPage(), 3);
    Commands().PopTutorPages(false);
    // One session is the picture's default one: the page and its effect are gone.
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
}

TEST_F(TutorCommandsTest, ALinkWithoutAPictureStartsTheMenuOnly)
{
    // The first child of the first category is taken as its first link; the cast makes the test
    // stop if the dialog begins with something else.
    CategoryDlg* exposure = Panel().GetCategoryDlg(0);
    auto* link = dynamic_cast<GcTextLink*>(exposure->GetChildren().front());
    ASSERT_NE(link, nullptr);
    // The link stands for a task, but with no window open there is no picture to start its page
    // on. What is left of the click is the menu session.
    exposure->LinkClick(link);
    EXPECT_EQ(MenuSessions(), 1);
    EXPECT_EQ(Panel().GetPage(), 0);
}

TEST_F(TutorCommandsTest, TheLightingPageIsOneUndoStepThatUndoesExactly)
{
    BV::Picture* picture = OpenPhoto();
    // The exact pixels before the page, to show that undoing brings back the same values and not
    // just a similar look.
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
    // The parameters above were there at once; the rendered layer comes with the delayed step.
    WaitForParamsStep();
    const std::vector<uint32_t> changed = Pixels(*picture->GetLayer(0));
    EXPECT_NE(changed, before);

    // No wait follows this second move. Its step is still due when the page is applied, which is
    // the case checked below.
    page->TbHigh->SetPos(30, true);
    EXPECT_EQ(IntParam(balance, "HighGreen"), 30);
    // Applied right away, the change still waiting is part of the step.
    Commands().PopTutorPages(true);
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(CurrentEffect(picture), nullptr);
    const std::vector<uint32_t> applied = Pixels(*picture->GetLayer(0));
    // Different pixels from those after the first slider show that the waiting change was rendered
    // into the result and not dropped.
    EXPECT_NE(applied, changed);
    // Two slider moves gave one step: the page's own steps are folded into a single one under the
    // page's name.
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
    // Two kinds of change are made, a parameter of the effect and the automatic exposure, which
    // alters the layer under the effect. Cancelling has to take back both, so removing the effect
    // alone would not be enough.
    Commands().TutorSetEffectParam(1, 50);
    Commands().TutorControlCommand(4);
    WaitForParamsStep();
    EXPECT_NE(Pixels(*picture->GetLayer(0)), before);
    // Goes through the footer's button, as a user would, rather than calling CancelPage.
    Panel().GetPageFooter()->GetCancelButton()->Select();
    Pump();
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
    // The cancelled page leaves no step, so a user cannot redo or undo something that was never
    // applied.
    EXPECT_EQ(UndoCount(picture), 0u);
    EXPECT_EQ(Panel().GetPage(), 0);
}

TEST_F(TutorCommandsTest, AutoExposureResetsTheEffectAndStaysUnderTheNextChange)
{
    BV::Picture* picture = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(2));
    Effect* balance = CurrentEffect(picture);
    // The shadows are moved first so that the reset has something to undo: LowRed stands at 60
    // before the command and at 0 after it.
    Commands().TutorSetEffectParam(0, 60);
    WaitForParamsStep();
    Commands().TutorControlCommand(4);
    // The effect went back to its defaults; the correction is on the layer.
    EXPECT_EQ(IntParam(balance, "LowRed"), 0);
    // Read without waiting, since the correction goes onto the layer at once. The delayed step of
    // the parameter reset is still to come.
    const std::vector<uint32_t> corrected = Pixels(*picture->GetLayer(0));
    // The reset's own step does not take the correction back when it comes.
    WaitForParamsStep();
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), corrected);
    // The same correction as the menu's automatic exposure on the untouched picture.
    std::unique_ptr<BV::Picture> reference(MakePhoto(120, 90));
    // This picture has no window, so the test gives it its default session itself before the
    // command runs on it.
    ASSERT_TRUE(reference->PushDefaultModalSession());
    ASSERT_TRUE(PictureCommands::AutoContrast(*reference));
    // The photo has the size of OpenPhoto's default, so both started from the same pixels.
    // Equality also shows that the shadows' 60 from before did not enter the correction.
    EXPECT_EQ(corrected, Pixels(*reference->GetLayer(0)));
    // A slider moved afterwards works on the corrected pixels: back at 0 it gives them again.
    Commands().TutorSetEffectParam(2, 40);
    WaitForParamsStep();
    EXPECT_NE(Pixels(*picture->GetLayer(0)), corrected);
    // Moving the slider back must render from the corrected layer. If the effect still held the
    // pixels from before the correction, 0 would give the untouched photo here.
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
    // The strong button is down from the start and agrees with the effect's value 2. The buttons
    // stand for 0 (light), 1 (medium) and 2 (strong).
    EXPECT_TRUE(page->BtSharpStrong->IsDown());
    EXPECT_EQ(IntParam(sharpen, "Sharp"), 2);
    // The strength is sent during the click: the parameter is read right after it, without a Pump
    // or a step of the clock.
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
    // Index 5 is the sixth brush, handed over as the page starts. The commands below count on from
    // index 3: command 0 takes brush 3 and command 3 takes brush 6.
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
    // Columns 0 to 59, the left half of the 120. It is done before the copy is taken and before
    // the page starts, so Cancel has to bring back the red pixels, not the original photo.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 60; ++x)
            *map.GetPixelPtr(x, y) = 0xFFD02020u;
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    ASSERT_TRUE(Commands().StartTutorPage(1));
    ToolMode* tool = m_tools->GetCurrentMode(false);
    ASSERT_NE(tool, nullptr);
    TPicFrame* frame = m_form->GetActiveFrame();
    // Two separate strokes, so that cancelling must take back more than the last one. They run
    // from x = 10 to x = 50 and stay inside the red half.
    for (int y : {30, 50})
    {
        // The tool's handlers are called directly with the same point in both arguments. The moves
        // go from 12 to 48 in steps of 4, and the release comes at 50.
        tool->OnMouseDown(frame, GPoint(10, y), GPoint(10, y), ToolMode::LeftButton, ToolMode::ButtonLeft);
        for (int x = 12; x <= 50; x += 4)
            tool->OnMouseMove(frame, GPoint(x, y), GPoint(x, y), ToolMode::LeftButton);
        tool->OnMouseUp(frame, GPoint(50, y), GPoint(50, y), 0, ToolMode::ButtonLeft);
        Pump();
    }
    // Without this check the test would also pass if the strokes had never painted anything.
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
    // No page is started: the brush commands work on whatever tool is current, here tool 13.
    ASSERT_TRUE(Core::SetToolMode(13, false));
    // A set of six brushes: commands 0 to 2 find theirs, command 3 (brush 6) does not.
    while (m_brushes.Get().GetCount() > 6)
        m_brushes.Get().RemoveBrush(m_brushes.Get().GetBrush(m_brushes.Get().GetCount() - 1).GetName());
    // Command 2 takes index 5, the last one left, so the tool holds a known brush before the
    // failing command is sent.
    Commands().TutorControlCommand(2);
    const GString kept = BrushNameOfTool();
    EXPECT_EQ(kept, m_brushes.Get().GetBrush(5).GetName());
    Commands().TutorControlCommand(3);
    // The tool keeps its brush, and is not left without one, when the wanted index lies past the
    // end of the set.
    EXPECT_EQ(BrushNameOfTool(), kept);
}

TEST_F(TutorCommandsTest, ControlCommandsOfTheLassoAndThePictureGeometry)
{
    BV::Picture* picture = OpenPhoto(40, 30);
    // Commands 9 and 10 act on the lasso, so it has to be the current tool; they switch the edge
    // following off and on.
    ASSERT_TRUE(Core::SetToolMode(6, false));
    auto* lasso = dynamic_cast<SelLassoToolMode*>(m_tools->GetCurrentMode(false));
    ASSERT_NE(lasso, nullptr);
    Commands().TutorControlCommand(10);
    EXPECT_TRUE(lasso->IsLiveWire());
    Commands().TutorControlCommand(9);
    EXPECT_FALSE(lasso->IsLiveWire());

    // Two corners of the 40 x 30 picture serve as markers. A corner's new place tells a turn from
    // a mirroring, which the size alone could not.
    const uint32_t corner = *picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0);
    const uint32_t right = *picture->GetLayer(0)->GetPixels()->GetPixelPtr(39, 0);
    Commands().TutorControlCommand(11);
    EXPECT_EQ(picture->GetSize(), GPoint(30, 40));
    // Turned left: the top right corner comes to the top left.
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0), right);
    // The turn to the right undoes the turn to the left: size and corner are back, and the next
    // command starts from the original position.
    Commands().TutorControlCommand(12);
    EXPECT_EQ(picture->GetSize(), GPoint(40, 30));
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0), corner);
    // A half turn takes (0, 0) to (39, 29). The second one brings the picture back, so that the
    // mirroring is checked on its own.
    Commands().TutorControlCommand(13);
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(39, 29), corner);
    Commands().TutorControlCommand(13);
    // The left and right mirroring takes (0, 0) to (39, 0), and a second one takes it back.
    Commands().TutorControlCommand(15);
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(39, 0), corner);
    Commands().TutorControlCommand(15);
    // The top and bottom mirroring takes (0, 0) to (0, 29).
    Commands().TutorControlCommand(16);
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 29), corner);
    // Commands 11, 12, 13, 13, 15, 15 and 16 make seven steps. The lasso's two commands change no
    // picture and add none.
    EXPECT_EQ(UndoCount(picture), 7u);
}

TEST_F(TutorCommandsTest, AnUnknownControlCommandOnlyTraces)
{
    BV::Picture* picture = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(4));
    const GParamSet params = ParamsOf(CurrentEffect(picture));
    const std::vector<uint32_t> pixels = Pixels(*picture->GetLayer(0));
    // 17 follows directly on 16, the highest command the geometry test uses; the others are a
    // negative number and one far outside.
    for (int command : {17, -1, 200})
    {
        // Cleared for each number, so the comparison asks for exactly one line and nothing beside
        // it.
        m_traces.clear();
        Commands().TutorControlCommand(command);
        EXPECT_EQ(m_traces, std::vector<std::string>{"[Tutor] Unkown tutor page control command: " +
                                                     std::to_string(command)});
    }
    // The sharpness page's effect is running meanwhile, so a wrong number that fell through to
    // some parameter or pixel command would show in one of these checks.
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
    // The gamma is sent as hundredths: 150 arrives as 1.5. The integer commands for brightness and
    // contrast pass their value on unchanged.
    Commands().TutorSetEffectParam(5, 150);
    EXPECT_FLOAT_EQ(FloatParam(effect, "Gamma"), 1.5f);
    Commands().TutorSetEffectParam(3, -77);
    EXPECT_EQ(IntParam(effect, "Brightness"), -77);
    Commands().TutorSetEffectParam(4, 31);
    EXPECT_EQ(IntParam(effect, "Contrast"), 31);
    // Unknown numbers do nothing.
    const GParamSet params = ParamsOf(effect);
    // 28 is the first number after 27, the highest one sent below. The whole parameter set is
    // compared, so a change to any key would be seen.
    for (int command : {28, -1, 99})
        Commands().TutorSetEffectParam(command, 5);
    EXPECT_TRUE(ParamsOf(effect) == params);
    // The effect is dropped before the next one starts, so the second half begins on a layer
    // without an effect.
    ASSERT_TRUE(Core::EndEffectSession(Core::EndDrop, false));

    ASSERT_TRUE(Core::StartEffectSession(4, 41, -1));
    effect = CurrentEffect(picture);
    // One command sets the three channels of the middle tones together; the shadows and the
    // highlights must keep 0.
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
    // These control commands are sent with no effect running. Command 4, for one, changes the
    // pixels on the lighting page, so the layer is compared afterwards.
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
    // The selection is made inside the page, which gives Apply something to keep and Undo
    // something to take back without painting.
    ASSERT_TRUE(first->Execute(new (std::nothrow) ActnSelectionRectangle(first, 0, GRect(2, 2, 20, 20), 0)));
    BV::Picture* second = OpenPhoto(80, 60);
    ASSERT_NE(second, first);
    ASSERT_EQ(m_form->GetActivePicture(), second);
    ASSERT_NE(first->FindModalSession(BV::Session::TypeTutorPageModal), nullptr);
    const std::vector<uint32_t> secondBefore = Pixels(*second->GetLayer(0));
    // The page's picture is found although it is not the active one. Apply and Cancel have to go
    // by this, or they would work on the second picture.
    EXPECT_EQ(Commands().FindTutorPagePicture(), first);
    Panel().ApplyPage();
    EXPECT_EQ(first->GetModalSessionCount(), 1);
    EXPECT_EQ(second->GetModalSessionCount(), 1);
    ASSERT_EQ(UndoCount(first), 1u);
    EXPECT_EQ(first->GetUndoName(), GString("Remove red eyes (Task Assistant)"));
    // The selection outlives the page because it was applied. The second picture must have gained
    // neither a selection nor a step.
    EXPECT_TRUE(first->HasSelection());
    EXPECT_EQ(Pixels(*second->GetLayer(0)), secondBefore);
    EXPECT_EQ(UndoCount(second), 0u);
    EXPECT_FALSE(second->HasSelection());
    EXPECT_EQ(Panel().GetPage(), 0);
    // Undoing the page's single step removes the selection made within it, while the pixels were
    // never changed.
    ASSERT_TRUE(first->Undo());
    EXPECT_FALSE(first->HasSelection());
    EXPECT_EQ(Pixels(*first->GetLayer(0)), firstBefore);
    // Nothing runs any more: another Apply does nothing.
    Panel().ApplyPage();
    // The step was just undone, so the list is empty. A second Apply that still found the page
    // would have added one.
    EXPECT_EQ(UndoCount(first), 0u);
}

TEST_F(TutorCommandsTest, AnotherWindowBroughtToTheFrontEndsAnEffectPage)
{
    BV::Picture* first = OpenPhoto();
    const std::vector<uint32_t> before = Pixels(*first->GetLayer(0));
    ASSERT_TRUE(Commands().StartTutorPage(2));
    Commands().TutorSetEffectParam(0, -40);
    // The change is rendered before the window is left, so the equal pixels below show that it was
    // taken back and not that it never came.
    WaitForParamsStep();
    // The effect on top of the page is ended as the picture's window is left, and the page with it.
    OpenPhoto(80, 60);
    EXPECT_EQ(first->GetModalSessionCount(), 1);
    // The page is cancelled, not applied: the first picture is as it was before.
    EXPECT_EQ(Pixels(*first->GetLayer(0)), before);
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(Commands().FindTutorPagePicture(), nullptr);
}

TEST_F(TutorCommandsTest, ClosingThePicturesWindowEndsItsPage)
{
    BV::Picture* first = OpenPhoto();
    ASSERT_TRUE(Commands().StartTutorPage(1));
    ASSERT_TRUE(first->Execute(new (std::nothrow) ActnSelectionRectangle(first, 0, GRect(2, 2, 20, 20), 0)));
    // Comes after the selection, which is a change to the picture. The window below is to close
    // without the picture counting as modified.
    first->SetModified(false);
    BV::Picture* second = OpenPhoto(80, 60);
    ASSERT_NE(second, nullptr);
    // The page's window closes while another picture stays open.
    TPicFrame* frame = nullptr;
    // The second picture's window is active by now, so the page's window has to be looked up by
    // its picture.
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
    // Asked of the session service, since the picture that held the page is gone and must not be
    // used any more.
    EXPECT_FALSE(m_sessions.HasSession(BV::Session::TypeTutorPageModal));
    EXPECT_EQ(MenuSessions(), 1);
    // A start on the remaining picture shows that nothing of the closed page still blocks a new
    // one.
    EXPECT_TRUE(Commands().StartTutorPage(4));
    EXPECT_EQ(Panel().GetPage(), 4);
}

TEST_F(TutorCommandsTest, APageThatCannotBeBuiltIsTakenBackAtOnce)
{
    BV::Picture* picture = OpenPhoto();
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    // A page whose session starts (a tool or an effect) but which this program has no class for.
    int page = 0;
    // Takes the first page from 1 up that has no class, leaving 5 and 11 out. If there is none,
    // page stays 0 and the test is skipped instead of passing without having checked anything.
    for (int p = 1; p <= kTutorPageCount && !page; ++p)
        if (!IsTutorPageBuilt(p) && p != 5 && p != 11)
            page = p;
    if (!page)
        GTEST_SKIP() << "every page is built";
    EXPECT_FALSE(Commands().StartTutorPage(static_cast<unsigned char>(page)));
    EXPECT_TRUE(Traced(std::string("[Tutor] Error while loading tutor page dialog: ") +
                       FindTutorPage(page)->templateName));
    // By the time the dialog turns out to be missing, the page's session has begun. It must be
    // taken off again, which leaves the default session, the same pixels and no undo step.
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
    // The request carries a task number, not a page. Task 9 is category 1 and page 1 in the task
    // table, and the checks below expect these two.
    request.page = 9;
    m_form->Files().HandleHandOverRequest(request);
    Pump();
    BV::Picture* picture = m_form->GetActivePicture();
    ASSERT_NE(picture, nullptr);
    // The size of the written file shows that the active picture is the one opened by the request.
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
    // Task 12 would start page 2. With the file missing, the open picture is the one it could
    // wrongly land on.
    request.page = 12;
    m_form->Files().HandleHandOverRequest(request);
    Pump();
    EXPECT_EQ(m_form->GetActivePicture(), other);
    EXPECT_EQ(other->GetModalSessionCount(), 1);
    // Not even the menu is started, so the request is given up before it reaches the assistant.
    EXPECT_EQ(MenuSessions(), 0);
}

TEST_F(TutorCommandsTest, TheSiblingProgramsRequests)
{
    const std::string file = WritePhoto("vantor.png");
    // Opening with a category: the sibling's picture, the category shown, the menu without a page.
    HandOverRequest open;
    open.code = kHandOverVantorOpen;
    open.file = file.c_str();
    // The mode is the category the panel is to show, here 2. No task is given, so the menu opens
    // without a page.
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
    // Both values differ from what is shown now. If they were read, the panel would go to category
    // 1 and page 1; it has to stay at category 2 and page 0.
    open.page = 9;
    m_form->Files().HandleHandOverRequest(open);
    Pump();
    EXPECT_EQ(m_form->GetActivePicture(), picture);
    // The sibling's picture and the photo: the file was not opened a second time.
    EXPECT_EQ(OpenPictures().size(), 2u);
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(Panel().GetMenuGroup(), 2);
    // Ends the menu session, so the count of 1 further down comes from the next request and not
    // from this one.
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
    // Task 9 would start page 1 on the active picture if this request read it. With mode 0 there
    // is no category either, so the menu stays closed.
    start.page = 9;
    m_form->Files().HandleHandOverRequest(start);
    Pump();
    EXPECT_EQ(MenuSessions(), 0);
    EXPECT_EQ(OpenPictures().size(), 2u);
}

TEST_F(TutorCommandsTest, TheTasksOfOtherProgramsPickTheirCategory)
{
    OpenPhoto();
    // Task 1 is category 2 without a page. The category is moved away from 1 here so that the next
    // task can show that it keeps it.
    Commands().StartTutorTask(1);
    EXPECT_EQ(Panel().GetMenuGroup(), 2);
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(MenuSessions(), 1);
    // Task 12 keeps the category and starts page 2.
    Commands().StartTutorTask(12);
    EXPECT_EQ(Panel().GetMenuGroup(), 2);
    EXPECT_EQ(Panel().GetPage(), 2);
    // A running page would refuse the next start, so it is ended before the next task.
    Commands().PopTutorPages(false);
    // Task 10 has both parts, category 1 and page 4.
    Commands().StartTutorTask(10);
    EXPECT_EQ(Panel().GetMenuGroup(), 1);
    EXPECT_EQ(Panel().GetPage(), 4);
}

} // namespace

namespace
{

// A user's change of a number field on a page: the value, then its change.
void Enter(GcNumEdit* edit, int value)
{
    // A failure here leaves this helper only; the calling test goes on.
    ASSERT_NE(edit, nullptr);
    edit->SetValue(value);
    // The change is fired by hand because the page works out its other fields in answer to it.
    edit->FireChange();
}

TEST_F(TutorCommandsTest, TheScalePageScalesOnApplyInOneUndoStep)
{
    BV::Picture* picture = OpenPhoto(640, 480);
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    ASSERT_TRUE(Commands().StartTutorPage(18));
    auto* page = dynamic_cast<ScalePictureDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    // The page opens with the picture's size, and its window as large as the area allows.
    EXPECT_EQ(page->GetOriginalSize(), GPoint(640, 480));
    EXPECT_FALSE(m_form->GetActiveFrame()->IsRestored());
    page->ChKeepRatio->SetChecked(true);
    Enter(page->NeWidthPixel, 333);
    // 333 of 640 is 52.03 percent, shown as 52. The kept ratio makes the height 480 * 333 / 640 =
    // 249.75, rounded to 250, and 250 of 480 is again 52 percent.
    EXPECT_EQ(page->NeWidthPercent->GetIntValue(), 52);
    EXPECT_EQ(page->NeHeightPixel->GetIntValue(), 250);
    EXPECT_EQ(page->NeHeightPercent->GetIntValue(), 52);
    // Nothing changes before Apply.
    EXPECT_EQ(picture->GetSize(), GPoint(640, 480));
    Panel().ApplyPage();
    Pump();
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(picture->GetSize(), GPoint(333, 250));
    ASSERT_EQ(UndoCount(picture), 1u);
    EXPECT_EQ(picture->GetUndoName(), GString("Scale image (Task Assistant)"));
    // The whole picture on screen.
    TPicFrame* frame = m_form->GetActiveFrame();
    // The zoomed picture has to fit the window's inner area in both directions after the new size
    // is set.
    EXPECT_LE(frame->GetZoomedSize().x, frame->GetClientWidth());
    EXPECT_LE(frame->GetZoomedSize().y, frame->GetClientHeight());
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetSize(), GPoint(640, 480));
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
}

TEST_F(TutorCommandsTest, ThePageSizePageAddsOrCropsForAStandardFormat)
{
    const struct
    {
        bool crop;
        // Adding keeps the height and widens the page: 480 * 16 / 9 is 853. Cropping keeps the
        // width and cuts the height: 640 * 9 / 16 is 360.
        GPoint size;
    } cases[] = {{false, GPoint(853, 480)}, {true, GPoint(640, 360)}};
    // A painting colour of the user's.
    const auto previousPaint = g_pictureHost.paintColor;
    g_pictureHost.paintColor = [] { return GColor(10, 200, 30, 255); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.crop);
        BV::Picture* picture = OpenPhoto(640, 480);
        const uint32_t topLeft = *picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0);
        const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
        ASSERT_TRUE(Commands().StartTutorPage(19));
        auto* page = dynamic_cast<PageSizeDlg*>(Panel().GetPageDlg());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetOriginalSize(), GPoint(640, 480));
        // "16:9", chosen by the user; the picture at the top left.
        page->CbFormats->SetItemIndex(4, false);
        // The index was set without a notification, so the list's change handler is called by hand
        // for the page to take up the format.
        page->CbFormats->GetComboBox()->OnChange(page->CbFormats->GetComboBox());
        page->ChCutBorders->SetChecked(c.crop);
        page->CbPlacement->SetItemIndex(0, false);
        EXPECT_EQ(page->GetNewSize(), c.size);
        Panel().ApplyPage();
        Pump();
        ASSERT_EQ(picture->GetSize(), c.size);
        EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0), topLeft);
        if (!c.crop)
        {
            // The new area takes the painting colour.
            EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(852, 200), 0xFF0AC81Eu);
            // Column 640 is the first new one and 639 the last of the photo. The photo's blue is
            // 60 or more and the paint's is 0x1E = 30, so the two cannot be mistaken for each
            // other.
            EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(640, 479), 0xFF0AC81Eu);
            EXPECT_NE(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(639, 479), 0xFF0AC81Eu);
        }
        ASSERT_EQ(UndoCount(picture), 1u);
        EXPECT_EQ(picture->GetUndoName(), GString("Change page size (Task Assistant)"));
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
    }
    g_pictureHost.paintColor = previousPaint;
    // Cancel changes nothing.
    BV::Picture* picture = OpenPhoto(640, 480);
    ASSERT_TRUE(Commands().StartTutorPage(19));
    auto* page = dynamic_cast<PageSizeDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    // The new width is entered and then cancelled; like scaling, this page must not touch the
    // picture before Apply.
    Enter(page->NeWidthPixel, 900);
    Panel().CancelPage();
    Pump();
    EXPECT_EQ(picture->GetSize(), GPoint(640, 480));
    EXPECT_EQ(UndoCount(picture), 0u);
}

TEST_F(TutorCommandsTest, TheRotatePageIsOneStepOrNothing)
{
    BV::Picture* picture = OpenPhoto(40, 30);
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    // Cancel runs first, on the same picture. It has to leave it exactly as it was, or the second
    // round would compare with the wrong pixels.
    for (const bool apply : {false, true})
    {
        SCOPED_TRACE(apply);
        ASSERT_TRUE(Commands().StartTutorPage(15));
        auto* page = dynamic_cast<RotatePictureDlg*>(Panel().GetPageDlg());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(m_tools->GetCurrentModeId(), 3);
        // Two quarter turns give 40 x 30 again, so the pixel lists have equal length and differ by
        // content alone. They also show that two actions on the page become one step.
        page->BtRotate90Left->Select();
        page->BtRotate90Left->Select();
        Pump();
        EXPECT_NE(Pixels(*picture->GetLayer(0)), before);
        if (apply)
            Panel().ApplyPage();
        else
            Panel().CancelPage();
        Pump();
        // The list is empty after the cancelled round and holds the page's one step after the
        // applied one.
        EXPECT_EQ(UndoCount(picture), apply ? 1u : 0u);
        EXPECT_EQ(Pixels(*picture->GetLayer(0)) == before, !apply);
    }
    EXPECT_EQ(picture->GetUndoName(), GString("Rotate image (Task Assistant)"));
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
}

TEST_F(TutorCommandsTest, TheCropPageCropsToTheDraggedRectangle)
{
    BV::Picture* picture = OpenPhoto(120, 90);
    // The pixel at the rectangle's start has to be the top left one after the crop.
    const uint32_t corner = *picture->GetLayer(0)->GetPixels()->GetPixelPtr(20, 10);
    ASSERT_TRUE(Commands().StartTutorPage(17));
    ASSERT_NE(dynamic_cast<CropPictureDlg*>(Panel().GetPageDlg()), nullptr);
    ToolMode* tool = m_tools->GetCurrentMode(false);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetToolModeId(), 10);
    TPicFrame* frame = m_form->GetActiveFrame();
    tool->OnMouseDown(frame, GPoint(20, 10), GPoint(20, 10), ToolMode::LeftButton, ToolMode::ButtonLeft);
    // Ten moves of (6, 5) lead from (20, 10) to (80, 60), where the button is released.
    for (int i = 1; i <= 10; ++i)
        tool->OnMouseMove(frame, GPoint(20 + 6 * i, 10 + 5 * i), GPoint(20 + 6 * i, 10 + 5 * i),
                          ToolMode::LeftButton);
    tool->OnMouseUp(frame, GPoint(80, 60), GPoint(80, 60), 0, ToolMode::ButtonLeft);
    Pump();
    Panel().ApplyPage();
    Pump();
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
    // The crop tool's rectangle holds the pixel under the release too.
    EXPECT_EQ(picture->GetSize(), GPoint(61, 51));
    EXPECT_EQ(*picture->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0), corner);
    EXPECT_EQ(UndoCount(picture), 1u);
    EXPECT_EQ(picture->GetUndoName(), GString("Crop image (Task Assistant)"));
}

// A tool of its own id (no panel of the program's knows it) that records where it is set up.
class RecordingTool : public testenv::PlainToolMode
{
  public:
    static constexpr ToolModeId kId = 250;
    explicit RecordingTool(std::vector<ToolView*>& views) : PlainToolMode(kId, GroupView), m_views(views) {}
    // Notes the view and does nothing else, so the list holds one entry for each set-up, in order.
    void Activate(ToolView* view) override { m_views.push_back(view); }

  private:
    std::vector<ToolView*>& m_views;
};

TEST_F(TutorCommandsTest, ACancelledPageLetsTheCurrentToolSetUpTheWindowAgain)
{
    std::vector<ToolView*> setUps;
    ASSERT_TRUE(m_tools->AddMode(new RecordingTool(setUps)));
    BV::Picture* picture = OpenPhoto(40, 30);
    TPicFrame* frame = m_form->GetActiveFrame();
    for (const bool apply : {true, false})
    {
        SCOPED_TRACE(apply);
        ASSERT_TRUE(Commands().StartTutorPage(16));
        // The user takes another tool while the page runs.
        ASSERT_TRUE(Core::SetToolMode(RecordingTool::kId, false));
        // Choosing the tool sets it up on the open window once. This first entry is what both
        // outcomes below are counted from.
        ASSERT_EQ(setUps, std::vector<ToolView*>{frame});
        // Mirrors the picture, so the page has a change to apply or to take back.
        Commands().TutorControlCommand(15);
        if (apply)
            Panel().ApplyPage();
        else
            Panel().CancelPage();
        Pump();
        // Applied, the tool keeps its set-up; cancelled, the picture read back, it sets itself up
        // on the window again.
        EXPECT_EQ(setUps, apply ? std::vector<ToolView*>{frame} : (std::vector<ToolView*>{frame, frame}));
        // Emptied so that the second round again starts its count at nothing.
        setUps.clear();
    }
    // The one step is from the applied round; the cancelled one added none.
    EXPECT_EQ(UndoCount(picture), 1u);
}

// The clone page's engine with the brush sizes it was given.
class SizeRecordingErase : public SmartErase
{
  public:
    explicit SizeRecordingErase(std::vector<int>& sizes) : m_sizes(sizes) {}
    void SetBrush(int size, int pressure) override
    {
        // The size is noted before it is passed on, and the real engine still does its work, so
        // the page behaves as usual.
        m_sizes.push_back(size);
        SmartErase::SetBrush(size, pressure);
    }

  private:
    std::vector<int>& m_sizes;
};

// A press and release of a plain button: its click, and it is up again.
void PressButton(GcButton* button)
{
    // The click leaves the button down when it is sent from code, so it is raised again as a
    // release would do.
    button->Select();
    button->SetDown(false);
}

// A drag of the current tool over the picture, in picture points.
void DragTool(ToolMode& tool, TPicFrame* frame, const GPoint& from, const GPoint& to)
{
    tool.OnMouseDown(frame, from, from, ToolMode::LeftButton, ToolMode::ButtonLeft);
    for (int i = 1; i <= 8; ++i)
    {
        // Multiplying before dividing makes the eighth move land exactly on the end point. From
        // (40, 30) to (72, 60), the first moves are (44, 33) and (48, 37).
        const GPoint p(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
        tool.OnMouseMove(frame, p, p, ToolMode::LeftButton);
    }
    tool.OnMouseUp(frame, to, to, 0, ToolMode::ButtonLeft);
}

bool HasSelection(const BV::Picture* picture)
{
    // The argument false is for looking without making one, so null has to be expected; an empty
    // selection counts as none as well.
    const Selection* selection = picture->GetSelection(false);
    return selection && !selection->IsEmpty();
}

TEST_F(TutorCommandsTest, TheRectangleOnTheClonePageIsRemovedInsideOnlyAndTheToolSelectsAfterwards)
{
    BV::Picture* picture = OpenPhoto(120, 90);
    // A dark object on the photo.
    PixMapARGB32& map = *picture->GetLayer(0)->GetPixels();
    // A block of 12 x 10 pixels in a grey of 16, darker than any red, green or blue of the photo,
    // so a pixel that still has this value was not replaced.
    for (int y = 40; y < 50; ++y)
        for (int x = 50; x < 62; ++x)
            *map.GetPixelPtr(x, y) = 0xFF101010u;
    const std::vector<uint32_t> before = Pixels(*picture->GetLayer(0));
    ASSERT_TRUE(Commands().StartTutorPage(10));
    auto* page = dynamic_cast<CloneDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(m_tools->GetCurrentModeId(), 104);
    ToolMode* rectangleTool = m_tools->GetMode(4);
    // Counted while the page is open, with the page's four overlays already included; this is why
    // four fewer are expected after Apply.
    const size_t rectangleOverlays = rectangleTool->GetOverlays().size();
    page->BtModeObject->Select();
    ASSERT_EQ(m_tools->GetCurrentModeId(), 4);
    TPicFrame* frame = m_form->GetActiveFrame();
    // The drag goes around the dark block with at least ten pixels to spare on each side.
    DragTool(*rectangleTool, frame, GPoint(40, 30), GPoint(72, 60));
    Pump();
    EXPECT_FALSE(HasSelection(picture)) << "the rectangle made a selection";
    const GRect rect = page->GetObjectRect();
    // The rectangle tool's rectangle holds the pixel under the release.
    EXPECT_EQ(rect, GRect(40, 30, 73, 61));
    EXPECT_TRUE(page->GetRectOverlay()->IsVisible());
    page->BtLeft->Select();
    page->BtRight->Select();
    PressButton(page->BtEraseObject);
    const std::vector<uint32_t> removed = Pixels(*picture->GetLayer(0));
    int inside = 0, outside = 0;
    // Starts turned inside out, so the first changed pixel outside sets all four sides. If there
    // is none, it stays as it is and still meets the four limits below.
    GRect spill(1000, 1000, -1, -1);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            if (removed[size_t(y) * 120 + x] != before[size_t(y) * 120 + x])
            {
                // The condition picks the counter that is raised: changed pixels within the
                // rectangle or beyond it.
                ++(rect.Contains(GPoint(x, y)) ? inside : outside);
                if (!rect.Contains(GPoint(x, y)))
                    spill = GRect(std::min(spill.left, x), std::min(spill.top, y),
                                  std::max(spill.right, x + 1), std::max(spill.bottom, y + 1));
            }
    EXPECT_GT(inside, 0) << "Remove object changed nothing";
    // The engine's soft brush rim reaches a few pixels past the rectangle's edge, no further.
    EXPECT_GT(inside, outside);
    EXPECT_GE(spill.left, rect.left - 4);
    EXPECT_GE(spill.top, rect.top - 4);
    EXPECT_LE(spill.right, rect.right + 4);
    EXPECT_LE(spill.bottom, rect.bottom + 4);
    // The dark object is gone.
    for (int y = 40; y < 50; ++y)
        for (int x = 50; x < 62; ++x)
            EXPECT_NE(removed[size_t(y) * 120 + x], 0xFF101010u) << x << "," << y;
    // The rectangle is used up by the removal, so its frame goes although the page is still open.
    EXPECT_FALSE(page->GetRectOverlay()->IsVisible());

    Panel().ApplyPage();
    Pump();
    EXPECT_EQ(ActiveCloneDlg, nullptr);
    EXPECT_EQ(rectangleTool->GetOverlays().size(), rectangleOverlays - 4);
    ASSERT_EQ(UndoCount(picture), 1u);
    EXPECT_EQ(picture->GetUndoName(), GString("Remove objects (Task Assistant)"));
    // The rectangle tool selects again.
    ASSERT_TRUE(Core::SetToolMode(4, false));
    DragTool(*m_tools->GetMode(4), frame, GPoint(10, 10), GPoint(30, 30));
    Pump();
    EXPECT_TRUE(HasSelection(picture));
    EXPECT_EQ(UndoCount(picture), 2u);
    // Two undos are needed, first for the new selection and then for the page's step, before the
    // pixels can equal the original.
    ASSERT_TRUE(picture->Undo());
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
}

TEST_F(TutorCommandsTest, RemoveLinePassesTheBrushButtonThatIsDown)
{
    BV::Picture* picture = OpenPhoto(640, 480);
    ASSERT_TRUE(Commands().StartTutorPage(10));
    auto* page = dynamic_cast<CloneDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    std::vector<int> sizes;
    // The page takes over an engine that notes the sizes. The vector is declared before it and is
    // read between the clicks.
    page->SetSmartErase(std::make_unique<SizeRecordingErase>(sizes));
    page->BtModeLine->Select();
    EXPECT_EQ(m_tools->GetCurrentModeId(), 6);
    EXPECT_TRUE(page->BtEraseLine->IsEnabled());
    GPolygon line;
    // Nine points from (100, 210) to (500, 250), a slightly slanting line well inside the picture.
    for (int x = 100; x <= 500; x += 50)
        line.push_back(GPoint(x, 200 + x / 10));
    page->SetLine(line);
    // Untouched brush buttons: the third, level 2, a brush of the smaller side / 160.
    PressButton(page->BtEraseLine);
    Pump();
    ASSERT_FALSE(sizes.empty());
    // The smaller side is 480, and 480 / 160 gives a brush of 3. The first size is compared, since
    // more may follow during one removal.
    EXPECT_EQ(sizes.front(), 480 / SmartErase::kLineDivisors[2]);
    // Emptied so that the first entry after the next click belongs to the newly chosen button.
    sizes.clear();
    page->GetBrushButton(3)->Select();
    // The brush button chose the clone tool's brush and kept the mode.
    EXPECT_EQ(m_tools->GetCurrentModeId(), 6);
    PressButton(page->BtEraseLine);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), 480 / SmartErase::kLineDivisors[3]);
    Panel().CancelPage();
    Pump();
    EXPECT_EQ(UndoCount(picture), 0u);
}

TEST_F(TutorCommandsTest, ClosingThePictureOfTheClonePageEndsItAndTheToolsSelectAgain)
{
    BV::Picture* picture = OpenPhoto(120, 90);
    picture->SetModified(false);
    ToolMode* rectangleTool = m_tools->GetMode(4);
    ToolMode* lasso = m_tools->GetMode(6);
    // Counted before the page starts. The page adds four overlays to the rectangle tool and one to
    // the lasso, and closing the window has to bring both counts back to these.
    const size_t rectangleOverlays = rectangleTool->GetOverlays().size();
    const size_t lassoOverlays = lasso->GetOverlays().size();
    ASSERT_TRUE(Commands().StartTutorPage(10));
    ASSERT_NE(ActiveCloneDlg, nullptr);
    EXPECT_EQ(rectangleTool->GetOverlays().size(), rectangleOverlays + 4);
    EXPECT_EQ(lasso->GetOverlays().size(), lassoOverlays + 1);
    m_form->GetActiveFrame()->CloseWindow();
    Pump();
    EXPECT_TRUE(OpenPictures().empty());
    EXPECT_EQ(Panel().GetPage(), 0);
    EXPECT_EQ(ActiveCloneDlg, nullptr);
    // Without a receiver, a drawn area goes back to being a selection. One left behind would point
    // at a page that no longer exists.
    EXPECT_EQ(DrawnAreaReceiver::GetReceiver(), nullptr);
    EXPECT_EQ(rectangleTool->GetOverlays().size(), rectangleOverlays);
    EXPECT_EQ(lasso->GetOverlays().size(), lassoOverlays);
    // On the next picture the rectangle tool selects.
    BV::Picture* next = OpenPhoto(60, 40);
    // The tools outlive the closed picture, so the same rectangle tool is tried on the next one.
    ASSERT_TRUE(Core::SetToolMode(4, false));
    DragTool(*m_tools->GetMode(4), m_form->GetActiveFrame(), GPoint(5, 5), GPoint(30, 20));
    Pump();
    EXPECT_TRUE(HasSelection(next));
}

TEST_F(TutorCommandsTest, TheIsolatingPageStartsTheLassoFreehandAndMakesAnObjectOfTheSelection)
{
    BV::Picture* picture = OpenPhoto(60, 40);
    // The edge-following lasso was the user's last choice.
    ASSERT_TRUE(Core::SetToolMode(6, false));
    auto* lasso = dynamic_cast<SelLassoToolMode*>(m_tools->GetMode(6));
    ASSERT_NE(lasso, nullptr);
    lasso->SetLiveWire(true);
    // Another tool is made current, so the page has to choose the lasso itself and also switch off
    // the edge following left on above.
    ASSERT_TRUE(Core::SetToolMode(1, false));
    ASSERT_TRUE(Commands().StartTutorPage(6));
    auto* page = dynamic_cast<ExtractObjectsDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(m_tools->GetCurrentModeId(), 6);
    EXPECT_FALSE(lasso->IsLiveWire());
    PressButton(page->BtMagneticLasso);
    EXPECT_TRUE(lasso->IsLiveWire());
    // The lasso's buttons change how it works, not which tool is current.
    EXPECT_EQ(m_tools->GetCurrentModeId(), 6);
    PressButton(page->BtPolygonLasso);
    EXPECT_FALSE(lasso->IsLiveWire());

    const int layers = picture->GetLayerCount();
    // The selection is made by an action instead of a drag; Apply turns what is selected into a
    // new layer.
    ASSERT_TRUE(
        picture->Execute(new (std::nothrow) ActnSelectionRectangle(picture, 0, GRect(5, 5, 30, 25), 0)));
    Panel().ApplyPage();
    Pump();
    EXPECT_EQ(picture->GetLayerCount(), layers + 1);
    // The new object lies directly above the background and is the current layer, and tool 1 takes
    // over from the lasso.
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 1);
    EXPECT_EQ(m_tools->GetCurrentModeId(), 1);
    // The selection and the new object are one step together, so a single undo takes the layer
    // away.
    ASSERT_EQ(UndoCount(picture), 1u);
    EXPECT_EQ(picture->GetUndoName(), GString("Isolate people/objects (Task Assistant)"));
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetLayerCount(), layers);
}

TEST_F(TutorCommandsTest, TheBrighteningPageStartsItsEffectWithItsPresetAndTheGammaSliderWaits)
{
    BV::Picture* picture = OpenPhoto(60, 40);
    ASSERT_TRUE(Commands().StartTutorPage(7));
    auto* page = dynamic_cast<BrightenAreasDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    Effect* effect = CurrentEffect(picture);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(m_tools->GetCurrentModeId(), 13);
    // Kept to compare with after the slider is looked at: the slider stands at 150, but its
    // position must not overwrite the preset's value until the user moves it.
    const float presetGamma = FloatParam(effect, "Gamma");
    EXPECT_EQ(page->TbGamma->GetPos(), 150);
    EXPECT_EQ(FloatParam(effect, "Gamma"), presetGamma) << "the slider's start was sent";
    page->TbGamma->SetPos(120, true);
    // The slider counts in hundredths, so 120 arrives as 1.2.
    EXPECT_FLOAT_EQ(FloatParam(effect, "Gamma"), 1.2f);
    page->TbBrightness->SetPos(40, true);
    EXPECT_EQ(IntParam(effect, "Brightness"), 40);
    Panel().CancelPage();
    Pump();
    EXPECT_EQ(CurrentEffect(picture), nullptr);
    EXPECT_EQ(UndoCount(picture), 0u);
}

TEST_F(TutorCommandsTest, ThePaintingPageListsThePanelsPresetsAndAPresetSetsTheSliders)
{
    BV::Picture* picture = OpenPhoto(60, 40);
    ASSERT_TRUE(Commands().StartTutorPage(12));
    auto* page = dynamic_cast<CanvoriaDlg*>(Panel().GetPageDlg());
    ASSERT_NE(page, nullptr);
    Effect* effect = CurrentEffect(picture);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(page->GetEffect(), effect);
    // The presets belong to the effect's own panel. The page shows a copy of that list, and
    // choosing there has to move the panel's selection too.
    auto* panel = dynamic_cast<TFxCanvoriaDlg*>(effect->GetPanel());
    ASSERT_NE(panel, nullptr);
    // Two presets of the user's: the second with the densest strokes, above the slider's range.
    auto* painting = dynamic_cast<FxCanvoria*>(effect);
    ASSERT_NE(painting, nullptr);
    std::error_code made;
    // With the error code given, a folder that exists already or cannot be made does not throw.
    std::filesystem::create_directories(painting->GetPresetFolder().GetData(), made);
    GParamSet dense;
    // Starts from the effect's present values, so the presets differ from them in the keys set
    // below and keep the rest.
    effect->SaveParamsToSet(dense);
    dense.SetInt("BrushDensity", 30);
    dense.SetInt("MaxSize", 12);
    effect->LoadParamsFromSet(dense);
    // The preset is saved from the effect, so the values have to be loaded into it first.
    panel->SavePreset("Calm strokes");
    dense.SetInt("BrushDensity", 60);
    dense.SetInt("MaxSize", 40);
    dense.SetInt("PaperRelief", 90);
    effect->LoadParamsFromSet(dense);
    panel->SavePreset("Dense strokes");
    panel->FillPresetList();
    // The page is given its effect again after the panel's list was refilled, so that its own list
    // takes in the two new presets.
    page->SetEffect(effect);
    const int presets = panel->PresetListBox->GetItems()->GetCount();
    ASSERT_GE(presets, 2) << "the painting panel lists no presets";
    ASSERT_EQ(page->CbPreset->GetItemCount(), presets);
    for (int i = 0; i < presets; ++i)
    {
        // Selecting without a notification only reads the line's text; no preset is loaded during
        // this comparison.
        page->CbPreset->SetItemIndex(i, false);
        EXPECT_EQ(page->CbPreset->GetText(), GString(panel->PresetListBox->GetItems()->GetStrings(i).c_str()))
            << i;
    }
    // Opened, the page shows the panel's selection and its sliders the effect's values.
    page->SetEffect(effect);
    EXPECT_EQ(page->CbPreset->GetItemIndex(), panel->PresetListBox->GetItemIndex());
    const auto sliderFollows = [&](GcTrackBar* bar, const char* key)
    {
        const int value = IntParam(effect, key);
        // A slider can show no more than its range, so the effect's value is limited to it before
        // the two are compared.
        EXPECT_EQ(bar->GetPos(), std::clamp(value, bar->GetMin(), bar->GetMax())) << key;
    };
    sliderFollows(page->TbDensity, "BrushDensity");
    sliderFollows(page->TbMaxSize, "MaxSize");
    // A preset chosen as the user does: loaded into the effect, the sliders follow it; the density
    // above the slider's range shows 40 and is written back at once.
    int calm = -1, denseIndex = -1;
    for (int i = 0; i < presets; ++i)
    {
        // The presets are looked up by name, because the list may hold others and their order is
        // not relied on.
        const std::string line = panel->PresetListBox->GetItems()->GetStrings(i).c_str();
        if (line.find("Calm") != std::string::npos)
            calm = i;
        if (line.find("Dense") != std::string::npos)
            denseIndex = i;
    }
    ASSERT_GE(calm, 0);
    ASSERT_GE(denseIndex, 0);
    page->CbPreset->SetItemIndex(calm, false);
    page->CbPreset->GetComboBox()->OnChange(page->CbPreset->GetComboBox());
    // The choice on the page has reached the panel's list as well, and the sliders show the
    // preset's 30 and 12.
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), calm);
    EXPECT_EQ(page->TbDensity->GetPos(), 30);
    EXPECT_EQ(page->TbMaxSize->GetPos(), 12);
    page->CbPreset->SetItemIndex(denseIndex, false);
    page->CbPreset->GetComboBox()->OnChange(page->CbPreset->GetComboBox());
    EXPECT_EQ(page->TbDensity->GetPos(), 40);
    // The preset asked for 60. The slider stops at its end, 40, and the effect has to hold the
    // same number, or the picture would not match what the page shows.
    EXPECT_EQ(IntParam(effect, "BrushDensity"), 40);
    EXPECT_EQ(page->TbRelief->GetPos(), 90);
    for (const auto& [bar, key] :
         std::vector<std::pair<GcTrackBar*, const char*>>{{page->TbRelief, "PaperRelief"},
                                                          {page->TbDensity, "BrushDensity"},
                                                          {page->TbMinSize, "MinSize"},
                                                          {page->TbMaxSize, "MaxSize"},
                                                          {page->TbColVarBrightness, "ColorBVar"}})
        sliderFollows(bar, key);
    // A slider moved: its key.
    page->TbDensity->SetPos(25, true);
    // 25 lies within the range, so it reaches the effect unchanged.
    EXPECT_EQ(IntParam(effect, "BrushDensity"), 25);
    Panel().CancelPage();
    Pump();
    EXPECT_EQ(UndoCount(picture), 0u);
}

} // namespace
