// The main window's tool bars: the zoom factors, every button's image, hint, shortcut and
// command, the current tool's button, the tool shortcuts through the form's key dispatch, the
// undo and redo popups, the effects the one-click and effects bars start, the painting colour
// and the bars' look with the real skins.
#include "BorderLayout.h"
#include "Core.h"
#include "CoreHost.h"
#include "CorePictureHost.h"
#include "CtColorChooser.h"
#include "EffectCommands.h"
#include "GButtonPhases.h"
#include "GModule.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "GcComboBox.h"
#include "GcIconPopupButton.h"
#include "GcItemPopupButtonPanel.h"
#include "GcMainToolBarPanel.h"
#include "GcToolBar.h"
#include "GcToolPopupButton.h"
#include "GcToolWinPanel.h"
#include "GcTrackBar.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "MainFormSettings.h"
#include "ModalSession.h"
#include "MonitorGammaTable.h"
#include "PictureHost.h"
#include "PlainToolMode.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ScopedEnv.h"
#include "SessionTestSupport.h"
#include "ShortCut.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TApplication.h"
#include "TMainForm.h"
#include "TMyColorDialog.h"
#include "TScreen.h"
#include "ToolBarCommands.h"
#include "ToolModeSrv.h"
#include "UnbuiltCommands.h"
#include "ViewCommands.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using testenv::SkinsFolder;

// GetData() may be null, and building a std::string from a null pointer is undefined behaviour, so
// null reads as the empty text. Comparisons made through this helper therefore cannot tell a null
// text from an empty one.
std::string Str(const GString& text)
{
    return text.GetData() ? text.GetData() : "";
}

// Reads the hint from the peer and not from the component, so a test sees the text after the
// button has added its shortcut, as in "Crop tool (C)". The component must already have a peer,
// since the pointer is used unchecked.
std::string Hint(GcComponent* component)
{
    return component->GetPeer()->GetHint().c_str();
}

// A named step that counts its toggles and may refuse to be undone.
class Step : public PictureAction
{
  public:
    Step(BV::Picture* picture, std::string name) : PictureAction(picture), m_name(std::move(name)) {}
    GString GetName() const override { return GString(m_name.c_str()); }
    // Prepare and Apply report success without touching a pixel: the tests need a step as a named
    // entry in the picture's history, not for its effect.
    bool Prepare() override { return true; }
    bool Toggle() override
    {
        // Counted before the refusal below, so a refused undo shows up too. A step that was
        // executed once and then refused one undo stands at 2 while it is still done.
        ++toggles;
        // Refusal concerns the undo direction alone: with m_done set this toggle would undo the
        // step, so it returns false and leaves m_done as it was. With m_done clear the toggle does
        // the step again whatever refuseUndo says.
        if (m_done && refuseUndo)
            return false;
        m_done = !m_done;
        return true;
    }
    bool Apply(bool) override { return true; }
    OperationTargetRects GetTargetRects() const override { return OperationTargetRects(); }
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

    // Public so that a test can make a step refuse, and later give way, while the step already
    // sits in the picture's history.
    bool refuseUndo = false;
    int toggles = 0;

  private:
    std::string m_name;
};

