// The main window's effect commands: the effects menu's repeat item and check marks, the tool an
// effect runs under, the effect browser's items, the effect panel's binding, the filter plug-in
// items, the sibling editor's plug-in folder and the effect's paint mode.
#include "CommandStates.h"
#include "EffectCommandsFixture.h"

#include "GIniFile.h"
#include "GcStatusBar.h"
#include "Layer.h"
#include "MainFormSettings.h"
#include "NcButton.h"
#include "Object.h"
#include "Picture.h"
#include "ScopedEnv.h"
#include "Selection.h"
#include "TEffectParameterDlg.h"
#include "TStatusBar.h"
#include "ToolBarCommands.h"
#include "scripted.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace
{

using effectstest::EffectCommandsFixture;

std::string Str(const AnsiString& text)
{
    return text.c_str();
}

void CollectChecked(TMenuItem* item, std::set<TMenuItem*>& checked)
{
    for (int i = 0; i < item->GetCount(); ++i)
    {
        if (item->GetItem(i)->GetChecked())
            checked.insert(item->GetItem(i));
        CollectChecked(item->GetItem(i), checked);
    }
}

class EffectCommandsTest : public EffectCommandsFixture
{
  protected:
    // Every checked item of the effects menu, at any depth.
    std::set<TMenuItem*> CheckedItems() const
    {
        std::set<TMenuItem*> checked;
        CollectChecked(EffectsItems(), checked);
        return checked;
    }
    TMenuItem* RepeatItem() const { return EffectsItems()->GetItem(0); }
    void EndEffect() { EXPECT_TRUE(Core::EndEffectSession(Core::EndDrop, false)); }
};

TEST_F(EffectCommandsTest, TheRepeatItemIsDisabledUntilAnEffectRanThenNamesIt)
{
    TMainForm& form = MakeEffectsForm();
    ASSERT_NE(EffectsItems(), nullptr);
    TMenuItem* hsb = FindEffectItem(8);
    ASSERT_NE(hsb, nullptr);

    // Without a picture an effect item starts nothing.
    hsb->Click();
    EXPECT_EQ(Core::GetLastEffect(), 100);

    BV::Picture* picture = OpenPicture(GPoint(40, 30));
    form.States().EffectsMIClick(nullptr);
    EXPECT_EQ(Str(RepeatItem()->GetCaption()), "Previous effect");
    EXPECT_FALSE(RepeatItem()->GetEnabled());
    // No effect to repeat: nothing starts, not even "no effect", and the tool stays.
    Core::SetToolMode(11, false);
    RepeatItem()->Click();
    form.Effects().RepeatLastEffect();
    EXPECT_EQ(TopEffectSession(picture), nullptr);
    EXPECT_EQ(Core::GetLastEffect(), 100);
    EXPECT_EQ(m_tools.GetCurrentModeId(), 11);

    hsb->Click();
    const EffectModalSession* session = TopEffectSession(picture);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetEffectId(), 8);
    EXPECT_EQ(session->GetPreset(), -1);
    EndEffect();

    form.States().EffectsMIClick(nullptr);
    EXPECT_EQ(Str(RepeatItem()->GetCaption()), "HSB");
    EXPECT_TRUE(RepeatItem()->GetEnabled());
    RepeatItem()->Click();
    session = TopEffectSession(picture);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetEffectId(), 8);
    EXPECT_EQ(session->GetPreset(), -1);
    EndEffect();

    // A session that forbids repeating disables the named item.
    auto* blocking = new mainformtest::BlockingSession({97}, {});
    ASSERT_TRUE(m_sessions.StartSession(blocking));
    form.States().EffectsMIClick(nullptr);
    EXPECT_EQ(Str(RepeatItem()->GetCaption()), "HSB");
    EXPECT_FALSE(RepeatItem()->GetEnabled());
    EXPECT_TRUE(m_sessions.EndSession(blocking));
}

