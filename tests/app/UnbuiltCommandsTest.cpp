// The commands still to come show disabled in the real window, whatever the sessions allow: no
// menu item, tool-bar button or popup item of the main window is offered without a command
// behind it. The help topics item and F1 open the help on its start page.
#include "CommandStates.h"
#include "FileCommands.h"
#include "MainFormFixture.h"

#include "CtColorChooser.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "GcIconPopupButton.h"
#include "GcItemPopupButtonPanel.h"
#include "GcToolPopupButton.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "ToolBarCommands.h"
#include "UnbuiltCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

class UnbuiltCommandsTest : public mainformtest::MainFormFixture
{
  protected:
    // Every menu item the user can reach: shown, under shown items, no separator.
    std::vector<TMenuItem*> ReachableItems() const
    {
        std::vector<TMenuItem*> items;
        for (int i = 0; i < m_form->GetComponentCount(); ++i)
        {
            auto* item = dynamic_cast<TMenuItem*>(m_form->GetComponent(i));
            if (!item || item->IsLine())
                continue;
            bool shown = true;
            for (const TMenuItem* at = item; at && shown; at = at->GetParent())
                shown = at->GetVisible();
            if (shown)
                items.push_back(item);
        }
        return items;
    }

    std::vector<GcIconPopupButton*> IconPopupButtons() const
    {
        TMainForm& f = *m_form;
        return {f.ToolBars().NewButton,      f.ToolBars().OpenButton, f.ToolBars().SaveButton,
                f.ToolBars().PrintButton,    f.ToolBars().UndoButton, f.ToolBars().RedoButton,
                f.ToolBars().OneClickButton, f.ToolBars().FxButton,   f.ToolBars().ProjectsButton,
                f.ToolBars().ServicesButton};
    }

    // Opens every top-level menu, as the user does before choosing.
    void OpenEveryMenu()
    {
        for (const char* menu : {"FileMI", "EditMI", "PictureMI", "LayerMI", "SelectionMI", "EffectsMI",
                                 "ViewMI", "WindowsMI", "TasksMI", "HelpMI"})
            m_form->FindMenuItem(menu)->Click();
    }
};

TEST_F(UnbuiltCommandsTest, EveryCommandStillToComeNamesAControlOfTheWindow)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    std::set<std::string> names;
    for (int i = 0; i < form.GetComponentCount(); ++i)
        if (auto* item = dynamic_cast<TMenuItem*>(form.GetComponent(i)))
            names.insert(item->GetName().c_str());
    // Popup items of their own, the buttons with no menu item, and the tools on buttons.
    for (const char* name : {"FxButton/IconWarp", "OneClickButton/IconWhiteBalance"})
        names.insert(name);
    for (int tool :
         {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 100, 101, 102, 103, 104, 105, 106, 107})
        names.insert(UnbuiltCommands::ToolCommand(ToolModeId(tool)));
    ASSERT_FALSE(UnbuiltCommands::GetAll().empty());
    for (std::string_view command : UnbuiltCommands::GetAll())
    {
        EXPECT_TRUE(names.count(std::string(command))) << command;
        EXPECT_TRUE(UnbuiltCommands::Contains(command));
    }
    EXPECT_FALSE(UnbuiltCommands::Contains("FileOpenItem"));
    EXPECT_FALSE(UnbuiltCommands::Contains(""));
    {
        UnbuiltCommands::AllBuiltScope built;
        EXPECT_FALSE(UnbuiltCommands::Contains("OneClickButton/IconWhiteBalance"));
    }
    EXPECT_TRUE(UnbuiltCommands::Contains("OneClickButton/IconWhiteBalance"));
    EXPECT_EQ(UnbuiltCommands::ToolCommand(107), "Tool107");
}

