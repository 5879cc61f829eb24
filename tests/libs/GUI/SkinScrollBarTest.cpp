// The skinned form's scroll bars: which bars show and where the content sits for a size, the
// thumb's minimum length, a bar without room or content, arrow repeat on the test clock, page
// presses, thumb drag, and ScrollBy/ScrollTo moving the contents.
#include "SkinScrollBar.h"
#include "GCanvas.h"
#include "ScrollSkinForm.h"
#include "SkinFormTestSupport.h"

#include <vector>

using namespace skinformtest;

namespace
{
constexpr int kL = 200;
constexpr int kT = 150;
constexpr int kW = 300;
constexpr int kH = 200;
// The scroll form's frame: borders left and right; borders, title bar top and bottom.
constexpr int kFrameW = 2 * kBorder;
constexpr int kFrameH = 2 * kBorder + kTitle;
constexpr int kBar = 15;

// Records what it is asked to scroll; paints a black square at content (50, 50) on white.
class ContentForm : public ScrollSkinForm
{
  public:
    explicit ContentForm(TComponent* owner) : ScrollSkinForm(owner) {}
    bool ScrollWindowContents(int dx, int dy) override
    {
        moves.push_back(GPoint(dx, dy));
        return movesItself;
    }
    void Scrolled() override { ++scrolled; }
    void Paint(GCanvas* canvas) override
    {
        const GPoint pos(GetHorzScrollBar()->GetPosition(), GetVertScrollBar()->GetPosition());
        canvas->FillRect(GRect(0, 0, GetSkinClientWidth(), GetSkinClientHeight()), GColor(0xFFFFFFu));
        canvas->FillRect(GRect(50 - pos.x, 50 - pos.y, 70 - pos.x, 70 - pos.y), GColor(0u));
    }
    std::vector<GPoint> moves;
    bool movesItself = false;
    int scrolled = 0;
};

class SkinScrollBarTest : public SkinFormFixture
{
  protected:
    void PutWithBars(ContentForm& form, int width = kW, int height = kH)
    {
        Put(form, kL, kT, width, height);
        form.GetHorzScrollBar()->SetVisible(true);
        form.GetVertScrollBar()->SetVisible(true);
        Pump();
    }
    // Client width the platform reports: the frame's margins at work.
    static int PlatformClientWidth(SkinForm& form)
    {
        RECT r{};
        GetClientRect(form.GetHandle(), &r);
        return r.right - r.left;
    }
    static int PlatformClientHeight(SkinForm& form)
    {
        RECT r{};
        GetClientRect(form.GetHandle(), &r);
        return r.bottom - r.top;
    }
};
} // namespace

TEST_F(SkinScrollBarTest, VisibilityAndPositionFollowTheContentAndTheClient)
{
    ContentForm form(nullptr);
    PutWithBars(form);
    const int cw = kW - kFrameW; // 292
    const int ch = kH - kFrameH; // 172
    struct Case
    {
        const char* what;
        GPoint ranges, requested;
        bool horz, vert;
        GPoint positions;
    };
    const Case cases[] = {
        {"content 100 narrower and lower: centred", {cw - 100, ch - 100}, {30, 30}, false, false, {-50, -50}},
        {"odd shortfall rounds toward zero", {cw - 7, ch}, {0, 0}, false, false, {-3, 0}},
        {"fits exactly", {cw, ch}, {10, 10}, false, false, {0, 0}},
        {"slightly wider: the bar takes height, so the vertical bar shows too",
         {cw + 1, ch - 5},
         {0, 0},
         true,
         true,
         {0, 0}},
        {"slightly higher: the vertical bar narrows the client, the horizontal test is repeated",
         {cw - 5, ch + 1},
         {0, 3},
         true,
         true,
         {0, 3}},
        {"higher only: no horizontal bar, centred in the narrower client",
         {cw - kBar - 11, ch + 50},
         {0, 20},
         false,
         true,
         {-5, 20}},
        {"requested position past the end is clamped; the bar's height centres the other axis",
         {1000, 0},
         {2000, 0},
         true,
         false,
         {1000 - cw, -(ch - kBar) / 2}},
        {"negative request is clamped to 0", {1000, 1000}, {-5, -5}, true, true, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        form.SetScrollState(c.ranges, c.requested);
        Pump();
        EXPECT_EQ(form.GetHorzScrollBar()->IsVisible(), c.horz);
        EXPECT_EQ(form.GetVertScrollBar()->IsVisible(), c.vert);
        EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), c.positions.x);
        EXPECT_EQ(form.GetVertScrollBar()->GetPosition(), c.positions.y);
        // The frame makes room for the shown bars, and the platform's client area follows.
        EXPECT_EQ(form.GetSkinClientWidth(), cw - (c.vert ? kBar : 0));
        EXPECT_EQ(form.GetSkinClientHeight(), ch - (c.horz ? kBar : 0));
        EXPECT_EQ(PlatformClientWidth(form), form.GetSkinClientWidth());
        EXPECT_EQ(PlatformClientHeight(form), form.GetSkinClientHeight());
        // The arrows show with their bar.
        const LRESULT bottomHit = Hit(form, kL + 10, kT + kH - kBorder - 5);
        EXPECT_EQ(bottomHit, c.horz ? HTHSCROLL : HTCLIENT);
    }

    // Hidden bars are not allowed any more: the range no longer shows them, SetRange is ignored.
    form.GetHorzScrollBar()->SetVisible(false);
    form.GetVertScrollBar()->SetVisible(false);
    Pump();
    EXPECT_FALSE(form.GetHorzScrollBar()->IsVisible());
    EXPECT_FALSE(form.GetVertScrollBar()->IsVisible());
    form.GetHorzScrollBar()->SetRange(5000, 10);
    EXPECT_EQ(form.GetHorzScrollBar()->GetRange(), 1000);
    EXPECT_FALSE(form.GetHorzScrollBar()->IsVisible());
    EXPECT_EQ(form.GetSkinClientWidth(), cw);

    // A new size re-decides: growing the form past the content drops the bars and centres it.
    form.GetHorzScrollBar()->SetVisible(true);
    form.GetHorzScrollBar()->SetRange(400, 50);
    EXPECT_TRUE(form.GetHorzScrollBar()->IsVisible());
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), 50);
    form.SetSize(400 + kFrameW + 20, kH);
    Pump();
    EXPECT_FALSE(form.GetHorzScrollBar()->IsVisible());
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), -10);
}