TEST_F(EffectCommandsTest, OnlyTheCurrentLayersEffectIsCheckedAndNeverASubmenu)
{
    TMainForm& form = MakeEffectsForm();
    BV::Picture* picture = OpenPicture(GPoint(40, 30));
    TMenuItem* hsb = FindEffectItem(8);
    TMenuItem* rgb = FindEffectItem(7);
    TMenuItem* negative = FindEffectItem(0);
    ASSERT_TRUE(hsb && rgb && negative);
    // RGB sits in the channels submenu of the colour submenu; the negative at the top.
    ASSERT_NE(rgb->GetParent(), hsb->GetParent());
    ASSERT_EQ(rgb->GetParent()->GetParent(), hsb->GetParent());
    ASSERT_EQ(negative->GetParent(), EffectsItems());

    form.States().EffectsMIClick(nullptr);
    EXPECT_TRUE(CheckedItems().empty());

    const struct
    {
        EffectId effect;
        TMenuItem* checked; // none: no item at all
    } cases[] = {{8, hsb}, {7, rgb}, {0, nullptr}, {23, FindEffectItem(23)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.effect));
        ASSERT_TRUE(Core::StartEffectSession(4, c.effect, -1));
        ASSERT_NE(picture->GetCurrentLayer()->GetEffect(), nullptr);
        form.States().EffectsMIClick(nullptr);
        // Effect 0 shares its id with the submenus' tags: still no submenu is checked, and the
        // item at the top of the menu is left alone.
        EXPECT_EQ(CheckedItems(), c.checked ? std::set<TMenuItem*>{c.checked} : std::set<TMenuItem*>{});
        EndEffect();
    }
    form.States().EffectsMIClick(nullptr);
    EXPECT_TRUE(CheckedItems().empty()) << "without effect every mark goes";
}

TEST_F(EffectCommandsTest, TheToolAnEffectRunsUnder)
{
    TMainForm& form = MakeEffectsForm();
    BV::Picture* picture = OpenPicture(GPoint(40, 30));
    // The lasso is the selection tools' choice; the text tool is current.
    form.ToolBars().SetToolButtonDown(6);
    ASSERT_EQ(form.GetSelectedSelectionTool(), 6);
    Core::SetToolMode(11, false);
    ASSERT_EQ(m_tools.GetCurrentModeId(), 11);

    const struct
    {
        ToolModeId current;
        EffectId effect;
        ToolModeId tool;
    } cases[] = {
        {11, 22, 13}, {11, 36, 13}, {11, 38, 13}, {11, 8, 6}, {11, 47, 6},
        {5, 8, 5},    {5, 22, 13},  {7, 23, 7},   {13, 8, 6}, {1, 100, 6},
    };
    for (const auto& c : cases)
    {
        // Switched in the service only: the popup's choice stays the lasso.
        m_tools.SwitchMode(c.current);
        ASSERT_EQ(form.GetSelectedSelectionTool(), 6);
        EXPECT_EQ(form.Effects().ToolModeForEffect(c.effect), c.tool)
            << int(c.current) << " " << int(c.effect);
    }

    // From the menu while the text tool is current: the effect runs with the lasso; removing
    // spots always with the paint brush.
    Core::SetToolMode(11, false);
    form.ToolBars().SetToolButtonDown(6);
    FindEffectItem(8)->Click();
    ASSERT_NE(TopEffectSession(picture), nullptr);
    EXPECT_EQ(m_tools.GetCurrentModeId(), 6);
    EndEffect();
    FindEffectItem(22)->Click();
    ASSERT_NE(TopEffectSession(picture), nullptr);
    EXPECT_EQ(TopEffectSession(picture)->GetEffectId(), 22);
    EXPECT_EQ(m_tools.GetCurrentModeId(), 13);
    EndEffect();
}

