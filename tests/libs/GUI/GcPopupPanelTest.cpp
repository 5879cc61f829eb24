// The popup panel: item geometry, the highlight painted item by item, closing and reporting, and
// keeping the popup on the screen.
#include "GcPopupPanel.h"
#include "GCanvas.h"
#include "GuiTestSupport.h"

#include <string>

namespace
{

// Four items 50 x 20 that write down every item paint and the selection.
class ListPopup : public GcPopupPanel
{
  public:
    // The default count of four with 50 x 20 items gives a popup of 52 x 82: 50 + 2 wide and 4 *
    // 20 + 2 high, the 2 being the border on both sides. The tests below rely on these numbers.
    explicit ListPopup(int count = 4) : GcPopupPanel(nullptr), m_count(count) {}

    int GetItemCount() override { return m_count; }
    GPoint GetItemSize() override { return GPoint(50, 20); }
    void PaintItem(GCanvas* canvas, int index, const GRect& rect, bool highlighted) override
    {
        // The log keeps paint order as well as content: "2- 3+" means item 2 was painted plain
        // first and item 3 highlighted after it. The space goes only between entries, so a single
        // paint reads "2+".
        paints += (paints.empty() ? "" : " ") + std::to_string(index) + (highlighted ? "+" : "-");
        canvas->FillRect(rect, highlighted ? GColor(200, 40, 40, 255) : GColor(180, 180, 180, 255));
    }
    void ItemSelected(int index) override { selected.push_back(index); }

    std::string paints;
    std::vector<int> selected;