TEST_F(SkinScrollBarTest, AShortThumbIsLengthenedAndTheTrackEndStillReachesTheContentEnd)
{
    ContentForm form(nullptr);
    PutWithBars(form);
    const int cw = kW - kFrameW;
    const int range = 100000;
    form.SetScrollState(GPoint(range, 0), GPoint(0, 0));
    Pump();
    ASSERT_TRUE(form.GetHorzScrollBar()->IsVisible());
    ASSERT_FALSE(form.GetVertScrollBar()->IsVisible());
    const ScrollBarLayout& l = form.GetHorzScrollBar()->GetLayout();
    // Bar from 4 to 296: the track lies between the arrows and the end pieces.
    EXPECT_EQ(l.rect, GRect(kBorder, kH - kBorder - kBar, kW - kBorder, kH - kBorder));
    EXPECT_EQ(l.trackStart, kBorder + 1 + 1 + 19 + 1);
    EXPECT_EQ(l.trackEnd, kW - kBorder - 1 - 19 - 2);
    EXPECT_EQ(l.thumbLength, SkinScrollBar::kMinThumbLength);
    EXPECT_EQ(l.thumbExtension, SkinScrollBar::kMinThumbLength - 292 * 248 / range);
    EXPECT_EQ(l.thumbStart, l.trackStart);

    // At the end of the content the thumb sits at the end of the track.
    form.ScrollTo(GPoint(range, 0));
    Pump();
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), range - cw);
    EXPECT_LE(l.thumbEnd, l.trackEnd);
    EXPECT_GE(l.thumbEnd, l.trackEnd - 1);

    // Dragging the thumb to the end of the track reaches the end of the content.
    form.ScrollTo(GPoint(0, 0));
    Pump();
    const int y = kT + kH - kBorder - 7;
    MoveTo(kL + l.thumbStart + 5, y);
    EXPECT_EQ(Hit(form, kL + l.thumbStart + 5, y), HTHSCROLL);
    EXPECT_EQ(form.GetHitZone(), SkinForm::ZoneHorzThumb);
    Down(kL + l.thumbStart + 5, y);
    EXPECT_EQ(form.GetDragMode(), SkinForm::DragHorzThumb);
    MoveTo(kL + kW + 50, y);
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), range - cw);
    Up(kL + kW + 50, y);
    EXPECT_EQ(form.GetDragMode(), SkinForm::DragNone);
}