// The fixture swaps process-wide state (skin service, core services, configuration, colours and
// hosts) for its own and puts it back in TearDown. A test may destroy and rebuild the tool bars,
// but it has to leave m_form and the global MainForm in place, because TearDown and the hooks go
// through them.
class MainToolBarsTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The module instance belongs to the whole process, so it is set up only when nothing has
        // done so before this test.
        if (!GetModuleInstance())
            InitModule(GetModuleHandleA(nullptr));
        m_skinsFolder = SkinsFolder();
        // The file name is appended directly, so the folder text has to end in a separator.
        // Skipping returns from SetUp here, before any global is replaced and before m_form
        // exists; TearDown recognises that case by the null m_form.
        if (m_skinsFolder.empty() || !std::filesystem::exists(m_skinsFolder + "MainTbIcons.skin"))
            GTEST_SKIP() << "the generated skin set is not built";
        // The track bar reads its images from the program's skins folder.
        const std::string program = std::filesystem::path(m_skinsFolder)
                                        .parent_path()
                                        .parent_path()
                                        .parent_path()
                                        .parent_path()
                                        .string();
        // Four parent_path() calls climb three folders, because the first one merely drops the
        // trailing separator: "/p/a/b/c/" becomes "/p/a/b/c", then "/p/a/b", "/p/a" and "/p". The
        // optional keeps the variable set until TearDown resets it, and it is in place before
        // GetSkinsFolder() is asked below.
        m_programDir.emplace("BROVISTA_PROGRAM_DIR", program.c_str());
        m_loader = std::make_unique<JpegSkinLoader>();
        m_skins = std::make_unique<SkinSrv>(GFileName(m_skinsFolder.c_str()));
        // The old instance has to be read before SetInstance replaces it, or TearDown would have
        // nothing to go back to.
        m_previousSkins = SkinSrv::GetInstance();
        SkinSrv::SetInstance(m_skins.get());
        // These are copies by value, so tests may write to g_config and g_skinColors freely; the
        // colour tests do change the painting colour.
        m_savedConfig = g_config;
        m_savedColors = g_skinColors;
        g_skinColors.Read(GetSkinsFolder());
        m_savedHost = g_coreHost;
        // The pictures answer through the editing core, as in the program.
        m_savedPictureHost = g_pictureHost;
        // Overwrites g_pictureHost, so the copy of the old host is taken just before.
        InstallCorePictureHost();
        GcComboBox::SetHostWindow(m_host.get());

        testenv::UsePixelMemory();
        // The core is handed plain pointers to members of this fixture. They stay valid for the
        // length of a test and have to be withdrawn before the fixture is destroyed, which
        // TearDown does.
        Core::SetSessionSrv(&m_sessions);
        Core::SetEffectSrv(&m_effects);
        Core::SetToolModeSrv(&m_tools);
        // Id 2 is left out on purpose of this list and the next: no tool button belongs to it, and
        // the tests pass 2 to SetToolButtonDown to release all buttons. Ids 4 to 8 form the
        // selection group; the magic wand, 9, starts in the view group and is moved by the one
        // test that needs it among the selection tools.
        for (ToolModeId id : {1, 3, 9, 10, 11, 12, 13, 14, 15, 16, 100, 101, 102, 103, 104, 105, 106, 107})
            m_tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupView));
        for (ToolModeId id : {4, 5, 6, 7, 8})
            m_tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupSelection));
        // The two effects the popup tests start: 39 comes from the third item of the one-click
        // button and 47 from the second item of the effects button.
        m_effects.standIns = {39, 47};
        m_effects.neutral = true;

        // The buttons' commands as they work once built: this program's tools and effects stand in.
        m_allBuilt.emplace();
        // The form comes after the skins and the services because its constructor already uses
        // them. The hooks below follow it, since they go through MainForm, which is set just after
        // construction; a tool switch made while the form is being built therefore does not reach
        // toolSelected.
        m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{.tools = &m_tools});
        MainForm = m_form.get();
        // This hook is what links the tool service back to the bar: a switch made through the core
        // ends in SelectToolButton. It looks MainForm up when it is called, so MainForm must be
        // set whenever a tool can be switched.
        g_coreHost.toolSelected = [](ToolModeId tool) { MainForm->ToolBars().SelectToolButton(tool); };
        g_coreHost.activePicture = [] { return MainForm->GetActivePicture(); };
        // The window's construction built the effects menu from the effect service and chose the
        // start-up tool: the tests begin after it.
        m_effects.requests.clear();
        // Which tool the form starts with is not fixed here. Tests that expect no switch compare
        // with this value and not with a literal id.
        m_toolAtStart = m_tools.GetCurrentModeId();
    }

    void TearDown() override
    {
        // Without a form SetUp was skipped and nothing was saved. Running the restoring lines then
        // would overwrite the globals with default-constructed copies.
        if (m_form)
        {
            // The form has to let go of the active picture before m_pictures deletes it, or it
            // would keep a dangling pointer.
            m_form->SetActivePicture(nullptr);
            m_pictures.clear();
            // The bars go first, because LayOutBars may have put them into panels of m_layout;
            // then that container goes, and the form last, as its ToolBars() is still needed for
            // the first step.
            m_form->ToolBars().DestroyToolBars();
            m_layout.reset();
            MainForm = nullptr;
            m_form.reset();
            // The services stay registered until the form is gone, so its destructor still finds
            // them. They are withdrawn before the fixture's own service objects are destroyed.
            Core::SetToolModeSrv(nullptr);
            Core::SetEffectSrv(nullptr);
            Core::SetSessionSrv(nullptr);
            GcComboBox::SetHostWindow(nullptr);
            g_coreHost = m_savedHost;
            g_pictureHost = m_savedPictureHost;
            g_config = m_savedConfig;
            g_skinColors = m_savedColors;
            // The previous instance returns before m_skins is reset further down, so the global
            // pointer never refers to a deleted service.
            SkinSrv::SetInstance(m_previousSkins);
            // The gamma tables are global and no copy of them was saved. The colour tests build
            // bent curves, so the tables are rebuilt with the flag off and all three exponents at
            // 1.
            BuildGammaTables(false, 1, 1, 1);
        }
        // These resets stand outside the condition because a skipped SetUp may have left them
        // empty, and resetting an empty optional or unique_ptr does nothing.
        m_allBuilt.reset();
        m_skins.reset();
        m_loader.reset();
        m_programDir.reset();
        GuiFixture::TearDown();
    }

    // A picture with its default session, active in the main window.
    BV::Picture* OpenPicture()
    {
        // The fixture owns the picture and the caller gets a plain pointer that is good until
        // TearDown. The vector holds unique_ptrs, so opening further pictures does not move the
        // earlier ones.
        m_pictures.push_back(std::make_unique<BV::Picture>(GPoint(16, 12)));
        BV::Picture* picture = m_pictures.back().get();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(picture->PushDefaultModalSession());
        m_form->SetActivePicture(picture);
        return picture;
    }

    // The five main bars in a row on top, the tools bar down the left, in the host window: the
    // bars leave the main window's panels for a layout of their own.
    void LayOutBars(int width, int height)
    {
        // The bars must leave the form's panels before they are added to the new ones below. Call
        // this once per set of bars: it expects them to be where the form put them.
        for (GcToolBar* bar : {m_form->ToolBars().StandardToolBar, m_form->ToolBars().ZoomToolBar,
                               m_form->ToolBars().PanelsToolBar, m_form->ToolBars().OneClickToolBar,
                               m_form->ToolBars().EffectsToolBar})
            m_form->MainToolBarPanel->Remove(bar);
        m_form->LeftPanel->Remove(m_form->ToolBars().ToolsToolBar);
        // The host window stands at kHostX, kHostY, so subtracting these from screen coordinates
        // gives a position in the screenshot. The look test relies on that.
        m_host->SetBounds(kHostX, kHostY, width, height);
        // The main window's colours.
        m_layout = std::make_unique<GcContainer>(nullptr, new BorderLayout, 0);
        m_layout->SetBackgroundColor(g_skinColors[kDialogBgColor]);
        auto* top = new GcMainToolBarPanel(m_layout.get());
        top->SetBackgroundColor(g_skinColors[kMainTbBgColor]);
        for (GcToolBar* bar : {m_form->ToolBars().StandardToolBar, m_form->ToolBars().ZoomToolBar,
                               m_form->ToolBars().PanelsToolBar, m_form->ToolBars().OneClickToolBar,
                               m_form->ToolBars().EffectsToolBar})
        {
            top->Add(bar);
            bar->Show(); // leaving a container hid it
        }
        top->SetLayoutPosition(1);
        m_layout->Add(top);
        auto* left = new GcToolWinPanel(m_layout.get());
        left->Add(m_form->ToolBars().ToolsToolBar);
        m_form->ToolBars().ToolsToolBar->Show();
        left->SetLayoutPosition(0);
        m_layout->Add(left);
        m_layout->SetBounds(0, 0, width, height);
        m_layout->SetParentWindow(m_host.get());
        m_layout->Show();
        // Clicks and screenshots read the positions of the bars, so the layout is redone and the
        // messages are handled before this returns.
        m_layout->InvalidateLayout();
        Pump();
    }

    // Presses and releases the left button in the middle of the component.
    void ClickOn(GcComponent* component)
    {
        // Aims at the middle, for example (12, 12) in a button of 24 by 24 pixels. The component
        // needs its final place in a shown window, so tests call LayOutBars first.
        const GPoint p =
            component->ClientToScreen(GPoint(component->GetWidth() / 2, component->GetHeight() / 2));
        // Move, press and release are each followed by Pump, so the component has dealt with one
        // event before the next arrives, as with a real mouse.
        m_display->InjectMouseMove(p.x, p.y);
        Pump();
        m_display->InjectButton(p.x, p.y, 1, true);
        Pump();
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
    }

    // Runs the colour chooser's dialog; `inDialog` acts on the dialog from inside its own loop.
    void ChooseColour(std::function<void(TMyColorDialog&)> inDialog)
    {
        // A message number in the range Windows leaves to the window's own use, so no system
        // message is taken for the script.
        constexpr UINT kScript = WM_USER + 43;
        TWndMethod previous = m_host->GetWindowProc();
        bool ran = false;
        // Captures ran and inDialog by reference, which works because the previous procedure is
        // put back before this function returns. The previous procedure is captured by value and
        // gets every message but the script.
        m_host->SetWindowProc(
            [&, previous](TMessage& m)
            {
                if (m.Msg != kScript)
                    return previous(m);
                // Choose() makes the dialog itself, so the test has no pointer to it and looks
                // through the open forms. The first match is scripted and the search ends there.
                for (int i = 0; i < Screen->GetFormCount(); ++i)
                    if (auto* dialog = dynamic_cast<TMyColorDialog*>(Screen->GetForm(i)))
                    {
                        ran = true;
                        inDialog(*dialog);
                        return;
                    }
            });
        // Posted and not sent, and before Choose(): that call does not return until the dialog
        // closes, so the message has to wait in the queue until the dialog's own loop delivers it.
        // By then the dialog exists. The callback must set a modal result, or the loop would go on
        // running.
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        m_form->ToolBars().ColorChooser->Choose();
        m_host->SetWindowProc(previous);
        EXPECT_TRUE(ran) << "no dialog opened";
    }

    // Returns the pressed buttons in the group's order. Comparing the result with a vector of one
    // button checks two things at once: that this button is down and that no other one is.
    std::vector<GcButton*> DownToolButtons() const
    {
        std::vector<GcButton*> down;
        for (GcButton* button : m_form->ToolBars().ToolButtonGroup->GetMembers())
            if (button->IsDown())
                down.push_back(button);
        return down;
    }

    // Reads the items as they stand. The undo and redo lists are filled when their panel opens, so
    // call OpenPanel first for those two.
    std::vector<std::string> ItemTexts(GcIconPopupButton* button)
    {
        std::vector<std::string> texts;
        for (const IPBItem& item : button->GetItems())
            texts.push_back(Str(item.text));
        return texts;
    }

    std::string m_skinsFolder;
    std::optional<testenv::ScopedEnv> m_programDir;
    std::unique_ptr<JpegSkinLoader> m_loader;
    std::unique_ptr<SkinSrv> m_skins;
    SkinSrv* m_previousSkins = nullptr;
    MainFormSettings m_savedConfig;
    SkinColors m_savedColors;
    CoreHost m_savedHost;
    PictureHost m_savedPictureHost;
    // Members are destroyed in reverse order of declaration, so the services declared before
    // m_form outlive it.
    BV::SessionSrv m_sessions;
    sessiontest::TestEffectSrv m_effects;
    ToolModeSrv m_tools;
    std::unique_ptr<TMainForm> m_form;
    // The tool that was current when SetUp ended.
    ToolModeId m_toolAtStart = 0;
    std::vector<std::unique_ptr<BV::Picture>> m_pictures;
    std::unique_ptr<GcContainer> m_layout;
    std::optional<UnbuiltCommands::AllBuiltScope> m_allBuilt;
};