TEST_F(EffectCommandsTest, BrowserItemsStartTheirEffectWithItsPreset)
{
    TMainForm& form = MakeEffectsForm();
    BV::Picture* picture = OpenPicture(GPoint(40, 30));
    form.ToolBars().SetToolButtonDown(5);
    Core::SetToolMode(1, false);

    const struct
    {
        int item;
        EffectId effect;
        int preset;
        ToolModeId tool;
    } cases[] = {
        {27, 47, 13, 5}, {14, 47, 0, 5},   {39, 47, 25, 5}, {3, 41, -1, 5}, {6, 6, 0, 5},  {12, 8, -1, 5},
        {13, 8, 0, 5},   {47, 22, -1, 13}, {51, 23, 0, 5},  {67, 15, 0, 5}, {8, 0, -1, 5}, {11, 39, -1, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        Core::SetToolMode(1, false);
        form.Effects().StartEffectFromBrowserItem(c.item);
        const EffectModalSession* session = TopEffectSession(picture);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->GetEffectId(), c.effect);
        EXPECT_EQ(session->GetPreset(), c.preset);
        EXPECT_EQ(m_tools.GetCurrentModeId(), c.tool);
        EndEffect();
    }

    // Item 0 and numbers outside the browser start nothing.
    const EffectId last = Core::GetLastEffect();
    for (int item : {0, 68, -1, 255, 100000})
    {
        form.Effects().StartEffectFromBrowserItem(item);
        EXPECT_EQ(TopEffectSession(picture), nullptr) << item;
        EXPECT_EQ(Core::GetLastEffect(), last) << item;
    }
}

TEST_F(EffectCommandsTest, TheEffectPanelFollowsTheActiveWindowsCurrentLayer)
{
    TMainForm& form = MakeEffectsForm();
    ASSERT_NE(form.EffectParamsPanel, nullptr);
    BV::Picture* first = OpenPicture(GPoint(40, 30));
    TPicFrame* firstFrame = form.GetActiveFrame();
    form.States().UpdateCommandStates(firstFrame, false);
    EXPECT_EQ(form.EffectParamsPanel->GetLayer(), first->GetCurrentLayer());

    BV::Picture* second = OpenPicture(GPoint(20, 20));
    TPicFrame* secondFrame = form.GetActiveFrame();
    ASSERT_NE(secondFrame, firstFrame);
    form.States().UpdateCommandStates(secondFrame, false);
    EXPECT_EQ(form.EffectParamsPanel->GetLayer(), second->GetCurrentLayer());
    // The panel's way to the windows: the main window and the active picture window's view.
    EffectParamsDlgListener& listener = form.Effects();
    EXPECT_EQ(listener.GetMainWindow(), static_cast<SkinForm*>(&form));
    EXPECT_EQ(listener.GetActiveView(), static_cast<ToolView*>(secondFrame));

    form.States().UpdateCommandStates(nullptr, false);
    EXPECT_EQ(form.EffectParamsPanel->GetLayer(), nullptr);
    form.States().UpdateCommandStates(secondFrame, false);
    // One of two windows closing changes nothing.
    form.States().UpdateCommandStates(firstFrame, true);
    EXPECT_EQ(form.EffectParamsPanel->GetLayer(), second->GetCurrentLayer());
    // The last window closing counts as none.
    first->SetModified(false);
    firstFrame->CloseWindow();
    Pump();
    ASSERT_EQ(form.FramePanel->GetFrames().size(), 1u);
    form.States().UpdateCommandStates(secondFrame, false);
    ASSERT_NE(form.EffectParamsPanel->GetLayer(), nullptr);
    form.States().UpdateCommandStates(secondFrame, true);
    EXPECT_EQ(form.EffectParamsPanel->GetLayer(), nullptr);
}