TEST_F(SkinScrollBarTest, ABarWithoutContentOrWithoutRoomHasNoThumb)
{
    {
        // The horizontal bar takes more height than there is: the vertical bar shows with range 0.
        ContentForm form(nullptr);
        PutWithBars(form, kW, kFrameH + 5);
        form.SetScrollState(GPoint(1000, 0), GPoint(10, 10));
        form.SetActive(true);
        Pump();
        ASSERT_TRUE(form.GetVertScrollBar()->IsVisible());
        EXPECT_EQ(form.GetVertScrollBar()->GetRange(), 0);
        EXPECT_EQ(form.GetVertScrollBar()->GetLayout().thumbLength, 0);
        EXPECT_EQ(form.GetVertScrollBar()->GetThumbStart(), form.GetVertScrollBar()->GetThumbEnd());
        EXPECT_GT(form.GetHorzScrollBar()->GetLayout().thumbLength, 0);
    }
    {
        // 42 pixels of bar: the arrows leave no track.
        ContentForm form(nullptr);
        PutWithBars(form, 50, kH);
        form.SetScrollState(GPoint(1000, 0), GPoint(10, 0));
        form.SetActive(true);
        Pump();
        const SkinScrollBar* bar = form.GetHorzScrollBar();
        ASSERT_TRUE(bar->IsVisible());
        EXPECT_EQ(bar->GetLayout().thumbLength, 0);
        EXPECT_EQ(bar->GetLayout().thumbExtension, 0);
        int thumbHits = 0;
        int barHits = 0;
        for (int x = 0; x < 50; ++x)
        {
            Hit(form, kL + x, kT + kH - kBorder - 7);
            thumbHits += form.GetHitZone() == SkinForm::ZoneHorzThumb;
            barHits +=
                form.GetHitZone() == SkinForm::ZoneHorzBefore || form.GetHitZone() == SkinForm::ZoneHorzAfter;
        }
        EXPECT_EQ(thumbHits, 0);
        EXPECT_GT(barHits, 0);
    }
}

TEST_F(SkinScrollBarTest, AHeldArrowRepeatsAfter300msThenEvery50ms)
{
    ContentForm form(nullptr);
    PutWithBars(form);
    form.SetScrollState(GPoint(1000, 0), GPoint(0, 0));
    Pump();
    ASSERT_TRUE(form.GetHorzScrollBar()->IsVisible());
    const int step = 1000 * 16 / 1000;
    // Right arrow: after the track's end; across the bar centred.
    const int y = kT + kH - kBorder - kBar + (kBar - 11) / 2 + 5;
    const int right = kL + (kW - kBorder - 1 - 19 - 2) + 1 + 9;
    const int left = kL + kBorder + 1 + 1 + 9;
    MoveTo(right, y);
    Down(right, y);
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), step);
    struct Tick
    {
        int advance;
        int position;
    };
    const Tick ticks[] = {{299, step}, {1, 2 * step}, {49, 2 * step}, {1, 3 * step}, {50, 4 * step}};
    for (const Tick& t : ticks)
    {
        m_clock.Advance(t.advance);
        Pump();
        EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), t.position) << "after " << t.advance;
    }
    // Held over the other arrow, the repeat goes its way.
    MoveTo(left, y);
    m_clock.Advance(50);
    Pump();
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), 3 * step);
    Up(left, y);
    m_clock.Advance(500);
    Pump();
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), 3 * step);

    // A press on the left arrow at the start goes nowhere; the contents are not asked to move.
    form.ScrollTo(GPoint(0, 0));
    form.moves.clear();
    MoveTo(left, y);
    Down(left, y);
    Up(left, y);
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), 0);
    EXPECT_TRUE(form.moves.empty());
}

TEST_F(SkinScrollBarTest, APressOnTheTrackScrollsOnePageOnce)
{
    ContentForm form(nullptr);
    PutWithBars(form);
    form.SetScrollState(GPoint(1000, 1000), GPoint(0, 0));
    Pump();
    const int cw = form.GetSkinClientWidth();
    const int ch = form.GetSkinClientHeight();
    const int hy = kT + kH - kBorder - 7;
    const int vx = kL + kW - kBorder - 7;
    struct Case
    {
        const char* what;
        int x, y;
        GPoint after;
    };
    const Case cases[] = {
        {"after the horizontal thumb", kL + 200, hy, {cw, 0}},
        {"before it", kL + 40, hy, {0, 0}},
        {"below the vertical thumb", vx, kT + 150, {0, ch}},
        {"above it", vx, kT + kBorder + kTitle + 25, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MoveTo(c.x, c.y);
        Down(c.x, c.y);
        m_clock.Advance(1000); // no repeat
        Pump();
        Up(c.x, c.y);
        EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), c.after.x);
        EXPECT_EQ(form.GetVertScrollBar()->GetPosition(), c.after.y);
    }
}