// The arguments are position, minimum and maximum. The expected factor is ten to the power of 2 *
// (position - minimum) / (maximum - minimum) - 1: position 25 of 0 to 100 gives 10^-0.5, about
// 0.316, and 75 gives its reciprocal, about 3.162. Equal steps of the slider thus multiply the
// zoom by equal amounts, and the middle is the actual size.
TEST(MainToolBarsZoom, TrackBarPositionsGiveTenthToTenfold)
{
    EXPECT_NEAR(ViewCommands::TrackBarZoomFactor(25, 0, 100), std::pow(10.0, -0.5), 1e-12);
    EXPECT_NEAR(ViewCommands::TrackBarZoomFactor(0, 0, 100), 0.1, 1e-12);
    EXPECT_NEAR(ViewCommands::TrackBarZoomFactor(50, 0, 100), 1.0, 1e-12);
    EXPECT_NEAR(ViewCommands::TrackBarZoomFactor(100, 0, 100), 10.0, 1e-12);
    EXPECT_NEAR(ViewCommands::TrackBarZoomFactor(75, 0, 100), std::pow(10.0, 0.5), 1e-12);
    // An empty range gives no division by zero.
    EXPECT_EQ(ViewCommands::TrackBarZoomFactor(5, 10, 10), 1.0);
}

