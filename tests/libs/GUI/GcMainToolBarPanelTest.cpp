// The main tool-bar panel: the right item pinned near the right end, and the edge lines.
#include "GcMainToolBarPanel.h"
#include "GuiTestSupport.h"
#include "ProbeComponent.h"

#include <memory>
#include <vector>

using guitest::ProbeComponent;

namespace
{

class GcMainToolBarPanelTest : public guitest::GuiFixture
{
  protected:
    // A panel 500 x 50 in the host with children of the widths (40 high) and an 80 x 20 right item.
    GcMainToolBarPanel* Make(const std::vector<int>& widths, bool withRightItem = true)
    {
        m_panel = std::make_unique<GcMainToolBarPanel>(nullptr);
        for (int w : widths)
        {
            auto* child = new ProbeComponent(m_panel.get());
            child->SetPreferredSize(GPoint(w, 40));
            m_panel->Add(child);
        }
        m_panel->SetBounds(0, 0, 500, 50);
        m_panel->SetParentWindow(m_host.get());
        m_panel->Show();
        if (withRightItem)
        {
            m_right = new ProbeComponent(m_panel.get());
            m_right->SetPreferredSize(GPoint(80, 20));
            m_panel->Add(m_right);
            m_panel->SetRightItem(m_right);
        }
        m_panel->InvalidateLayout();
        Pump();
        return m_panel.get();
    }
    void TearDown() override
    {
        m_panel.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<GcMainToolBarPanel> m_panel;
    ProbeComponent* m_right = nullptr;
};

TEST_F(GcMainToolBarPanelTest, RightItemStaysNearTheRightEndOrAfterTheOthers)
{
    const struct
    {
        std::vector<int> widths;
        GPoint right;
    } cases[] = {
        {{100, 200}, {409, 11}},
        {{200, 250}, {450, 11}},
        {{}, {409, 11}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.right.x);
        Make(c.widths);
        EXPECT_EQ(m_right->GetPosition(), c.right);
        EXPECT_EQ(m_right->GetWidth(), 80);
    }
}

TEST_F(GcMainToolBarPanelTest, HiddenChildrenDoNotPushTheRightItem)
{
    GcMainToolBarPanel* panel = Make({100, 200, 300});
    panel->GetChildren()[2]->Hide();
    panel->DoLayout();
    EXPECT_EQ(m_right->GetPosition(), GPoint(409, 11));
}

TEST_F(GcMainToolBarPanelTest, PreferredHeightIsDroppedWhenTheRightItemSetsIt)
{
    // The flow layout gives every child the panel's height: 50 here, above the children's 40.
    Make({30});
    EXPECT_EQ(m_right->GetHeight(), 50);
    EXPECT_EQ(m_panel->GetPreferredSize(), GPoint(110, 40));
    // Now the right item's height is the preferred height.
    m_panel->SetBounds(0, 0, 500, 40);
    Pump();
    ASSERT_EQ(m_right->GetHeight(), 40);
    EXPECT_EQ(m_panel->GetPreferredSize(), GPoint(110, 0));
    Make({30}, false);
    EXPECT_EQ(m_panel->GetPreferredSize(), GPoint(30, 40));
}

TEST_F(GcMainToolBarPanelTest, ADeletedRightItemIsNeverTouchedAgain)
{
    // The main window deletes its news centre before its panels; the panel lays out again as
    // the item leaves, and must not reach for it afterwards.
    Make({100, 60});
    delete m_right;
    m_right = nullptr;
    EXPECT_EQ(m_panel->GetRightItem(), nullptr);
    m_panel->InvalidateLayout();
    Pump();
    EXPECT_EQ(m_panel->GetPreferredSize(), GPoint(160, 40));
}

TEST_F(GcMainToolBarPanelTest, LinesAlongTopAndBottom)
{
    Make({100}, false);
    m_panel->SetBackgroundColor(GColor(10, 20, 30, 255));
    m_panel->Invalidate();
    const raster::OwnedSurface shot = Shot();
    Save(shot, "main-tb-lines");
    // Right of the child, which covers the panel's left.
    for (int x : {101, 150, 319})
    {
        EXPECT_EQ(PixelAt(shot, x, 0), 0x787F91u);
        EXPECT_EQ(PixelAt(shot, x, 49), 0x787F91u);
    }
    EXPECT_EQ(PixelAt(shot, 150, 1), 0x0A141Eu);
    EXPECT_EQ(PixelAt(shot, 150, 48), 0x0A141Eu);
}

} // namespace