TEST_F(UnbuiltCommandsTest, NoMenuItemIsOfferedWithoutItsCommand)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    // A scanner found brings the scanning commands.
    form.EnableScanMenuItems(true);
    for (bool picture : {false, true})
    {
        SCOPED_TRACE(picture ? "with a picture" : "without a picture");
        if (picture)
        {
            ASSERT_NE(form.Files().OpenPictureWindow(new BV::Picture(GPoint(40, 30))), nullptr);
        }
        form.States().UpdateCommandStates(form.GetActiveFrame(), false);
        OpenEveryMenu();
        int enabled = 0;
        for (TMenuItem* item : ReachableItems())
        {
            const std::string name = item->GetName().c_str();
            SCOPED_TRACE(name);
            const bool leaf = item->GetCount() == 0;
            // Effect items and the picture list are made in code, with their commands.
            if (leaf && item->GetEnabled())
            {
                EXPECT_TRUE(item->OnClick) << "an enabled item that does nothing";
                ++enabled;
            }
            if (UnbuiltCommands::Contains(name))
            {
                EXPECT_FALSE(item->GetEnabled());
            }
            if (!leaf && !CommandStates::IsMenuItemBuilt(item))
            {
                EXPECT_FALSE(item->GetEnabled()) << "a submenu of commands still to come";
            }
        }
        EXPECT_GT(enabled, picture ? 60 : 10) << "the check found the items";
    }
    // What this issue leaves disabled, seen from the user's side.
    for (const char* name : {"Tutor0201MI", "Tutor0205MI", "Tutor0301MI", "ObjSkewItem"})
        EXPECT_FALSE(form.FindMenuItem(name)->GetEnabled()) << name;
    // Printing one picture and a layout, the capture and, with a scanner there, scanning.
    for (const char* name :
         {"PrintItem", "LayoutPrintItem", "FileCaptureItem", "ScanItem", "SelectSourceItem"})
    {
        EXPECT_TRUE(form.FindMenuItem(name)->GetEnabled()) << name;
        EXPECT_TRUE(form.FindMenuItem(name)->OnClick) << name;
    }
    // The task assistant and its pages are there, but for the three still to come.
    for (const char* name : {"OpenTutorMI", "Tutor01MI", "Tutor0101MI", "Tutor0104MI", "Tutor02MI",
                             "Tutor0206MI", "Tutor03MI", "Tutor0304MI", "Tutor04MI", "Tutor0405MI"})
    {
        EXPECT_TRUE(form.FindMenuItem(name)->GetEnabled()) << name;
    }
    EXPECT_TRUE(form.FindMenuItem("Tutor0102MI")->OnClick);
    // The help, the workshop pages and the preferences are there.
    EXPECT_TRUE(form.FindMenuItem("NorvaneInfoMI")->GetEnabled());
    EXPECT_TRUE(form.FindMenuItem("PrefsItem")->GetEnabled());
    EXPECT_TRUE(form.FindMenuItem("PrefsItem")->OnClick);
    EXPECT_TRUE(form.FindMenuItem("Hilfethemen1")->GetEnabled());
    EXPECT_TRUE(form.FindMenuItem("Hilfethemen1")->OnClick);
}