// Covers both the return value and the output argument, which has to stay untouched when the text
// is refused.
TEST(MainToolBarsZoom, ComboTextsAreReadAsPercent)
{
    struct Case
    {
        const char* text;
        bool read;
        double factor;
    };
    // The percent sign is optional and blanks around the number are allowed, but the number must
    // come first, so "%150" is refused. Zero, negative, infinite and not-a-number values are
    // refused although "nan" and "inf" are valid floating-point texts. "2000%" gives 20, so typed
    // zooms may go beyond the tenfold end of the track bar.
    const Case cases[] = {
        {"150%", true, 1.5},   {"10%", true, 0.1}, {"2000%", true, 20.0}, {" 33 %", true, 0.33},
        {"12.5", true, 0.125}, {"abc", false, 0},  {"", false, 0},        {"%150", false, 0},
        {"0%", false, 0},      {"-50%", false, 0}, {"nan", false, 0},     {"inf", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No valid zoom is negative, so a -7 that is still there afterwards proves that the
        // function did not write to its output.
        double factor = -7;
        EXPECT_EQ(ViewCommands::ZoomTextFactor(c.text, factor), c.read);
        if (c.read)
            EXPECT_NEAR(factor, c.factor, 1e-6);
        else
            EXPECT_EQ(factor, -7) << "a text that is no zoom leaves the factor alone";
    }
}

// Compares the whole child vector of each bar, so a missing, additional or moved button fails, not
// just a wrong one.
TEST_F(MainToolBarsTest, TheBarsHoldTheirButtonsInOrderWithTheirCaptions)
{
    const auto children = [](GcToolBar* bar) { return bar->GetChildren(); };
    EXPECT_EQ(children(m_form->ToolBars().StandardToolBar),
              (GcComponentVector{m_form->ToolBars().NewButton, m_form->ToolBars().OpenButton,
                                 m_form->ToolBars().SaveButton, m_form->ToolBars().PrintButton,
                                 m_form->ToolBars().UndoButton, m_form->ToolBars().RedoButton}));
    EXPECT_EQ(children(m_form->ToolBars().ZoomToolBar),
              (GcComponentVector{m_form->ToolBars().ZoomOutButton, m_form->ToolBars().ZoomTrackBar,
                                 m_form->ToolBars().ZoomInButton, m_form->ToolBars().ZoomComboBox,
                                 m_form->ToolBars().Zoom100Button, m_form->ToolBars().ZoomFitButton}));
    EXPECT_EQ(children(m_form->ToolBars().PanelsToolBar),
              (GcComponentVector{m_form->ToolBars().TaskAssistantButton, m_form->ToolBars().UniBrowserButton,
                                 m_form->ToolBars().LayerWinButton}));
    EXPECT_EQ(children(m_form->ToolBars().OneClickToolBar),
              (GcComponentVector{m_form->ToolBars().OneClickButton}));
    EXPECT_EQ(children(m_form->ToolBars().EffectsToolBar),
              (GcComponentVector{m_form->ToolBars().FxButton, m_form->ToolBars().ProjectsButton,
                                 m_form->ToolBars().ServicesButton}));
    EXPECT_EQ(children(m_form->ToolBars().ToolsToolBar),
              (GcComponentVector{m_form->ToolBars().MoverButton, m_form->ToolBars().SelectionButton,
                                 m_form->ToolBars().MagicWandButton, m_form->ToolBars().CropButton,
                                 m_form->ToolBars().HorizonButton, m_form->ToolBars().TextButton,
                                 m_form->ToolBars().RedEyesButton, m_form->ToolBars().SmoothButton,
                                 m_form->ToolBars().LightenButton, m_form->ToolBars().CloneButton,
                                 m_form->ToolBars().FloodFillButton, m_form->ToolBars().GradientButton,
                                 m_form->ToolBars().PaintButton, m_form->ToolBars().PipetteButton,
                                 m_form->ToolBars().ZoomToolButton, m_form->ToolBars().ColorChooser}));
    EXPECT_EQ(Str(m_form->ToolBars().StandardToolBar->GetCaption()), "Default");
    EXPECT_EQ(Str(m_form->ToolBars().ZoomToolBar->GetCaption()), "Zoom");
    EXPECT_EQ(Str(m_form->ToolBars().PanelsToolBar->GetCaption()), "");
    EXPECT_EQ(Str(m_form->ToolBars().OneClickToolBar->GetCaption()), "");
    EXPECT_EQ(Str(m_form->ToolBars().EffectsToolBar->GetCaption()), "Effects");
    EXPECT_EQ(Str(m_form->ToolBars().ToolsToolBar->GetCaption()), "Tools");
    // No divider in front of the track bar and the combo box.
    EXPECT_TRUE(m_form->ToolBars().ZoomTrackBar->GetFlags() & GcToolBar::kNoDividerFlag);
    EXPECT_TRUE(m_form->ToolBars().ZoomComboBox->GetFlags() & GcToolBar::kNoDividerFlag);
    // The counter-check: an ordinary button does not carry the flag, so the two checks above
    // cannot pass merely because it is set everywhere.
    EXPECT_FALSE(m_form->ToolBars().ZoomInButton->GetFlags() & GcToolBar::kNoDividerFlag);
}

TEST_F(MainToolBarsTest, EveryButtonShowsItsSkinImage)
{
    // Taken from the skin service that SetUp made the current instance, the one in force when the
    // form built its buttons. That is why the images can be compared by pointer further down.
    GSkin* main = m_skins->GetMainTbIconsSkin();
    GSkin* tools = m_skins->GetToolsTbIconsSkin();
    struct Case
    {
        GcButton* button;
        GSkin* skin;
        const char* image;
    };
    const Case cases[] = {
        {m_form->ToolBars().NewButton, main, "New"},
        {m_form->ToolBars().OpenButton, main, "Open"},
        {m_form->ToolBars().SaveButton, main, "Save"},
        {m_form->ToolBars().PrintButton, main, "Print"},
        {m_form->ToolBars().UndoButton, main, "Undo"},
        {m_form->ToolBars().RedoButton, main, "Redo"},
        {m_form->ToolBars().ZoomOutButton, main, "ZoomOut"},
        {m_form->ToolBars().ZoomInButton, main, "ZoomIn"},
        {m_form->ToolBars().Zoom100Button, main, "Zoom100"},
        {m_form->ToolBars().ZoomFitButton, main, "ZoomFit"},
        {m_form->ToolBars().TaskAssistantButton, main, "TaskAssistant"},
        {m_form->ToolBars().UniBrowserButton, main, "UniBrowser"},
        {m_form->ToolBars().LayerWinButton, main, "LayerWin"},
        {m_form->ToolBars().OneClickButton, main, "OneClick"},
        {m_form->ToolBars().FxButton, main, "FX"},
        {m_form->ToolBars().ProjectsButton, main, "VantorGraphicsStarter"}, // no sibling product here
        {m_form->ToolBars().ServicesButton, main, "Services"},
        {m_form->ToolBars().MoverButton, tools, "Mover"},
        {m_form->ToolBars().SelectionButton, tools, "SelRect"},
        {m_form->ToolBars().MagicWandButton, tools, "MagicWand"},
        {m_form->ToolBars().CropButton, tools, "Crop"},
        {m_form->ToolBars().HorizonButton, tools, "Horizon"},
        {m_form->ToolBars().TextButton, tools, "Text"},
        {m_form->ToolBars().RedEyesButton, tools, "RedEyes"},
        {m_form->ToolBars().SmoothButton, tools, "Smooth"},
        {m_form->ToolBars().LightenButton, tools, "Lighten"},
        {m_form->ToolBars().CloneButton, tools, "Clone"},
        {m_form->ToolBars().FloodFillButton, tools, "FloodFill"},
        {m_form->ToolBars().GradientButton, tools, "Gradient"},
        {m_form->ToolBars().PaintButton, tools, "Brush"},
        {m_form->ToolBars().PipetteButton, tools, "Pipette"},
        {m_form->ToolBars().ZoomToolButton, tools, "Zoom"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.image);
        ASSERT_NE(c.button, nullptr);
        // Needed before the comparison: with an image missing from the skin, a button without
        // phases would match null against null and pass.
        ASSERT_NE(c.skin->GetButtonPhases(c.image), nullptr) << "the skin set lacks the image";
        EXPECT_EQ(c.button->GetPhases(), c.skin->GetButtonPhases(c.image));
        EXPECT_FALSE(c.button->IsTextMode());
    }
    // Every popup item's image, of both kinds.
    for (GcIconPopupButton* button :
         {m_form->ToolBars().NewButton, m_form->ToolBars().OpenButton, m_form->ToolBars().SaveButton,
          m_form->ToolBars().PrintButton, m_form->ToolBars().OneClickButton, m_form->ToolBars().FxButton,
          m_form->ToolBars().ProjectsButton, m_form->ToolBars().ServicesButton})
    {
        // An empty list would make the loop below pass without checking anything. The undo and
        // redo buttons are not among these, since their items come from the steps of a picture.
        ASSERT_FALSE(button->GetItems().empty());
        for (const IPBItem& item : button->GetItems())
            EXPECT_NE(main->GetButtonPhases(item.iconName), nullptr) << Str(item.iconName);
    }
    // The tool popups have an item type of their own and take their images from the tools skin,
    // not from the main one.
    for (GcToolPopupButton* button : {m_form->ToolBars().SelectionButton, m_form->ToolBars().SmoothButton,
                                      m_form->ToolBars().LightenButton, m_form->ToolBars().PaintButton})
        for (const TPBItem& item : button->GetItems())
            EXPECT_NE(tools->GetButtonPhases(item.phasesName), nullptr) << Str(item.phasesName);
}

TEST_F(MainToolBarsTest, HintsAndShortCutsOfTheButtons)
{
    // The tool buttons append their key in brackets. For a popup button that is the key of the
    // selected item, so the hints listed here hold for the items selected at the start.
    struct Case
    {
        GcComponent* component;
        const char* hint; // as the peer shows it, with the shortcut
    };
    const Case cases[] = {
        {m_form->ToolBars().NewButton, "New image"},
        {m_form->ToolBars().OpenButton, "Open image"},
        {m_form->ToolBars().SaveButton, "Overwrite current image"},
        {m_form->ToolBars().PrintButton, "Single print"},
        {m_form->ToolBars().ZoomOutButton, "Zoom out"},
        {m_form->ToolBars().ZoomTrackBar, "Zoom"},
        {m_form->ToolBars().ZoomInButton, "Zoom in"},
        {m_form->ToolBars().ZoomComboBox, "Zoom in"},
        {m_form->ToolBars().Zoom100Button, "Actual pixels"},
        {m_form->ToolBars().ZoomFitButton, "Entire image"},
        {m_form->ToolBars().TaskAssistantButton, "Task Assistant"},
        {m_form->ToolBars().UniBrowserButton, "Filmstrip view"},
        {m_form->ToolBars().LayerWinButton, "Object manager"},
        {m_form->ToolBars().OneClickButton, "Auto exposure"},
        {m_form->ToolBars().FxButton, "Apply effect"},
        {m_form->ToolBars().ServicesButton, "Norvane Online Services"},
        {m_form->ToolBars().MoverButton, "Selection and shape tool (V)"},
        {m_form->ToolBars().SelectionButton, "Selection rectangle (R)"},
        {m_form->ToolBars().MagicWandButton, "Magic wand (Y)"},
        {m_form->ToolBars().CropButton, "Crop tool (C)"},
        {m_form->ToolBars().HorizonButton, "Level horizon (H)"},
        {m_form->ToolBars().TextButton, "Text tool (T)"},
        {m_form->ToolBars().SmoothButton, "Soft-focus effect (W)"},
        {m_form->ToolBars().LightenButton, "Brightener (N)"},
        {m_form->ToolBars().CloneButton, "Clone (K)"},
        {m_form->ToolBars().FloodFillButton, "Fill tool (F)"},
        {m_form->ToolBars().GradientButton, "Gradient tool (G)"},
        {m_form->ToolBars().PaintButton, "Brush (B)"},
        {m_form->ToolBars().PipetteButton, "Pipette (I)"},
        {m_form->ToolBars().ZoomToolButton, "Magnifying glass (Z)"},
        {m_form->ToolBars().ColorChooser, "Painting color|Opens color selection"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hint(c.component), c.hint);
    // The text is read from the same string resource the program uses, so this line fixes just the
    // resource id and the appended key.
    EXPECT_EQ(Hint(m_form->ToolBars().RedEyesButton), Str(LoadRStrGString(49968)) + " (A)");
    EXPECT_EQ(Hint(m_form->ToolBars().ProjectsButton), "Start " + Str(GetProgramTitle()));

    // The popup items: id, shortcut, caption.
    struct Item
    {
        GcToolPopupButton* button;
        int id;
        char key;
        const char* caption;
    };
    const Item items[] = {
        {m_form->ToolBars().SelectionButton, 4, 'R', "Selection rectangle"},
        {m_form->ToolBars().SelectionButton, 5, 'E', "Selection ellipse"},
        {m_form->ToolBars().SelectionButton, 6, 'L', "Lasso"},
        {m_form->ToolBars().SelectionButton, 7, 'M', "Magnetic lasso"},
        {m_form->ToolBars().SelectionButton, 8, 'U', "Selection brush"},
        {m_form->ToolBars().SmoothButton, 102, 'W', "Soft-focus effect"},
        {m_form->ToolBars().SmoothButton, 103, 'S', "Sharpen"},
        {m_form->ToolBars().LightenButton, 105, 'N', "Brightener"},
        {m_form->ToolBars().LightenButton, 106, 'D', "Darkener"},
        {m_form->ToolBars().LightenButton, 107, 'Q', "Decolorer"},
        {m_form->ToolBars().PaintButton, 13, 'B', "Brush"},
        {m_form->ToolBars().PaintButton, 14, 'P', "Crayon"},
    };
    std::vector<std::string> seen;
    for (const Item& item : items)
    {
        SCOPED_TRACE(item.id);
        // Without this flag an id missing from the popup would go unnoticed, as the checks inside
        // the loop would simply not run.
        bool found = false;
        for (const TPBItem& entry : item.button->GetItems())
            if (entry.id == item.id)
            {
                found = true;
                // The virtual key code of a letter on Windows is its upper-case ASCII code, so the
                // character serves as the key. The empty shift state means the bare letter,
                // without Ctrl, Alt or Shift.
                EXPECT_EQ(entry.shortCut, ShortCut(static_cast<uint16_t>(item.key), TShiftState()));
                EXPECT_EQ(Str(entry.hint), item.caption);
            }
        EXPECT_TRUE(found);
    }
    // The combo box's zoom steps.
    EXPECT_EQ(m_form->ToolBars().ZoomComboBox->GetItemCount(), 20);
    // Each of the first three entries takes five characters with its line break, as "10%\r\n"
    // does, hence the 15.
    EXPECT_EQ(Str(m_form->ToolBars().ZoomComboBox->GetItemsText()).substr(0, 15), "10%\r\n25%\r\n33%\r\n");
    // Position 50 of 100 is the middle of the track, which TrackBarZoomFactor turns into a factor
    // of 1: the slider starts at the actual size.
    EXPECT_EQ(m_form->ToolBars().ZoomTrackBar->GetPos(), 50);
    EXPECT_EQ(m_form->ToolBars().ZoomTrackBar->GetMax(), 100);
    EXPECT_EQ(m_form->ToolBars().ZoomTrackBar->GetSize(), GPoint(81, 20));
    // 60 pixels wide at least, wider where its font needs room for the zoom texts.
    EXPECT_GE(m_form->ToolBars().ZoomComboBox->GetSize().x, 60);
    EXPECT_EQ(m_form->ToolBars().ZoomComboBox->GetSize().y, 21);
}

TEST_F(MainToolBarsTest, EveryToolShowsItsButtonDownAndOtherIdsReleaseAll)
{
    // One less than the tools bar has children: the colour chooser sits on the bar but is no tool
    // and does not belong to the group.
    ASSERT_EQ(m_form->ToolBars().ToolButtonGroup->GetMembers().size(), 15u);
    struct Case
    {
        int tool;
        GcButton* button;
    };
    // Tools that share a popup button map to the same button: 4 to 8 to the selection button, 13
    // and 14 to the paint button, 102 and 103 to the smoothing button, 105 to 107 to the lighten
    // button.
    const Case cases[] = {
        {1, m_form->ToolBars().MoverButton},     {3, m_form->ToolBars().ZoomToolButton},
        {4, m_form->ToolBars().SelectionButton}, {5, m_form->ToolBars().SelectionButton},
        {6, m_form->ToolBars().SelectionButton}, {7, m_form->ToolBars().SelectionButton},
        {8, m_form->ToolBars().SelectionButton}, {9, m_form->ToolBars().MagicWandButton},
        {10, m_form->ToolBars().CropButton},     {11, m_form->ToolBars().TextButton},
        {12, m_form->ToolBars().GradientButton}, {13, m_form->ToolBars().PaintButton},
        {14, m_form->ToolBars().PaintButton},    {15, m_form->ToolBars().PipetteButton},
        {16, m_form->ToolBars().HorizonButton},  {100, m_form->ToolBars().FloodFillButton},
        {101, m_form->ToolBars().RedEyesButton}, {102, m_form->ToolBars().SmoothButton},
        {103, m_form->ToolBars().SmoothButton},  {104, m_form->ToolBars().CloneButton},
        {105, m_form->ToolBars().LightenButton}, {106, m_form->ToolBars().LightenButton},
        {107, m_form->ToolBars().LightenButton},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tool);
        // Changes the buttons alone and leaves the tool service as it is. Other tests use that to
        // bring the bar and the current tool apart.
        m_form->ToolBars().SetToolButtonDown(static_cast<unsigned char>(c.tool));
        EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{c.button});
        // On a shared button being down is not enough: the popup must also have taken over the
        // item of this very tool. Plain buttons have no item and skip the check.
        if (auto* popup = dynamic_cast<GcToolPopupButton*>(c.button))
        {
            EXPECT_EQ(popup->GetSelectedItemId(), c.tool);
        }
    }
    // Ids without a button, chosen next to the used ones: 2 lies between 1 and 3, 17 follows 16
    // and 108 follows 107.
    for (int other : {2, 200, 0, 17, 108})
    {
        SCOPED_TRACE(other);
        // Presses a button anew in each round, so the release is really seen and not left over
        // from the round before.
        m_form->ToolBars().SetToolButtonDown(107);
        m_form->ToolBars().SetToolButtonDown(static_cast<unsigned char>(other));
        EXPECT_TRUE(DownToolButtons().empty());
        EXPECT_EQ(m_form->ToolBars().LightenButton->GetSelectedItemId(), 107) << "the popup keeps its item";
    }
}