TEST_F(EffectCommandsTest, APlugInRunsInsideTheSelectionOrOnTheWholePicture)
{
    TMainForm& form = MakeEffectsForm();
    // The plug-in items come with the plug-in host: one of the test's own, owned by the window.
    auto* plugin = new TMenuItem(&form);
    plugin->SetTag(3);
    // Without a picture nothing runs.
    form.Effects().PluginMIClicked(plugin);
    EXPECT_TRUE(m_effects.pluginRuns.empty());

    BV::Picture* picture = OpenPicture(GPoint(40, 30));
    std::string statusDuringRun;
    const auto status = [&] { return Str(form.StatusBar->GetStatusBar()->GetSimpleText()); };
    m_effects.onRun = [&] { statusDuringRun = status(); };
    form.Effects().PluginMIClicked(plugin);
    EXPECT_EQ(statusDuringRun, "Abort with ESC");
    ASSERT_EQ(m_effects.pluginRuns.size(), 1u);
    EXPECT_EQ(m_effects.pluginRuns[0].layer, picture->GetLayer(0));
    EXPECT_EQ(m_effects.pluginRuns[0].rect, GRect(0, 0, 40, 30));
    EXPECT_EQ(m_effects.pluginRuns[0].index, 3);
    EXPECT_TRUE(picture->CanUndo()) << "the plug-in's run is one undoable step";
    EXPECT_EQ(status(), "") << "the status bar is cleared afterwards";

    ASSERT_TRUE(picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(5, 6, 15, 20), 0));
    plugin->SetTag(0);
    form.Effects().PluginMIClicked(plugin);
    ASSERT_EQ(m_effects.pluginRuns.size(), 2u);
    EXPECT_EQ(m_effects.pluginRuns[1].rect, GRect(5, 6, 15, 20));
    EXPECT_EQ(m_effects.pluginRuns[1].index, 0);

    // On an object the undo step keeps the whole object, selection or not.
    auto* object = new BV::Object(GPoint(7, 5), GPoint(12, 9), picture);
    ASSERT_TRUE(picture->InsertLayer(object, -1));
    ASSERT_TRUE(picture->SetCurrentLayer(picture->IndexOfLayer(object)));
    form.Effects().PluginMIClicked(plugin);
    ASSERT_EQ(m_effects.pluginRuns.size(), 3u);
    EXPECT_EQ(m_effects.pluginRuns[2].layer, object);
    EXPECT_EQ(m_effects.pluginRuns[2].rect, GRect(0, 0, 12, 9));

    // The settings item opens the plug-in folders dialog; its separator follows, then the
    // plug-ins, here none.
    ASSERT_NE(form.PluginMenuItem, nullptr);
    ASSERT_EQ(form.PluginMenuItem->GetCount(), 3);
    EXPECT_EQ(Str(form.PluginMenuItem->GetItem(0)->GetCaption()), "Settings...");
    EXPECT_TRUE(form.PluginMenuItem->GetItem(0)->GetEnabled());
    EXPECT_TRUE(form.PluginMenuItem->GetItem(1)->IsLine());
    EXPECT_EQ(Str(form.PluginMenuItem->GetItem(2)->GetCaption()), "Empty");
    EXPECT_FALSE(form.PluginMenuItem->GetItem(2)->GetEnabled());
}

TEST_F(EffectCommandsTest, TheSiblingEditorsPlugInFolderIsAddedOnTheFirstStartOnly)
{
    TMainForm& form = MakeEffectsForm();
    ASSERT_EQ(Core::GetStartCount(), 1);
    const std::filesystem::path install = testenv::MakeScratchDir("install");
    const std::filesystem::path program = install / "Brovista";
    const std::filesystem::path plugins = install / "Morvik Picture Editor" / "PSplug-ins";
    std::filesystem::create_directories(program);
    testenv::ScopedEnv programDir("BROVISTA_PROGRAM_DIR", program.c_str());
    g_config.filterPluginDirs = GFileName("/opt/filters");
    g_config.filterPluginSubdirs = false;
    const auto read = [](const char* key)
    {
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        return std::string(ini->ReadString("FilterPlugins", key, "unset").GetData());
    };
    const auto readSubs = []
    {
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        return ini->ReadBool("FilterPlugins", "Subs", false);
    };

    // No sibling editor: nothing changes.
    form.Effects().AddSiblingFilterPlugins();
    EXPECT_STREQ(g_config.filterPluginDirs.GetData(), "/opt/filters");
    EXPECT_FALSE(g_config.filterPluginSubdirs);
    EXPECT_EQ(read("Dirs"), "unset");

    std::filesystem::create_directories(plugins / "Filters");
    std::filesystem::copy_file(std::filesystem::path(TEST_PLUGIN_DIR) / "invert.8bf",
                               plugins / "Filters" / "invert.8bf");
    ASSERT_EQ(form.PluginMenuItem->Find("Brovista Tests"), nullptr);
    form.Effects().AddSiblingFilterPlugins();
    // The submenu is built anew, sub-folders searched.
    ASSERT_NE(form.PluginMenuItem->Find("Brovista Tests"), nullptr);
    EXPECT_NE(form.PluginMenuItem->Find("Brovista Tests")->Find("Invert"), nullptr);
    const std::string expected = "/opt/filters;" + plugins.string();
    EXPECT_EQ(std::string(g_config.filterPluginDirs.GetData()), expected);
    EXPECT_TRUE(g_config.filterPluginSubdirs);
    EXPECT_EQ(read("Dirs"), expected);
    EXPECT_TRUE(readSubs());

    // A later start adds nothing.
    Core::IncrementStartCount();
    g_config.filterPluginDirs = GFileName("");
    form.Effects().AddSiblingFilterPlugins();
    EXPECT_STREQ(g_config.filterPluginDirs.GetData(), "");
    EXPECT_EQ(read("Dirs"), expected);

    // Without other folders the sibling's stands alone.
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    ASSERT_TRUE(ini->WriteInt("Statistics", "StartCount", 1));
    ini.reset();
    form.Effects().AddSiblingFilterPlugins();
    EXPECT_EQ(std::string(g_config.filterPluginDirs.GetData()), plugins.string());
}

