// The page control: sheets as pages holding controls, tabs following captions and TabVisible,
// the sheet area from the tab control, ActivePage in code, and page changes by click that
// OnChanging may refuse.
#include "TPageControl.h"
#include "ControlTestSupport.h"
#include "EListError.h"
#include "TButton.h"
#include "controls/tabcontrol.h"

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

class PageControlTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        pages = new TPageControl(form.get());
        pages->SetBounds(10, 10, 300, 200);
        pages->SetParent(form.get());
    }
    void TearDown() override
    {
        form.reset();
        ControlFixture::TearDown();
    }
    TTabSheet* AddSheet(const char* caption)
    {
        auto* sheet = new TTabSheet(form.get());
        sheet->SetCaption(caption);
        sheet->SetPageControl(pages);
        return sheet;
    }
    std::vector<std::string> Tabs()
    {
        std::vector<std::string> out;
        const int n = int(SendMessageA(pages->GetHandle(), TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            char text[64] = {};
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(pages->GetHandle(), TCM_GETITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }
    int SelectedTab() { return int(SendMessageA(pages->GetHandle(), TCM_GETCURSEL, 0, 0)); }
    // The centre of a tab in host client coordinates.
    POINT TabCentre(int tab)
    {
        RECT r{};
        SendMessageA(pages->GetHandle(), TCM_GETITEMRECT, WPARAM(tab), reinterpret_cast<LPARAM>(&r));
        return POINT{pages->GetLeft() + (r.left + r.right) / 2, pages->GetTop() + (r.top + r.bottom) / 2};
    }
    bool IsShowing(TTabSheet* sheet) { return sheet->GetVisible() && IsWindowVisible(sheet->GetHandle()); }

    std::unique_ptr<TWinControl> form;
    TPageControl* pages = nullptr;
};

TEST_F(PageControlTest, SheetsBecomePagesWithTabs)
{
    TTabSheet* brush = AddSheet("Brush");
    TTabSheet* size = AddSheet("Size");
    TTabSheet* hidden = AddSheet("Hidden");
    TTabSheet* angle = AddSheet("Angle");
    hidden->SetTabVisible(false);
    EXPECT_EQ(pages->GetPageCount(), 4);
    EXPECT_EQ(pages->GetPage(1), size);
    EXPECT_THROW(pages->GetPage(4), EListError);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Brush", "Size", "Angle"}));
    EXPECT_EQ(angle->GetPageIndex(), 3);
    EXPECT_EQ(angle->GetTabIndex(), 2);
    EXPECT_EQ(hidden->GetTabIndex(), -1);
    // The first page became active by itself; the others are hidden.
    EXPECT_EQ(pages->GetActivePage(), brush);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_TRUE(IsShowing(brush));
    EXPECT_FALSE(IsShowing(size));

    // A caption and a move reach the tabs.
    size->SetCaption("Sizes");
    angle->SetPageIndex(0);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Angle", "Brush", "Sizes"}));
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(pages->GetActivePageIndex(), 1);

    // In code: no events; a page without a tab can be active, with no tab selected.
    int events = 0;
    pages->OnChange = [&](TObject*) { ++events; };
    pages->OnChanging = [&](TObject*, bool&) { ++events; };
    pages->SetActivePage(hidden);
    EXPECT_EQ(SelectedTab(), -1);
    EXPECT_TRUE(IsShowing(hidden));
    EXPECT_FALSE(IsShowing(brush));
    pages->SetActivePageIndex(7);
    EXPECT_EQ(pages->GetActivePage(), hidden);
    TTabSheet stranger(nullptr);
    pages->SetActivePage(&stranger);
    EXPECT_EQ(pages->GetActivePage(), hidden);
    pages->SetActivePageIndex(-1);
    EXPECT_EQ(pages->GetActivePage(), nullptr);
    EXPECT_FALSE(IsShowing(hidden));
    EXPECT_EQ(events, 0);

    // Freeing the active page activates the next one with a tab.
    pages->SetActivePage(brush);
    delete brush;
    EXPECT_EQ(pages->GetPageCount(), 3);
    EXPECT_EQ(pages->GetActivePage(), size);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Angle", "Sizes"}));
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_TRUE(IsShowing(size));
    // A sheet moved to another parent leaves the pages.
    angle->SetParent(form.get());
    EXPECT_EQ(pages->GetPageCount(), 2);
    EXPECT_EQ(angle->GetPageControl(), nullptr);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Sizes"}));
}

TEST_F(PageControlTest, SheetFillsTheAreaBelowTheTabs)
{
    TTabSheet* sheet = AddSheet("One");
    AddSheet("Two");
    auto* button = new TButton(form.get());
    button->SetBounds(8, 8, 75, 25);
    button->SetParent(sheet);
    RECT area{0, 0, pages->GetWidth(), pages->GetHeight()};
    SendMessageA(pages->GetHandle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_GT(area.top, 10);
    EXPECT_EQ(sheet->GetLeft(), area.left);
    EXPECT_EQ(sheet->GetTop(), area.top);
    EXPECT_EQ(sheet->GetWidth(), area.right - area.left);
    EXPECT_EQ(sheet->GetHeight(), area.bottom - area.top);
    pages->SetBounds(10, 10, 360, 250);
    EXPECT_EQ(sheet->GetWidth(), area.right - area.left + 60);
    EXPECT_EQ(sheet->GetHeight(), area.bottom - area.top + 50);
    EXPECT_EQ(GetParent(button->GetHandle()), sheet->GetHandle());
    EXPECT_TRUE(IsWindowVisible(button->GetHandle()));
    const raster::OwnedSurface shot = Shot();
    Save(shot, "pagecontrol");
    // The sheet is painted in the face colour, as the tabs are.
    const COLORREF face = ColorToRGB(clBtnFace);
    EXPECT_EQ(PixelAt(shot, pages->GetLeft() + area.left + 150, pages->GetTop() + area.top + 100),
              uint32_t(GetRValue(face)) << 16 | uint32_t(GetGValue(face)) << 8 | GetBValue(face));
}

TEST_F(PageControlTest, ClickOnATabChangesPageUnlessOnChangingRefuses)
{
    TTabSheet* first = AddSheet("First");
    TTabSheet* second = AddSheet("Second");
    std::vector<std::string> log;
    bool refuse = true;
    pages->OnChanging = [&](TObject* sender, bool& allow)
    {
        EXPECT_EQ(sender, pages);
        log.push_back("changing " + std::to_string(pages->GetActivePageIndex()));
        if (refuse)
        {
            allow = false;
            refuse = false;
        }
    };
    pages->OnChange = [&](TObject*)
    { log.push_back("change " + std::to_string(pages->GetActivePageIndex())); };
    Shot();
    POINT tab = TabCentre(1);
    Click(tab.x, tab.y);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"changing 0"}));
    EXPECT_EQ(pages->GetActivePage(), first);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_TRUE(IsShowing(first));
    // A click on the page between, so that the second click on the tab is no double click.
    Click(100, 150);
    Pump();
    Click(tab.x, tab.y);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"changing 0", "changing 0", "change 1"}));
    EXPECT_EQ(pages->GetActivePage(), second);
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_TRUE(IsShowing(second));
    EXPECT_FALSE(IsShowing(first));
    const raster::OwnedSurface shot = Shot();
    Save(shot, "pagecontrol-second");

    // The next page by code goes through the same questions, round the end.
    pages->SelectNextPage(true);
    EXPECT_EQ(pages->GetActivePage(), first);
    EXPECT_EQ(log.back(), "change 0");

    // With a page without a tab active, even the first tab answers a click.
    TTabSheet* hidden = AddSheet("Hidden");
    hidden->SetTabVisible(false);
    pages->SetActivePage(hidden);
    POINT firstTab = TabCentre(0);
    Click(firstTab.x, firstTab.y);
    Pump();
    EXPECT_EQ(pages->GetActivePage(), first);
    EXPECT_EQ(log.back(), "change 0");
    EXPECT_FALSE(IsShowing(hidden));
}

TEST_F(PageControlTest, DestroyingThePageControlFreesItsSheetsOnce)
{
    TTabSheet* sheet = AddSheet("One");
    auto* button = new TButton(form.get());
    button->SetParent(sheet);
    AddSheet("Two");
    EXPECT_EQ(form->GetComponentCount(), 4);
    delete pages;
    // The sheets and their controls went with their parent and left their owner.
    EXPECT_EQ(form->GetComponentCount(), 0);
}

} // namespace