TEST_F(MainToolBarsTest, PressingAToolButtonSwitchesToItsTool)
{
    LayOutBars(820, 560);
    // Goes through real mouse events, so it covers the way from the click through the button's
    // command to the tool service.
    ClickOn(m_form->ToolBars().CropButton);
    EXPECT_EQ(m_tools.GetCurrentModeId(), 10);
    EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().CropButton});
    // A popup button switches to the tool of its selected item.
    m_form->ToolBars().SetToolButtonDown(14);
    // Releases the paint button while its popup keeps item 14. The click then starts from a raised
    // button and has to choose 14, not 13, the first item of the popup.
    m_form->ToolBars().SetToolButtonDown(2);
    ClickOn(m_form->ToolBars().PaintButton);
    EXPECT_EQ(m_tools.GetCurrentModeId(), 14);
    EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().PaintButton});
}

TEST_F(MainToolBarsTest, AToolSwitchedElsewherePressesItsButton)
{
    // The tool service's switch, by whoever asks for it, shows on the bar.
    struct Case
    {
        ToolModeId tool;
        GcButton* button;
    };
    // Neighbouring entries belong to different buttons, so each switch has to release one button
    // and press another.
    const Case cases[] = {
        {10, m_form->ToolBars().CropButton},       {6, m_form->ToolBars().SelectionButton},
        {103, m_form->ToolBars().SmoothButton},    {3, m_form->ToolBars().ZoomToolButton},
        {14, m_form->ToolBars().PaintButton},      {106, m_form->ToolBars().LightenButton},
        {100, m_form->ToolBars().FloodFillButton}, {1, m_form->ToolBars().MoverButton},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.tool));
        // The call goes from the core to the tool service and comes back through the toolSelected
        // hook that SetUp installed, which presses the button.
        Core::SetToolMode(c.tool, false);
        EXPECT_EQ(m_tools.GetCurrentModeId(), c.tool);
        EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{c.button});
        if (auto* popup = dynamic_cast<GcToolPopupButton*>(c.button))
        {
            EXPECT_EQ(popup->GetSelectedItemId(), c.tool) << "the popup shows the tool's item";
        }
    }
}