TEST_F(SkinScrollBarTest, DraggingTheThumbScrollsByTheTrackProportion)
{
    ContentForm form(nullptr);
    PutWithBars(form);
    form.SetScrollState(GPoint(1000, 0), GPoint(0, 0));
    Pump();
    const ScrollBarLayout& l = form.GetHorzScrollBar()->GetLayout();
    const int y = kT + kH - kBorder - 7;
    const int grab = l.thumbStart + 20;
    MoveTo(kL + grab, y);
    Down(kL + grab, y);
    const int track = l.trackEnd - l.trackStart - l.thumbExtension;
    MoveTo(kL + grab + 100, y);
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), 100 * 1000 / track);
    EXPECT_EQ(l.thumbStart, l.trackStart + 100 * 1000 / track * track / 1000);
    MoveTo(kL + grab - 300, y);
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), 0);
    Up(kL + grab - 300, y);
}

TEST_F(SkinScrollBarTest, ScrollByMovesTheContents)
{
    ContentForm form(nullptr);
    PutWithBars(form);
    form.SetScrollState(GPoint(1000, 1000), GPoint(0, 0));
    form.SetActive(true);
    Pump();
    const int cw = form.GetSkinClientWidth();
    // The platform moves the client pixels: the square follows.
    ASSERT_EQ(WindowPixel(form, kBorder + 55, kBorder + kTitle + 55), 0x000000u);
    form.ScrollBy(20, 10);
    EXPECT_EQ(form.moves, (std::vector<GPoint>{GPoint(-20, -10)}));
    EXPECT_EQ(form.scrolled, 1);
    EXPECT_EQ(WindowPixel(form, kBorder + 35, kBorder + kTitle + 45), 0x000000u);
    EXPECT_EQ(WindowPixel(form, kBorder + 65, kBorder + kTitle + 65), 0xFFFFFFu);

    // ScrollTo is ScrollBy to the difference, clamped into the content; a form that moved its
    // contents itself is not scrolled by the platform.
    form.movesItself = true;
    form.moves.clear();
    form.ScrollTo(GPoint(5000, 0));
    EXPECT_EQ(form.moves, (std::vector<GPoint>{GPoint(20 - (1000 - cw), 10)}));
    EXPECT_EQ(form.scrolled, 1);
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), 1000 - cw);
    EXPECT_EQ(form.GetVertScrollBar()->GetPosition(), 0);

    // An axis whose content fits does not move.
    form.SetScrollState(GPoint(100, 1000), GPoint(0, 0));
    form.moves.clear();
    form.ScrollBy(30, 0);
    EXPECT_TRUE(form.moves.empty());
    EXPECT_EQ(form.GetHorzScrollBar()->GetPosition(), (100 - form.GetSkinClientWidth()) / 2);
}

TEST_F(SkinScrollBarTest, TheBarIsDrawnFromTheSkinAndTheThumbShowsHotAndPressed)
{
    ContentForm form(nullptr);
    PutWithBars(form);
    form.SetScrollState(GPoint(1000, 0), GPoint(300, 0));
    form.SetActive(true);
    Pump();
    const ScrollBarLayout& l = form.GetHorzScrollBar()->GetLayout();
    ASSERT_EQ(l.thumbStart, l.trackStart + 300 * 248 / 1000);
    const int row = 7;
    const int y = kH - kBorder - kBar + row;
    const int thumbX = l.thumbStart + 5;
    // Track and thumb bands come from the first column of their skin pieces, one line per row.
    EXPECT_EQ(WindowPixel(form, l.trackStart + 10, y), SheetColor(10, 1140 + row));
    EXPECT_EQ(WindowPixel(form, thumbX, y), SheetColor(10, 1120 + row));
    // The end pieces and the arrows.
    EXPECT_EQ(WindowPixel(form, l.start, y), SheetColor(0, 1140 + row));
    EXPECT_EQ(WindowPixel(form, l.firstArrowPos + 3, kH - kBorder - kBar + 2 + 4), SheetColor(3, 1100 + 4));

    MoveTo(kL + thumbX, kT + y);
    EXPECT_EQ(WindowPixel(form, thumbX, y), SheetColor(12, 1120 + row)); // hot
    Down(kL + thumbX, kT + y);
    EXPECT_EQ(WindowPixel(form, thumbX, y), SheetColor(14, 1120 + row)); // pressed while dragged
    Up(kL + thumbX, kT + y);
    EXPECT_EQ(WindowPixel(form, thumbX, y), SheetColor(12, 1120 + row)); // still under the pointer
    MoveTo(kL + l.trackStart + 10, kT + y);
    EXPECT_EQ(WindowPixel(form, thumbX, y), SheetColor(10, 1120 + row));

    // Both bars: the corner between them shows the resize gripper.
    form.SetScrollState(GPoint(1000, 1000), GPoint(0, 0));
    Pump();
    EXPECT_EQ(WindowPixel(form, kW - kBorder - kBar + 3, kH - kBorder - kBar + 2), SheetColor(3, 1160 + 2));
}
