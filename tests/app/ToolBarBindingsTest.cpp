// Tool-bar buttons that run the handler of their menu item: the object manager's button and the
// open button's file-browser entry do what the Windows menu's items do.
#include "MainFormFixture.h"
#include "TImageBrowser.h"

#include "GcButton.h"
#include "GcForm.h"
#include "GcIconPopupButton.h"
#include "GcItemPopupButtonPanel.h"
#include "PanelCommands.h"
#include "TForm.h"
#include "ToolBarCommands.h"
#include "UnbuiltCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ToolBarBindingsTest : public mainformtest::MainFormFixture
{
};

TEST_F(ToolBarBindingsTest, TheObjectManagerButtonTogglesThePanelAsItsMenuItemDoes)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    form.Show();
    Pump();
    ASSERT_NE(form.ToolBars().LayerWinButton, nullptr);
    ASSERT_FALSE(form.ObjectManagerPanel->IsVisible());
    for (const bool expected : {true, false, true})
    {
        form.ToolBars().LayerWinButton->HandleShortCut(0);
        EXPECT_EQ(form.ObjectManagerPanel->IsVisible(), expected);
        EXPECT_EQ(Default()->GetControlVisible(38), expected);
    }
    EXPECT_FALSE(form.Panels().AutoShowObjectManager) << "hidden by the user once";
}

TEST_F(ToolBarBindingsTest, TheFileBrowserEntryTogglesThePictureBrowserWindow)
{
    // The handlers as they work once their commands are built.
    UnbuiltCommands::AllBuiltScope built;
    TMainForm& form = MakeForm(10, 10, 800, 560);
    form.Show();
    Pump();
    GcIconPopupButton* open = form.ToolBars().OpenButton;
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(std::string(open->GetItems().at(1).iconName.GetData()), "IconFileBrowser");
    const auto choose = [open]
    {
        open->OpenPanel();
        open->GetPanel()->ItemSelected(1);
        open->GetPanel()->Hide();
    };
    // The first choice makes the browser window; each one shows or hides it.
    for (const bool expected : {true, false})
    {
        choose();
        ASSERT_NE(form.ImageBrowser, nullptr);
        EXPECT_EQ(form.ImageBrowser->GetVisible(), expected);
        EXPECT_EQ(Default()->GetControlVisible(43), expected);
    }
    delete form.ImageBrowser;
    form.ImageBrowser = nullptr;
}

} // namespace