TEST_F(MainToolBarsTest, FinishingTheLayoutShowsTheToolChosenWhileTheWindowWasMade)
{
    // A switch the window did not see, as the one made at construction, before the hooks reach it.
    m_tools.SwitchMode(10);
    // Makes sure that no button is down, so the bar and the service disagree: the current tool is
    // 10 and nothing shows it.
    m_form->ToolBars().SetToolButtonDown(2);
    ASSERT_TRUE(DownToolButtons().empty());
    // The layout call must ask the service for its current tool and press that button. The checks
    // below expect the tool itself to stay 10.
    ASSERT_TRUE(m_form->RestoreToolBarLayout());
    EXPECT_EQ(m_tools.GetCurrentModeId(), 10);
    EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().CropButton});
}

TEST_F(MainToolBarsTest, TheMoverAndTheSelectionToolOfThePopup)
{
    // Starts from the gradient tool, so selecting the mover is a real switch.
    Core::SetToolMode(12, false);
    m_form->ToolBars().SelectMoverTool();
    EXPECT_EQ(m_tools.GetCurrentModeId(), 1);
    EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().MoverButton});

    // The popup's chosen selection tool, whether or not a selection tool is current.
    Core::SetToolMode(5, false);
    EXPECT_EQ(m_form->GetSelectedSelectionTool(), 5);
    Core::SetToolMode(7, false);
    EXPECT_EQ(m_form->GetSelectedSelectionTool(), 7);
    Core::SetToolMode(13, false);
    // Tool 13 is no selection tool. The answer comes from the item the popup still holds, 7, and
    // not from the current tool.
    EXPECT_EQ(m_form->GetSelectedSelectionTool(), 7);
    m_form->ToolBars().SelectMoverTool();
    EXPECT_EQ(m_form->GetSelectedSelectionTool(), 7);

    // Without the buttons there is none.
    m_form->ToolBars().DestroyToolBars();
    // 0 is the answer for "no selection tool", so callers must not pass it on as a tool id without
    // a look.
    EXPECT_EQ(m_form->GetSelectedSelectionTool(), 0);
    // The mover was already current, so this checks that the call copes with the missing buttons
    // and leaves the tool alone.
    m_form->ToolBars().SelectMoverTool();
    EXPECT_EQ(m_tools.GetCurrentModeId(), 1);
}

TEST_F(MainToolBarsTest, ShortCutKeysThroughTheFormChooseEveryPopupItem)
{
    // Keys go to the active window, so the form has to be shown and activated before any is
    // injected.
    m_form->SetBounds(50, 50, 300, 200);
    m_form->Show();
    SetActiveWindow(m_form->GetHandle());
    Pump();
    // Sends the virtual key code together with the character it types: for 'S' the code is that of
    // the capital letter and the text is "s".
    const auto press = [&](char key)
    {
        m_display->InjectKey(static_cast<uint32_t>(key), true,
                             std::string(1, static_cast<char>(key - 'A' + 'a')));
        m_display->InjectKey(static_cast<uint32_t>(key), false);
        // The program's own loop, which offers every key to the form's shortcuts.
        Application->ProcessMessages();
    };
    // S is the smoothing button's second item: not its selected one.
    ASSERT_EQ(m_form->ToolBars().SmoothButton->GetSelectedItemId(), 102);
    // Must switch the tool and also make the item the selected one of its button, which shows in
    // the image, the item id and the hint.
    press('S');
    EXPECT_EQ(m_tools.GetCurrentModeId(), 103);
    EXPECT_EQ(m_form->ToolBars().SmoothButton->GetSelectedItemId(), 103);
    EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().SmoothButton});
    EXPECT_EQ(Hint(m_form->ToolBars().SmoothButton), "Sharpen (S)");

    struct Case
    {
        char key;
        int tool;
        GcButton* button;
    };
    // No key asks for the tool that is already current, so a key that went unnoticed fails the
    // check. Some pairs stay on one button, as P and B do, and there only the tool id tells them
    // apart.
    const Case cases[] = {
        {'W', 102, m_form->ToolBars().SmoothButton},  {'U', 8, m_form->ToolBars().SelectionButton},
        {'E', 5, m_form->ToolBars().SelectionButton}, {'Q', 107, m_form->ToolBars().LightenButton},
        {'P', 14, m_form->ToolBars().PaintButton},    {'B', 13, m_form->ToolBars().PaintButton},
        {'V', 1, m_form->ToolBars().MoverButton},     {'Z', 3, m_form->ToolBars().ZoomToolButton},
        {'A', 101, m_form->ToolBars().RedEyesButton}, {'K', 104, m_form->ToolBars().CloneButton},
        {'I', 15, m_form->ToolBars().PipetteButton},  {'H', 16, m_form->ToolBars().HorizonButton},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        press(c.key);
        EXPECT_EQ(m_tools.GetCurrentModeId(), c.tool);
        EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{c.button});
    }
    m_form->Hide();
}

TEST_F(MainToolBarsTest, UndoPopupListsTheNewestTenStepsAndUndoesUpToTheChosenOne)
{
    LayOutBars(820, 560);
    // Without a picture the list stays empty and no panel opens.
    m_form->ToolBars().UndoButton->OpenPanel();
    EXPECT_TRUE(m_form->ToolBars().UndoButton->GetItems().empty());
    // With no steps to offer the panel must stay closed; an empty popup would be of no use.
    EXPECT_FALSE(m_form->ToolBars().UndoButton->GetPanel()->IsVisible());
    m_form->ToolBars().RedoButton->OpenPanel();
    EXPECT_TRUE(m_form->ToolBars().RedoButton->GetItems().empty());

    BV::Picture* picture = OpenPicture();
    std::vector<Step*> steps;
    for (int i = 1; i <= 12; ++i)
    {
        // The test keeps these pointers to look at the steps later but leaves deleting them to the
        // picture that executed them. Numbering starts at 1 and the vector at 0, so steps[7] is
        // "Step 8".
        auto* step = new Step(picture, "Step " + std::to_string(i));
        steps.push_back(step);
        ASSERT_TRUE(picture->Execute(step));
    }
    m_form->ToolBars().UndoButton->OpenPanel();
    // The newest step comes first and the list ends after ten entries, so with twelve steps "Step
    // 2" and "Step 1" are not offered.
    EXPECT_EQ(ItemTexts(m_form->ToolBars().UndoButton),
              (std::vector<std::string>{"Step 12", "Step 11", "Step 10", "Step 9", "Step 8", "Step 7",
                                        "Step 6", "Step 5", "Step 4", "Step 3"}));
    EXPECT_TRUE(m_form->ToolBars().UndoButton->GetPanel()->IsVisible());
    Pump();
    // Saves a picture of the open panel for inspection by eye; nothing is compared with it.
    Save(win32::ReadWindowPixels(m_form->ToolBars().UndoButton->GetPanel()->GetPeer()->GetHandle()),
         "undo-popup");
    // The third item undoes three steps.
    m_form->ToolBars().UndoButton->GetPanel()->ItemSelected(2);
    // The argument is an index from 0, so index 2 undoes the steps 12, 11 and 10 and leaves 9 as
    // the next one to undo.
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 9");
    m_form->ToolBars().UndoButton->GetPanel()->Hide();

    m_form->ToolBars().RedoButton->OpenPanel();
    // The redo list starts with the step that would be redone first, so it runs upwards from 10
    // where the undo list runs downwards.
    EXPECT_EQ(ItemTexts(m_form->ToolBars().RedoButton),
              (std::vector<std::string>{"Step 10", "Step 11", "Step 12"}));
    m_form->ToolBars().RedoButton->GetPanel()->ItemSelected(1);
    // Index 1 redoes two steps, 10 and 11, and leaves 12 to be redone.
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 11");
    EXPECT_EQ(Str(picture->GetRedoName()), "Step 12");
    m_form->ToolBars().RedoButton->GetPanel()->Hide();

    // A step that cannot be undone stops the run: the steps below it stay done.
    steps[7]->refuseUndo = true; // Step 8
    // Opened again because the history has changed: the list is filled on opening, and the index
    // below counts in the fresh list.
    m_form->ToolBars().UndoButton->OpenPanel();
    m_form->ToolBars().UndoButton->GetPanel()->ItemSelected(5); // six steps: 11 down to 6
    // Steps 11, 10 and 9 were undone, then 8 refused. The run must end there, since undoing 7 or 6
    // below a step that is still done would break the order of the history.
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 8");
    EXPECT_EQ(steps[7]->toggles, 2) << "done once, asked to undo once";
    EXPECT_TRUE(steps[6]->IsDone());
    EXPECT_EQ(steps[6]->toggles, 1);
    m_form->ToolBars().UndoButton->GetPanel()->Hide();

    // The buttons' clicks take one step.
    steps[7]->refuseUndo = false;
    // Runs the command of the button itself, without mouse or popup. Step 8 no longer refuses, so
    // undo takes it back and the redo after it restores it.
    m_form->ToolBars().UndoButton->HandleShortCut(0);
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 7");
    m_form->ToolBars().RedoButton->HandleShortCut(0);
    EXPECT_EQ(Str(picture->GetUndoName()), "Step 8");
}