  private:
    int m_count;
};

class GcPopupPanelTest : public guitest::GuiFixture
{
  protected:
    // Input in screen coordinates, relative to the popup's top-left corner.
    void MoveTo(const ListPopup& popup, int x, int y)
    {
        m_display->InjectMouseMove(popup.GetLeft() + x, popup.GetTop() + y);
        Pump();
    }
    void Button(const ListPopup& popup, int x, int y, bool down)
    {
        // The move comes first so that the popup has its highlight at this point before the button
        // event reaches it.
        MoveTo(popup, x, y);
        m_display->InjectButton(popup.GetLeft() + x, popup.GetTop() + y, 1, down);
        Pump();
    }
    // Opens the popup at the screen point and waits for its first full paint.
    void Open(ListPopup& popup, const GPoint& at)
    {
        popup.Popup(at);
        Pump();
        // Forces out a paint still pending after the first pump, so that clearing the log leaves
        // only the paints caused by the test's own steps.
        UpdateWindow(popup.GetPeer()->GetHandle());
        Pump();
        popup.paints.clear();
    }
};

TEST_F(GcPopupPanelTest, ItemsLieInsideAOnePixelBorder)
{
    ListPopup popup;
    const struct
    {
        GPoint point;
        // An item's index is (y - 1) / 20 for x from 1 to 50, so y = 20 is still item 0 and y = 21
        // is item 1. Column 51 and row 81 are the far border. Every point off the items gives -1.
        int item;
    } cases[] = {{{1, 1}, 0},  {{5, 20}, 0},  {{5, 21}, 1},  {{50, 80}, 3}, {{0, 5}, -1},
                 {{5, 0}, -1}, {{51, 5}, -1}, {{5, 81}, -1}, {{-3, -3}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(popup.GetItemAt(c.point), c.item) << c.point.x << "," << c.point.y;
    EXPECT_EQ(popup.GetItemRect(2), GRect(1, 41, 51, 61));
}

TEST_F(GcPopupPanelTest, PopupTakesTheItemsSizeAndPaintsEveryItemPlain)
{
    ListPopup popup;
    EXPECT_FALSE(popup.IsVisible());
    popup.Popup(GPoint(150, 120));
    Pump();
    EXPECT_TRUE(popup.IsVisible());
    EXPECT_EQ(popup.GetBoundsRect(), GRect(150, 120, 202, 202));
    UpdateWindow(popup.GetPeer()->GetHandle());
    Pump();
    EXPECT_EQ(popup.paints, "0- 1- 2- 3-");
    const raster::OwnedSurface shot = win32::ReadWindowPixels(popup.GetPeer()->GetHandle());
    Save(shot, "popup-panel");
    // The border is drawn in two colours: light along the top and left edges, dark in the last
    // column (51) and the last row (81).
    EXPECT_EQ(PixelAt(shot, 10, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(shot, 0, 10), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(shot, 51, 10), 0x646464u);
    EXPECT_EQ(PixelAt(shot, 10, 81), 0x646464u);
    EXPECT_EQ(PixelAt(shot, 10, 10), 0xB4B4B4u);
}

TEST_F(GcPopupPanelTest, HighlightRepaintsOnlyTheTwoChangedItems)
{
    ListPopup popup;
    Open(popup, GPoint(150, 60));
    MoveTo(popup, 10, 50); // item 2
    EXPECT_EQ(popup.GetHighlight(), 2);
    // Nothing was highlighted before, so there is no old item to paint plain and a single paint is
    // logged.
    EXPECT_EQ(popup.paints, "2+");
    popup.paints.clear();
    MoveTo(popup, 10, 65); // item 3
    EXPECT_EQ(popup.paints, "2- 3+");
    popup.paints.clear();
    MoveTo(popup, 30, 70); // still item 3
    EXPECT_EQ(popup.paints, "");
    // The highlight is on the window at once.
    const raster::OwnedSurface shot = win32::ReadWindowPixels(popup.GetPeer()->GetHandle());
    EXPECT_EQ(PixelAt(shot, 10, 70), 0xC82828u);
    EXPECT_EQ(PixelAt(shot, 10, 50), 0xB4B4B4u);
    // A full repaint paints every item plain.
    popup.paints.clear();
    popup.Invalidate();
    UpdateWindow(popup.GetPeer()->GetHandle());
    Pump();
    EXPECT_EQ(popup.paints, "0- 1- 2- 3-");
}

TEST_F(GcPopupPanelTest, ReleaseReportsTheHighlightedItemOrNoneOnTheBorder)
{
    const struct
    {
        GPoint release;
        bool closes;
        // An empty list means ItemSelected was never called, while {-1} means it was called to
        // report that no item was chosen.
        std::vector<int> selected;
    } cases[] = {
        {{10, 30}, true, {1}},
        {{10, 0}, true, {-1}}, // the top border
        {{80, 30}, false, {}}, // outside: nothing more
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.release.y);
        ListPopup popup;
        Open(popup, GPoint(150, 60));
        Button(popup, 10, 10, true);
        // The press must capture the mouse, otherwise the release at x = 80, outside the 52 wide
        // window, would not reach the popup.
        EXPECT_EQ(GetCapture(), popup.GetPeer()->GetHandle());
        MoveTo(popup, c.release.x, c.release.y);
        Button(popup, c.release.x, c.release.y, false);
        // Row 30 is item 1, as (30 - 1) / 20 = 1. The release outside leaves the popup open, yet
        // it too must give up the capture.
        EXPECT_EQ(popup.IsVisible(), !c.closes);
        EXPECT_EQ(popup.selected, c.selected);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(GcPopupPanelTest, PopupIsKeptOnTheVirtualScreen)
{
    ListPopup popup;
    // The virtual screen need not start at 0, so its far edges are origin plus size.
    const int right = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int bottom = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    popup.Popup(GPoint(right - 10, bottom - 30));
    // The popup is moved, not cut: it keeps its 52 x 82 size and its far corner lands exactly on
    // the screen's corner.
    EXPECT_EQ(popup.GetBoundsRect(), GRect(right - 52, bottom - 82, right, bottom));
}

TEST_F(GcPopupPanelTest, PopupWithoutItemsIsNotShownAndResetsTheHighlight)
{
    ListPopup empty(0);
    empty.Popup(GPoint(10, 10));
    Pump();
    EXPECT_FALSE(empty.IsVisible());

    ListPopup popup;
    Open(popup, GPoint(150, 60));
    MoveTo(popup, 10, 10);
    // Without a highlight set here, the -1 after reopening would prove nothing.
    ASSERT_EQ(popup.GetHighlight(), 0);
    popup.Close();
    popup.Popup(GPoint(150, 60));
    EXPECT_EQ(popup.GetHighlight(), -1);
}

TEST_F(GcPopupPanelTest, LosingActivationCloses)
{
    ListPopup popup;
    Open(popup, GPoint(150, 60));
    // The popup has to be active first, so that activating the host really takes the activation
    // away from it.
    SetActiveWindow(popup.GetPeer()->GetHandle());
    Pump();
    SetActiveWindow(m_host->GetHandle());
    Pump();
    EXPECT_FALSE(popup.IsVisible());
}

} // namespace
