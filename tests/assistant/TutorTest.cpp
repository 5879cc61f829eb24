// The task assistant's panel: the category menu with its tabs and links, the switch to a task page
// and back, the headers and footers and what their buttons send to the main window.
#include "TutorTestSupport.h"

#include "CatCreativeEditDlg.h"
#include "CatCreativeEffectDlg.h"
#include "CatEditDetailDlg.h"
#include "CatEditFormatDlg.h"
#include "CatOptColorDlg.h"
#include "CatOptExposureDlg.h"
#include "CatOptExtendedDlg.h"
#include "CategoryDlg.h"
#include "ExGcDialogTemplateError.h"
#include "GcButton.h"
#include "GcSnapPanel.h"
#include "GcTextLink.h"
#include "GcTrackBar.h"
#include "OptLightDlg.h"
#include "Tutor.h"
#include "TutorMenuFooter.h"
#include "TutorMenuHeader.h"
#include "TutorPageDlg.h"
#include "TutorPageFooter.h"
#include "TutorPageHeader.h"
#include "TutorPageTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using tutortest::Command;

// Drives the Tutor panel between its two states, the category menu and a single task page, and
// checks what is visible in each. Tabs change the menu inside the panel, while links and footer
// buttons only send commands to the recording main window, so the tests call ShowPage themselves
// to open a page. Refused or failed pages are recognised by their exact trace and by a panel that
// has not changed. The commands and traces lists collect over a whole test, and the tests that
// compare traces exactly clear them just before the call.
class TutorTest : public tutortest::TutorFixture
{
  protected:
    void SetUp() override
    {
        TutorFixture::SetUp();
        // Without this the rest of SetUp would run on after the base has skipped the test.
        if (IsSkipped())
            return;
        m_tutor = std::make_unique<Tutor>(nullptr, &m_mainWindow);
        Dock(*m_tutor);
    }
    void TearDown() override
    {
        // The panel holds on to the main window it was built with, so it is destroyed while the
        // fixture is still whole.
        m_tutor.reset();
        TutorFixture::TearDown();
    }

    // The titles of the category panels shown, in order.
    std::vector<std::string> ShownCategories() const
    {
        std::vector<std::string> shown;
        // Asked in index order and without the hidden panels, so the result can be compared
        // directly with an ordered list of titles.
        for (int i = 0; i < Tutor::kCategoryCount; ++i)
            if (m_tutor->GetCategoryPanel(i)->IsVisible())
                shown.push_back(m_tutor->GetCategoryPanel(i)->GetCaption().GetData());
        return shown;
    }
    // Every text link of the menu, by its caption.
    std::map<std::string, GcTextLink*> Links() const
    {
        std::map<std::string, GcTextLink*> links;
        // Goes through the hidden categories too, so the links of all three tabs are found
        // whichever tab is open. Two links with the same caption would fall into one entry and
        // show up as a wrong count.
        for (int i = 0; i < Tutor::kCategoryCount; ++i)
            for (GcComponent* child : m_tutor->GetCategoryDlg(i)->GetChildren())
                if (auto* link = dynamic_cast<GcTextLink*>(child))
                    links[link->GetCaption().GetData()] = link;
        return links;
    }
    // The page's header and footer must be hidden as well, so a panel that has switched only
    // halfway does not count as showing the menu. The page dialog itself is not asked about here.
    bool MenuShown() const
    {
        return m_tutor->GetCategoryContainer()->IsVisible() && m_tutor->GetMenuHeader()->IsVisible() &&
               m_tutor->GetMenuFooter()->IsVisible() && !m_tutor->GetPageHeader()->IsVisible() &&
               !m_tutor->GetPageFooter()->IsVisible();
    }
    // The opposite of MenuShown, with the page dialog added; it is tested for null before its
    // visibility is read.
    bool PageShown() const
    {
        return !m_tutor->GetCategoryContainer()->IsVisible() && !m_tutor->GetMenuHeader()->IsVisible() &&
               !m_tutor->GetMenuFooter()->IsVisible() && m_tutor->GetPageHeader()->IsVisible() &&
               m_tutor->GetPageFooter()->IsVisible() && m_tutor->GetPageDlg() &&
               m_tutor->GetPageDlg()->IsVisible();
    }