TEST_F(EffectCommandsTest, ThePaintModeSwitchesToTheBrushAndIsOneUndoStep)
{
    TMainForm& form = MakeEffectsForm();
    BV::Picture* picture = OpenPicture(GPoint(40, 30));
    form.ToolBars().SetToolButtonDown(4);
    ASSERT_TRUE(Core::StartEffectSession(4, 8, -1));
    BV::Layer* layer = picture->GetCurrentLayer();
    ASSERT_EQ(layer->GetFxPaintMode(), 0);
    ASSERT_FALSE(picture->CanUndo());

    form.Effects().SetEffectPaintMode(1);
    EXPECT_EQ(m_tools.GetCurrentModeId(), 13);
    EXPECT_EQ(layer->GetFxPaintMode(), 1);
    ASSERT_TRUE(picture->CanUndo());
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(layer->GetFxPaintMode(), 0);
    EXPECT_FALSE(picture->CanUndo());
}

// The effects menu as it drops from the menu bar after HSB ran, with the colour submenu open
// beside it: the repeat item names HSB, and HSB carries the only check mark.
TEST_F(EffectCommandsTest, TheMenuAfterAnEffect)
{
    TMainForm& form = MakeEffectsForm();
    OpenPicture(GPoint(40, 30));
    ASSERT_TRUE(Core::StartEffectSession(4, 8, -1));
    TMenuItem* hsb = FindEffectItem(8);
    ASSERT_NE(hsb, nullptr);
    // A stale caption and mark that opening the menu must put right.
    RepeatItem()->SetCaption("stale");
    FindEffectItem(6)->SetChecked(true);
    Pump();

    RECT frame{};
    GetWindowRect(form.GetHandle(), &frame);
    raster::OwnedSurface shot;
    int popups = 0;
    const auto paste = [&](HWND window)
    {
        RECT r{};
        GetWindowRect(window, &r);
        const raster::OwnedSurface menu = win32::ReadWindowPixels(window);
        for (int y = 0; y < menu.height && r.top - frame.top + y < shot.height; ++y)
            for (int x = 0; x < menu.width && r.left - frame.left + x < shot.width; ++x)
                shot.Row(r.top - frame.top + y)[r.left - frame.left + x] = menu.Row(y)[x];
        return r;
    };
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            if (++popups == 1)
            {
                shot = win32::ReadWindowPixels(form.GetHandle());
                const RECT r = paste(window);
                TrackPopupMenuEx(hsb->GetParent()->GetHandle(), TPM_RECURSE, r.right - 2, r.top + 40,
                                 form.GetHandle(), nullptr);
            }
            else
                paste(window);
            return 0;
        });
    // The Effects button of the menu bar.
    const NcButton* button = form.GetMenuButtons().at(5);
    const int x = frame.left + button->left + button->width / 2;
    const int y = frame.top + button->top + button->height / 2;
    m_display->InjectMouseMove(x, y);
    Pump();
    m_display->InjectButton(x, y, 1, true);
    Pump();
    m_display->InjectButton(x, y, 1, false);
    Pump();
    win32::SetScriptedAnswers(nullptr);
    ASSERT_EQ(popups, 2) << "the effects menu and its colour submenu";
    Save(shot, "effects-menu-after-hsb");
    EXPECT_EQ(Str(RepeatItem()->GetCaption()), "HSB");
    EXPECT_EQ(CheckedItems(), std::set<TMenuItem*>{hsb});
}

} // namespace