TEST_F(UnbuiltCommandsTest, NoToolBarControlIsOfferedWithoutItsCommand)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    ASSERT_NE(form.Files().OpenPictureWindow(new BV::Picture(GPoint(40, 30))), nullptr);
    form.States().UpdateCommandStates(form.GetActiveFrame(), false);

    for (GcIconPopupButton* button : IconPopupButtons())
    {
        bool anyItem = false;
        for (const IPBItem& item : button->GetItems())
        {
            SCOPED_TRACE(item.text.GetData());
            EXPECT_EQ(item.enabled, item.action != nullptr)
                << "an item is enabled exactly when it runs something";
            anyItem = anyItem || item.enabled;
        }
        // A button whose items all wait, and that has no click of its own, is disabled.
        if (!button->GetItems().empty() && !anyItem && button != form.ToolBars().FxButton)
        {
            EXPECT_FALSE(button->IsEnabled()) << button->GetPeer()->GetHint().c_str();
        }
    }
    // The sibling program and the web services start from their buttons.
    EXPECT_TRUE(form.ToolBars().ProjectsButton->IsEnabled());
    EXPECT_TRUE(form.ToolBars().ServicesButton->IsEnabled());
    EXPECT_TRUE(form.ToolBars().PrintButton->IsEnabled());
    EXPECT_TRUE(form.ToolBars().TaskAssistantButton->IsEnabled());
    EXPECT_TRUE(form.ToolBars().UniBrowserButton->IsEnabled());
    EXPECT_TRUE(form.ToolBars().NewButton->IsEnabled());
    EXPECT_TRUE(form.ToolBars().LayerWinButton->IsEnabled());
    EXPECT_TRUE(form.ToolBars().ColorChooser->IsEnabled());

    // Each tool button is enabled exactly when a tool of it is built.
    const struct
    {
        GcButton* button;
        std::vector<int> tools;
    } tools[] = {
        {form.ToolBars().MoverButton, {1}},
        {form.ToolBars().ZoomToolButton, {3}},
        {form.ToolBars().SelectionButton, {4, 5, 6, 7, 8}},
        {form.ToolBars().MagicWandButton, {9}},
        {form.ToolBars().CropButton, {10}},
        {form.ToolBars().HorizonButton, {16}},
        {form.ToolBars().TextButton, {11}},
        {form.ToolBars().RedEyesButton, {101}},
        {form.ToolBars().SmoothButton, {102, 103}},
        {form.ToolBars().LightenButton, {105, 106, 107}},
        {form.ToolBars().CloneButton, {104}},
        {form.ToolBars().FloodFillButton, {100}},
        {form.ToolBars().GradientButton, {12}},
        {form.ToolBars().PaintButton, {13, 14}},
        {form.ToolBars().PipetteButton, {15}},
    };
    ASSERT_EQ(std::size(tools), form.ToolBars().ToolButtonGroup->GetMembers().size());
    for (const auto& t : tools)
    {
        bool built = false;
        for (int id : t.tools)
            built = built || !UnbuiltCommands::Contains(UnbuiltCommands::ToolCommand(ToolModeId(id)));
        EXPECT_EQ(t.button->IsEnabled(), built) << t.button->GetPeer()->GetHint().c_str();
    }

    // The effects button's list shows from its arrow; its warp and painting items work.
    form.Show();
    Pump();
    form.ToolBars().FxButton->OpenPanel();
    Pump();
    ASSERT_NE(form.ToolBars().FxButton->GetPanel(), nullptr);
    EXPECT_TRUE(form.ToolBars().FxButton->GetPanel()->IsVisible());
    EXPECT_TRUE(form.ToolBars().FxButton->GetItems()[0].enabled);
    EXPECT_TRUE(form.ToolBars().FxButton->GetItems()[1].enabled);
    form.ToolBars().FxButton->GetPanel()->Hide();
}

TEST_F(UnbuiltCommandsTest, HelpTopicsAndF1OpenTheHelpOnItsStartPage)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    form.Show();
    SetActiveWindow(form.GetHandle());
    Pump();
    const std::string dir = testenv::MakeScratchDir("helptopics");
    ASSERT_TRUE(std::filesystem::create_directory(dir + "help"));
    ASSERT_TRUE(testenv::WriteFile(dir + "help/index.htm", "<html></html>\n"));
    const std::string log = dir + "opened.txt";
    const std::string script = dir + "opener.sh";
    ASSERT_TRUE(testenv::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n"));
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    testenv::ScopedEnv opener("BROVISTA_OPENER", script.c_str());
    form.Help.SetHelpFile((dir + "hn.chm").c_str());
    const std::string page = std::filesystem::canonical(dir + "help/index.htm").string() + "\n";
    const auto waitForLines = [&log](size_t lines)
    {
        std::string text;
        for (int i = 0; i < 500 && size_t(std::count(text.begin(), text.end(), '\n')) < lines; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            text = testenv::ReadFile(log);
        }
        return text;
    };

    TMenuItem* topics = form.FindMenuItem("Hilfethemen1");
    ASSERT_NE(topics, nullptr);
    topics->Click();
    EXPECT_EQ(waitForLines(1), page);

    // F1 reaches it through the window's keys.
    TWMKey key{WM_KEYDOWN, VK_F1, 0, 0};
    EXPECT_TRUE(form.IsShortCut(key));
    EXPECT_EQ(waitForLines(2), page + page);
}

} // namespace