    std::unique_ptr<Tutor> m_tutor;
};

TEST_F(TutorTest, TheMenuOpensOnOptimizeWithItsThreeCategories)
{
    // Groups count from 1 and tabs from 0, so group 1 is tab 0. Page 0 stands for the menu.
    EXPECT_EQ(m_tutor->GetMenuGroup(), 1);
    EXPECT_EQ(m_tutor->GetPage(), 0);
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(m_tutor->GetCaption(), GString("Task Assistant"));
    EXPECT_EQ(ShownCategories(), (std::vector<std::string>{"Exposure", "Color", "Advanced"}));
    TutorMenuHeader* header = m_tutor->GetMenuHeader();
    EXPECT_TRUE(header->GetTab(0)->IsDown());
    EXPECT_FALSE(header->GetTab(1)->IsDown());
    EXPECT_FALSE(header->GetTab(2)->IsDown());
    EXPECT_EQ(header->GetTab(0)->GetButtonCaption(), GString("Optimize"));
    EXPECT_EQ(header->GetTab(1)->GetButtonCaption(), GString("Edit"));
    EXPECT_EQ(header->GetTab(2)->GetButtonCaption(), GString("Creative"));
    EXPECT_EQ(m_tutor->GetMenuFooter()->GetCloseButton()->GetButtonCaption(), GString("Close"));
    // Headers and footers are 283 x 30, the categories open on white.
    for (GcComponent* bar : {static_cast<GcComponent*>(m_tutor->GetMenuHeader()),
                             static_cast<GcComponent*>(m_tutor->GetMenuFooter())})
        EXPECT_EQ(bar->GetSize(), GPoint(283, 30));
    EXPECT_EQ(m_tutor->GetMenuHeader()->GetBoundsRect().top, 0);
    EXPECT_EQ(m_tutor->GetMenuFooter()->GetBoundsRect().bottom, kHostHeight);
    // This covers the categories of the other tabs too, which are hidden at this point but must be
    // open when their tab is chosen.
    for (int i = 0; i < Tutor::kCategoryCount; ++i)
        EXPECT_FALSE(m_tutor->GetCategoryPanel(i)->IsCollapsed()) << i;
    const raster::OwnedSurface shot = Shot();
    Save(shot, "tutor-menu");
    // The tab bar's grey, a category's white behind its links.
    EXPECT_EQ(PixelAt(shot, 2, 1), 0xF5F5F5u);
    const GcTextLink* first = Links().at("Optimize exposure");
    // Four pixels right of the link at half its height, so the sample falls on the background and
    // not on the text.
    const GPoint beside = first->ClientToScreen(GPoint(first->GetWidth() + 4, first->GetHeight() / 2));
    // The picture starts at the host's corner, so the host's position is taken off the screen
    // coordinates.
    EXPECT_EQ(PixelAt(shot, beside.x - kHostX, beside.y - kHostY), 0xFFFFFFu);
}