TEST_F(MainToolBarsTest, WhiteBalanceAndPaintingStartWithTheSelectionToolShown)
{
    LayOutBars(820, 560);
    // Without a picture nothing starts.
    m_form->ToolBars().OneClickButton->OpenPanel();
    // The panel's method is called directly, so the command runs even though there is no picture,
    // and the command itself has to refuse.
    m_form->ToolBars().OneClickButton->GetPanel()->ItemSelected(2);
    EXPECT_TRUE(m_effects.requests.empty());
    EXPECT_EQ(m_tools.GetCurrentModeId(), m_toolAtStart);

    BV::Picture* picture = OpenPicture();
    m_form->ToolBars().SetToolButtonDown(6); // the lasso shows
    // Raises the button again while the popup remembers the lasso. Neither call switches the tool,
    // so the service still has the one from the start.
    m_form->ToolBars().SetToolButtonDown(2);
    m_form->ToolBars().OneClickButton->GetPanel()->ItemSelected(2);
    // Comparing with a list of one also proves that the attempt without a picture left no request
    // behind.
    EXPECT_EQ(m_effects.requests, std::vector<EffectId>{39});
    // The tool in use at the start was no selection tool, so the effect first switches to the one
    // the popup shows, the lasso.
    EXPECT_EQ(m_tools.GetCurrentModeId(), 6);
    EXPECT_EQ(Core::GetLastEffect(), 39);
    ASSERT_NE(picture->GetTopModalSession(), nullptr);
    // The effect is now open as a modal session on top of the picture's default session.
    EXPECT_EQ(picture->GetTopModalSession()->GetType(), BV::Session::TypeEffectModal);
    // The button now shows the white balance and its click runs it again.
    EXPECT_EQ(m_form->ToolBars().OneClickButton->GetSelectedIndex(), 2);
    EXPECT_EQ(Hint(m_form->ToolBars().OneClickButton), "White balance");
    m_form->ToolBars().OneClickButton->GetPanel()->Hide();

    // The popup showing another tool than the selection tool in use does not switch: the effect
    // runs under the tool in use, as from the effects menu.
    m_form->ToolBars().SetToolButtonDown(8);
    // At this point the popup shows 8 while 6 is in use. The expected tool after the effect is 6,
    // so the current selection tool takes precedence over the popup's.
    m_form->ToolBars().FxButton->OpenPanel();
    m_form->ToolBars().FxButton->GetPanel()->ItemSelected(1);
    EXPECT_EQ(m_effects.requests.back(), 47);
    EXPECT_EQ(m_tools.GetCurrentModeId(), 6);
    EXPECT_EQ(Core::GetLastEffect(), 47);
    m_form->ToolBars().FxButton->GetPanel()->Hide();
}

// Sets the two sources of a selection tool against each other: the current tool is 9, the popup
// holds 6. The effects must run under 9.
TEST_F(MainToolBarsTest, WhiteBalanceAndPaintingRunUnderTheToolOfTheirEffect)
{
    LayOutBars(820, 560);
    // The magic wand selects too, but has no place in the selection tools' popup.
    m_tools.AddMode(new testenv::PlainToolMode(9, ToolMode::GroupSelection));
    OpenPicture();
    m_form->ToolBars().SetToolButtonDown(6); // the lasso shows in the popup
    // Asserted, because the rest means nothing unless the wand is really the current tool.
    ASSERT_TRUE(Core::SetToolMode(9, false));
    ASSERT_EQ(m_form->GetSelectedSelectionTool(), 6);
    // Ties the menu and the bar to the same rule: this function names the tool for an effect, and
    // the button below has to end with the same one.
    ASSERT_EQ(m_form->Effects().ToolModeForEffect(39), 9);

    m_form->ToolBars().OneClickButton->OpenPanel();
    m_form->ToolBars().OneClickButton->GetPanel()->ItemSelected(2);
    m_form->ToolBars().OneClickButton->GetPanel()->Hide();
    EXPECT_EQ(m_effects.requests, std::vector<EffectId>{39});
    EXPECT_EQ(m_tools.GetCurrentModeId(), 9) << "the selection tool in use stays";

    m_form->ToolBars().FxButton->OpenPanel();
    m_form->ToolBars().FxButton->GetPanel()->ItemSelected(1);
    m_form->ToolBars().FxButton->GetPanel()->Hide();
    EXPECT_EQ(m_effects.requests.back(), 47);
    EXPECT_EQ(m_tools.GetCurrentModeId(), 9);
}

TEST_F(MainToolBarsTest, AToolButtonWithoutItsToolLeavesTheToolAndTheButtons)
{
    LayOutBars(820, 560);
    // A service that has only the zoom and the crop tools.
    ToolModeSrv few;
    // Tool 3 serves as the current tool and 10 as one that can be reached; the text tool, 11, is
    // missing although its button is on the bar.
    few.AddMode(new testenv::PlainToolMode(3, ToolMode::GroupView));
    few.AddMode(new testenv::PlainToolMode(10, ToolMode::GroupView));
    // This service is local to the test. Core must be given m_tools again before the function
    // ends, or it would hold a pointer to a destroyed object.
    Core::SetToolModeSrv(&few);
    ASSERT_TRUE(Core::SetToolMode(3, false));
    ASSERT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().ZoomToolButton});

    ClickOn(m_form->ToolBars().TextButton);
    EXPECT_EQ(few.GetCurrentModeId(), 3);
    // A press that cannot switch the tool must not change the group, or the bar would show a tool
    // that is not in use.
    EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().ZoomToolButton})
        << "the text button stays up";
    // Its key neither.
    EXPECT_TRUE(m_form->ToolBars().TextButton->HandleShortCut(0));
    // The call above returned true, so the key counts as handled even though no tool was switched.
    EXPECT_EQ(few.GetCurrentModeId(), 3);
    EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().ZoomToolButton});

    // A tool that is there goes down as before.
    ClickOn(m_form->ToolBars().CropButton);
    EXPECT_EQ(few.GetCurrentModeId(), 10);
    EXPECT_EQ(DownToolButtons(), std::vector<GcButton*>{m_form->ToolBars().CropButton});
    Core::SetToolModeSrv(&m_tools);
}