TEST_F(TutorTest, EachTabShowsExactlyItsCategories)
{
    // Tab 0 is already open at the start and therefore comes last, where clicking it is a change
    // back from tab 2.
    const struct
    {
        int tab;
        std::vector<std::string> categories;
    } cases[] = {
        {1, {"Detailed image editing", "Change image format"}},
        {2, {"Creative editing", "Add effects"}},
        {0, {"Exposure", "Color", "Advanced"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tab);
        ClickOn(*m_tutor->GetMenuHeader()->GetTab(c.tab));
        EXPECT_EQ(m_tutor->GetMenuGroup(), c.tab + 1);
        EXPECT_EQ(ShownCategories(), c.categories);
        // All three are asked, since choosing a tab must also release the one that was down
        // before.
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(m_tutor->GetMenuHeader()->GetTab(t)->IsDown(), t == c.tab);
        // The categories shown stand one below the other from the header down.
        int top = m_tutor->GetMenuHeader()->GetHeight();
        // The expected top starts at the header's height and grows by each visible panel's height,
        // so a hidden category must leave no gap.
        for (int i = 0; i < Tutor::kCategoryCount; ++i)
            if (GcSnapPanel* panel = m_tutor->GetCategoryPanel(i); panel->IsVisible())
            {
                EXPECT_EQ(panel->ClientToScreen(GPoint(0, 0)).y - kHostY, top);
                top += panel->GetHeight();
            }
    }
    // A group the menu does not have is kept but shows no other categories.
    m_tutor->SetMenuGroup(7);
    // Tab 0 was the last one clicked, so its three categories are the ones that have to stay.
    EXPECT_EQ(ShownCategories(), (std::vector<std::string>{"Exposure", "Color", "Advanced"}));
    // Changing tabs is the panel's own affair and the main window hears nothing of it.
    EXPECT_TRUE(m_mainWindow.commands.empty());
}

TEST_F(TutorTest, TheLinksStartTheirPagesAndThoseNotBuiltAreDisabled)
{
    // Caption, page; link captions and page titles differ.
    const std::map<std::string, int> expected = {{"Optimize exposure", 2},
                                                 {"Optimize image color", 3},
                                                 {"Remove red eyes", 1},
                                                 {"Correct image focus", 4},
                                                 {"Brighten areas", 7},
                                                 {"Remove scratches and blotches", 8},
                                                 {"Isolate people/objects", 6},
                                                 {"Create panorama images", 5},
                                                 {"Rotate image", 15},
                                                 {"Mirror image", 16},
                                                 {"Crop image", 17},
                                                 {"Scale image", 18},
                                                 {"Change page size", 19},
                                                 {"Design image title", 9},
                                                 {"Clone", 10},
                                                 {"Distort artistically", 11},
                                                 {"Transform into painting", 12},
                                                 {"Rotation effect", 13},
                                                 {"Imprint", 14}};
    const std::map<std::string, GcTextLink*> links = Links();
    // Catches a link that the table does not know; the loop below catches one that is missing from
    // the menu.
    ASSERT_EQ(links.size(), expected.size());
    for (const auto& [caption, page] : expected)
    {
        SCOPED_TRACE(caption);
        // Ends the test with the caption in the trace, where at() would throw.
        ASSERT_TRUE(links.count(caption));
        EXPECT_EQ(links.at(caption)->GetTag(), page);
        // The expected state is taken from the page table, so this line follows by itself when
        // another page is built. The clicks and checks below name page 5 directly and do not.
        EXPECT_EQ(links.at(caption)->IsEnabled(), IsTutorPageBuilt(page));
    }
    EXPECT_EQ(m_tutor->GetPageTitle(2), GString("Optimize lighting"));
    EXPECT_EQ(m_tutor->GetPageTitle(4), GString("Correct image sharpness"));

    // The three links can be clicked one after the other because a link only sends StartPage with
    // its tag; the panel stays on the menu.
    ClickOn(*links.at("Optimize exposure"));
    ClickOn(*links.at("Correct image focus"));
    ClickOn(*links.at("Remove red eyes"));
    // Disabled: nothing.
    ClickOn(*links.at("Create panorama images"));
    EXPECT_EQ(m_mainWindow.commands,
              (std::vector<Command>{
                  {Command::StartPage, 2, 0}, {Command::StartPage, 4, 0}, {Command::StartPage, 1, 0}}));
    // Enabling the menu again leaves the links of the pages to come disabled.
    m_tutor->SetEnabled(false);
    // Enabling the parent must not simply enable each child: the built page's link comes back, the
    // one for page 5 stays off.
    m_tutor->SetEnabled(true);
    EXPECT_TRUE(links.at("Optimize exposure")->IsEnabled());
    EXPECT_FALSE(links.at("Create panorama images")->IsEnabled());
}

TEST_F(TutorTest, APageReplacesTheMenuAndTheMenuComesBack)
{
    m_tutor->ShowPage(2);
    EXPECT_EQ(m_tutor->GetPage(), 2);
    // Asserted, because the next line uses the page dialog and a failed switch would leave it
    // null.
    ASSERT_TRUE(PageShown());
    EXPECT_EQ(m_tutor->GetPageDlg()->GetPageId(), 2);
    EXPECT_EQ(m_tutor->GetPageCaption(), GString("Optimize lighting"));
    EXPECT_EQ(m_tutor->GetPageHeader()->GetCaption(), GString("Optimize lighting"));
    EXPECT_EQ(m_tutor->GetPageFooter()->GetApplyButton()->GetButtonCaption(), GString("Apply"));
    EXPECT_EQ(m_tutor->GetPageFooter()->GetCancelButton()->GetButtonCaption(), GString("Cancel"));
    // Title at the top, the page below it, the footer at the bottom.
    EXPECT_EQ(m_tutor->GetPageHeader()->GetBoundsRect().top, 0);
    // The page begins right under the header, which is 30 high.
    EXPECT_EQ(m_tutor->GetPageDlg()->GetBoundsRect().top, 30);
    EXPECT_EQ(m_tutor->GetPageFooter()->GetBoundsRect().bottom, kHostHeight);
    // The title is drawn in black on the header's grey.
    const raster::OwnedSurface shot = Shot();
    // Counts pure black pixels in a field of 140 x 20 inside the header. More than 60 of these
    // 2800 is enough to show that a title is there, without tying the test to the exact shapes of
    // the letters.
    int ink = 0;
    for (int y = 6; y < 26; ++y)
        for (int x = 10; x < 150; ++x)
            ink += PixelAt(shot, x, y) == 0x000000u;
    EXPECT_GT(ink, 60);
    EXPECT_EQ(PixelAt(shot, 5, 2), 0xF5F5F5u);

    // The page keeps nothing between visits: shown again, it has the template's positions.
    auto* page = dynamic_cast<OptLightDlg*>(m_tutor->GetPageDlg());
    ASSERT_NE(page, nullptr);
    // With false the move is not reported, so the command list can still be empty at the end.
    page->TbLow->SetPos(-60, false);
    // Going back to the menu gives up the dialog, so the pointer held in page must not be used
    // again until it has been fetched anew.
    m_tutor->ShowPage(0);
    EXPECT_EQ(m_tutor->GetPageDlg(), nullptr);
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(m_tutor->GetPageCaption(), GString());
    m_tutor->ShowPage(2);
    page = dynamic_cast<OptLightDlg*>(m_tutor->GetPageDlg());
    ASSERT_NE(page, nullptr);
    // The -60 set on the first visit is gone and the slider stands at its start again.
    EXPECT_EQ(page->TbLow->GetPos(), 0);
    EXPECT_TRUE(m_mainWindow.commands.empty());
}

TEST_F(TutorTest, TheSamePageOrTheMenuAgainChangesNothing)
{
    m_tutor->ShowPage(0);
    EXPECT_TRUE(MenuShown());
    m_tutor->ShowPage(4);
    TutorPageDlg* shown = m_tutor->GetPageDlg();
    m_tutor->ShowPage(4);
    // The dialog already shown stays up and no second one takes its place.
    EXPECT_EQ(m_tutor->GetPageDlg(), shown);
    EXPECT_TRUE(PageShown());
    // Asking for the same page again is not an error, unlike a page number out of range.
    EXPECT_TRUE(traces.empty());
}

TEST_F(TutorTest, AnInvalidPageOnlyTraces)
{
    // The highest page a link leads to is 19, so 20 is the first number past the end. 0 is not in
    // the list because it is the menu.
    for (int page : {20, 255, -1})
    {
        SCOPED_TRACE(page);
        // The list is compared whole below, so a trace left from the previous number would fail
        // the next one.
        traces.clear();
        m_tutor->ShowPage(page);
        EXPECT_EQ(traces, std::vector<std::string>{"[Tutor] Invalid tutor page: " + std::to_string(page)});
        EXPECT_EQ(m_tutor->GetPage(), 0);
        EXPECT_TRUE(MenuShown());
    }
    // Also while a page is shown.
    m_tutor->ShowPage(1);
    // The refused number must leave page 1 up and must not fall back to the menu.
    m_tutor->ShowPage(20);
    EXPECT_EQ(m_tutor->GetPage(), 1);
    EXPECT_TRUE(PageShown());
}

TEST_F(TutorTest, APageThatCannotBeBuiltLeavesThePanelAsItWas)
{
    // Pages of later work have no class yet; their templates are not in the program.
    for (int page = 1; page <= kTutorPageCount; ++page)
    {
        // The table decides which pages are tried, so a page drops out of this test as soon as it
        // is marked as built.
        if (IsTutorPageBuilt(page))
            continue;
        SCOPED_TRACE(page);
        traces.clear();
        m_tutor->ShowPage(page);
        // Exactly one trace, ending in the template name the table gives for the page.
        EXPECT_EQ(traces,
                  std::vector<std::string>{std::string("[Tutor] Error while loading tutor page dialog: ") +
                                           FindTutorPage(page)->templateName});
        // Nothing may be left half switched: number, visible parts and caption are all still those
        // of the menu.
        EXPECT_EQ(m_tutor->GetPage(), 0);
        EXPECT_TRUE(MenuShown());
        EXPECT_EQ(m_tutor->GetPageCaption(), GString());
        // The title belongs to the page table and is there even for a page that cannot be opened.
        EXPECT_FALSE(m_tutor->GetPageTitle(page).IsEmpty());
    }
    m_tutor->ShowPage(3);
    traces.clear();
    // Page 5 cannot be built, so page 3 must survive the attempt: the page shown may not be given
    // up before its successor exists.
    m_tutor->ShowPage(5);
    EXPECT_EQ(m_tutor->GetPage(), 3);
    EXPECT_TRUE(PageShown());
}

TEST_F(TutorTest, TheFootersButtonsSendTheirCommands)
{
    ClickOn(*m_tutor->GetMenuFooter()->GetCloseButton());
    m_tutor->ShowPage(4);
    Pump();
    ClickOn(*m_tutor->GetPageFooter()->GetApplyButton());
    // Cancel can still be clicked after Apply because the footer only sends its command. Closing
    // the page is left to the main window, and the recording one does not do it.
    ClickOn(*m_tutor->GetPageFooter()->GetCancelButton());
    // Both page buttons send PopPages; the value after it tells them apart, 1 for Apply and 0 for
    // Cancel.
    EXPECT_EQ(m_mainWindow.commands,
              (std::vector<Command>{
                  {Command::EndMenu, 0, 0}, {Command::PopPages, 1, 0}, {Command::PopPages, 0, 0}}));
}

TEST_F(TutorTest, EveryCategoryAndPageOfTheProgramBuildsWhole)
{
    // The panel itself has built the seven categories; each page of this program is built too.
    for (int page = 1; page <= kTutorPageCount; ++page)
        if (IsTutorPageBuilt(page))
        {
            // Each built page is opened once and only once, which the picture count at the end
            // relies on.
            m_tutor->ShowPage(page);
            EXPECT_EQ(m_tutor->GetPage(), page);
            EXPECT_EQ(m_tutor->GetPageDlg()->GetPageId(), page);
            // The caption shown must be the table's title, not the text of the link that leads to
            // the page.
            EXPECT_EQ(m_tutor->GetPageCaption(), GString(FindTutorPage(page)->title));
            m_tutor->ShowPage(0);
        }
    // No trace is cleared in this test, so a control missing from any of the pages opened above is
    // still seen here. The message prints only the first trace.
    EXPECT_FALSE(Traced("[GcDialog]")) << (traces.empty() ? "" : traces.front());
    EXPECT_FALSE(Traced("[Tutor]"));
    // Every picture the pages name was found in the program's media folder.
    // One load per Image of the built pages' templates: pages 1 to 4 eight, page 6 three, pages 7
    // and 8 seven, the clone page eight, the painting page three and the crop page two.
    EXPECT_EQ(m_pictures.loaded, 31);
}

TEST_F(TutorTest, ACategoryWithoutOneOfItsLinksFailsWhole)
{
    traces.clear();
    // One missing link is enough to make the constructor throw, so no category is ever left with a
    // null link. The parent may be null here because the dialog never comes to be shown.
    EXPECT_THROW(CatOptColorDlg(nullptr, "BROKEN_CATEGORY", m_tutor.get()), ExGcDialogTemplateError);
    // The trace names the missing control, here LinkRedEyes.
    EXPECT_TRUE(Traced("[GcDialog] Component missed: LinkRedEyes"));
    // A template that does not exist ends in the same exception type as an incomplete one, so a
    // caller can handle both in one place.
    EXPECT_THROW(CatOptExposureDlg(nullptr, "NO_SUCH_TEMPLATE", m_tutor.get()), ExGcDialogTemplateError);
}

} // namespace