TEST_F(MainToolBarsTest, OneClickCorrectionsWorkOnTheActivePictureOnly)
{
    LayOutBars(820, 560);
    // Without a picture: nothing, and no crash.
    m_form->ToolBars().OneClickButton->OpenPanel();
    // There is nothing to compare here: the calls must simply come back without a picture to work
    // on.
    m_form->ToolBars().OneClickButton->GetPanel()->ItemSelected(0);
    m_form->ToolBars().OneClickButton->GetPanel()->ItemSelected(1);
    m_form->ToolBars().OneClickButton->GetPanel()->Hide();

    BV::Picture* picture = OpenPicture();
    // Gives the layer some content, so that the exposure correction has pixels to work on.
    sessiontest::PaintPattern(picture->GetLayer(0), 5);
    m_form->ToolBars().OneClickButton->OpenPanel();
    m_form->ToolBars().OneClickButton->GetPanel()->ItemSelected(0);
    EXPECT_TRUE(picture->CanUndo()) << "auto exposure is an undoable step";
    m_form->ToolBars().OneClickButton->GetPanel()->ItemSelected(1);
    EXPECT_FALSE(Str(picture->GetUndoName()).empty());
    m_form->ToolBars().OneClickButton->GetPanel()->Hide();
}

TEST_F(MainToolBarsTest, TheColourChooserShowsThePaintingColourThroughTheGammaCurves)
{
    // The chooser gets its colour when the bars are made, so the bars are taken down first and
    // made again after the colour and the curves are set.
    m_form->ToolBars().DestroyToolBars();
    // Read back as one number this is 0x004080C0, with red in the high byte and blue in the low
    // one.
    g_config.paintColor = GColor(0x40, 0x80, 0xC0, 0xFF);
    BuildGammaTables(true, 2.0, 1.0, 0.5);
    m_form->ToolBars().CreateToolBars();
    m_form->ToolBars().CreateToolButtons();
    const uint32_t shown = ApplyChannelTables(0x004080C0, MonitorGammaTable.data());
    // With curves that leave this colour as it is, the test would pass even if the chooser ignored
    // them.
    ASSERT_NE(shown, 0x004080C0u) << "the curves must change the colour for this test";
    EXPECT_EQ(m_form->ToolBars().ColorChooser->GetColor(), shown);
}

// The chooser shows the colour through the gamma curves while the configuration holds the true
// one. The test makes sure the shown value does not leak back into the configuration.
TEST_F(MainToolBarsTest, AChosenColourBecomesThePaintingColourAndACancelledDialogChangesNothing)
{
    m_form->ToolBars().DestroyToolBars();
    g_config.paintColor = GColor(0x40, 0x80, 0xC0, 0xFF);
    BuildGammaTables(true, 2.0, 1.0, 0.5);
    m_form->ToolBars().CreateToolBars();
    m_form->ToolBars().CreateToolButtons();
    LayOutBars(820, 560);
    // Cancelled: the chooser's gamma-mapped colour is not taken for the painting colour.
    for (int i = 0; i < 2; ++i)
    {
        // 2 is the usual Windows result for Cancel and 1 the one for OK. The dialog is cancelled
        // twice, so a colour that went through the curves once per opening would be caught as
        // well.
        ChooseColour([](TMyColorDialog& dialog) { dialog.SetModalResult(2); });
        EXPECT_EQ(g_config.paintColor.GetRGB(), 0x004080C0u);
    }
    // Confirmed (the dialog works red-low).
    ChooseColour(
        [](TMyColorDialog& dialog)
        {
            // The dialog keeps red in the low byte: 0x00336699 means red 0x99, green 0x66 and blue
            // 0x33. With red in the high byte the same colour reads 0x00996633, the value expected
            // below.
            dialog.CurrentColor = 0x00336699;
            dialog.SetModalResult(1);
        });
    EXPECT_EQ(m_form->ToolBars().ColorChooser->GetColor(), 0x00996633u);
    EXPECT_EQ(g_config.paintColor.GetRGB(), 0x00996633u);
    // The alpha channel is wider than eight bits, so its upper byte is compared: the chosen colour
    // must be fully opaque.
    EXPECT_EQ(g_config.paintColor.alpha >> 8, 0xFF);
    // A cancelled dialog must also keep a colour chosen earlier in the run, not just the one from
    // the start.
    ChooseColour([](TMyColorDialog& dialog) { dialog.SetModalResult(2); });
    EXPECT_EQ(g_config.paintColor.GetRGB(), 0x00996633u);
}

TEST_F(MainToolBarsTest, TheBarsWithTheRealSkins)
{
    LayOutBars(820, 560);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "main-tool-bars");
    // The tools bar stands down the left, the five main bars lie in a row on top.
    EXPECT_TRUE(m_form->ToolBars().ToolsToolBar->IsVertical());
    EXPECT_FALSE(m_form->ToolBars().StandardToolBar->IsVertical());
    // The right edge of the bar before. Each bar has to start at or after it, so bars may touch
    // but not overlap, and they have to stand in the order listed.
    int right = 0;
    for (GcToolBar* bar : {m_form->ToolBars().StandardToolBar, m_form->ToolBars().ZoomToolBar,
                           m_form->ToolBars().PanelsToolBar, m_form->ToolBars().OneClickToolBar,
                           m_form->ToolBars().EffectsToolBar})
    {
        EXPECT_EQ(bar->GetTop(), m_form->ToolBars().StandardToolBar->GetTop());
        EXPECT_GE(bar->GetLeft(), right);
        right = bar->GetLeft() + bar->GetWidth();
        EXPECT_GT(bar->GetWidth(), 0);
    }
    EXPECT_LE(right, 820);
    // More than 360 pixels, which is 24 for each of the fifteen tool buttons, so the bar is not
    // squeezed or cut short.
    EXPECT_GT(m_form->ToolBars().ToolsToolBar->GetHeight(), 15 * 24);
    // Every button shows its normal image where the bar put it.
    for (GcButton* button : {static_cast<GcButton*>(m_form->ToolBars().MoverButton),
                             static_cast<GcButton*>(m_form->ToolBars().NewButton),
                             static_cast<GcButton*>(m_form->ToolBars().ZoomFitButton)})
    {
        GBitmap* normal = button->GetPhases()->GetNormal();
        // Turns the button's corner into a position in the screenshot by taking off the place of
        // the host window on the screen.
        const GPoint at = button->ClientToScreen(GPoint(0, 0)) - GPoint(kHostX, kHostY);
        int same = 0;
        // Counts the pixels that match the image. The bitmap is read as 32-bit pixels in rows
        // without padding, and the mask drops the alpha byte, so colours alone are compared.
        for (int y = 0; y < normal->GetHeight(); ++y)
            for (int x = 0; x < normal->GetWidth(); ++x)
                same += PixelAt(shot, at.x + x, at.y + y) ==
                        (reinterpret_cast<const uint32_t*>(normal->GetPixels())[y * normal->GetWidth() + x] &
                         0xFFFFFF);
        // More than nine tenths must match, which leaves room for a few differing pixels: an image
        // of 24 by 24 has 576 pixels, the limit comes to 518, and at least 519 must be equal.
        EXPECT_GT(same, normal->GetWidth() * normal->GetHeight() * 9 / 10);
    }
}

} // namespace
