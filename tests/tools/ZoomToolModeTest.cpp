// The zoom tool's clicks, rectangles and menu, and the push tool's drag, on a picture window double
// that converts coordinates as the picture window does and records what the tools ask of it.
#include "ZoomToolMode.h"
#include "OverlayTestView.h"
#include "PushToolMode.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"
#include "ToolView.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A view with a fixed zoom and scroll: it converts points by real arithmetic and appends the
// tools' requests to public lists, in order, for the tests to read. The other requests are
// ignored.
class ZoomView : public ToolView
{
  public:
    ZoomView(double zoom, const GPoint& client) : zoom(zoom), client(client) {}

    BV::Picture* GetPicture() const override { return nullptr; }
    double GetZoom() const override { return zoom; }
    GPoint PictureToWindow(const GPoint& p) const override
    {
        return PictureToWindow(double(p.x), double(p.y));
    }
    GPoint PictureToWindow(double x, double y) const override
    {
        return GPoint(int(x * zoom - scroll.x), int(y * zoom - scroll.y));
    }
    GRect PictureRectToWindow(const GRect& r, bool widen) const override
    {
        const GPoint a = PictureToWindow(GPoint(r.left, r.top)),
                     b = PictureToWindow(GPoint(r.right, r.bottom));
        // The empty result has to come before the widening, which would otherwise turn a single
        // point into a rectangle of 3 x 3 pixels.
        if (a == b)
            return GRect(0, 0, 0, 0);
        return widen ? GRect(a.x - 1, a.y - 1, b.x + 2, b.y + 2) : GRect(a.x, a.y, b.x, b.y);
    }
    void InvalidateWindowRect(const GRect& window) override { invalidated.push_back(window); }
    void InvalidateRect(const GRect& window) override { invalidated.push_back(window); }
    void InvalidateAll() override {}
    GPoint WindowToPicture(const GPoint& w) const override
    {
        return GPoint(int((w.x + scroll.x) / zoom), int((w.y + scroll.y) / zoom));
    }
    void DrawOverlays() override {}
    void FlushDamagedRect() override {}
    void SimulateMouseMove(bool) override {}
    void SetSprayRepeat(bool) override {}
    void ShowLayerMenu(const GPoint&, bool) override {}
    void ShowViewMenu(const GPoint& window) override { menus.push_back(window); }
    // The request is recorded but zoom stays as it was, so a test sees the factor the tool worked
    // out from the zoom it started with.
    void SetZoom(double newZoom, const GPoint& centre, bool) override
    {
        zooms.push_back(newZoom);
        centres.push_back(centre);
    }
    GPoint GetSkinClientSize() const override { return client; }
    GPoint GetScrollPositions() const override { return scroll; }
    void ScrollTo(const GPoint& position) override { scrolls.push_back(position); }

    // The window point of a picture point, as the picture window hands both to the tools.
    GPoint Window(const GPoint& picture) const { return PictureToWindow(picture); }

    double zoom;
    GPoint client;
    GPoint scroll;
    std::vector<GRect> invalidated;
    std::vector<GPoint> menus;
    std::vector<double> zooms;
    std::vector<GPoint> centres;
    std::vector<GPoint> scrolls;
};

ZoomView* s_active = nullptr;
OverlayView* ActiveView()
{
    return s_active;
}

class ZoomToolModeTest : public ::testing::Test
{
  protected:
    void SetUp() override { OverlayObject::SetActiveViewHook(&ActiveView); }
    void TearDown() override
    {
        // The hook is global and the views are locals of the tests. Clearing both keeps a later
        // test from reaching a view that is gone.
        OverlayObject::SetActiveViewHook(nullptr);
        s_active = nullptr;
    }
    // Press at one picture point, move to the other (when it differs) and release there.
    void Drag(ZoomView& view, const GPoint& from, const GPoint& to, unsigned char shift = 0)
    {
        // Set before the first event, since the tool's rubber band reaches its view through the
        // hook.
        s_active = &view;
        // LeftButton is the flag for a button being held, ButtonLeft names the button that
        // changed. On release the held flag is gone but the name is still passed.
        tool.OnMouseDown(&view, view.Window(from), from, shift | ToolMode::LeftButton, ToolMode::ButtonLeft);
        if (!(to == from))
            tool.OnMouseMove(&view, view.Window(to), to, shift | ToolMode::LeftButton);
        tool.OnMouseUp(&view, view.Window(to), to, shift, ToolMode::ButtonLeft);
    }

    ZoomToolMode tool;
};

TEST_F(ZoomToolModeTest, AClickZoomsOneStepInAndWithShiftOneStepOut)
{
    struct Case
    {
        double zoom;
        bool shift;
        double expected;
    };
    // 1.3 lies between two steps and goes to the next one in the direction asked for, 2 or 1. At
    // the ends, 20 and 0.1, the zoom stays, yet the tool still has to call SetZoom once.
    const Case cases[] = {{1, false, 2},         {1, true, 0.75},     {20, false, 20},    {0.1, true, 0.1},
                          {1.3, false, 2},       {1.3, true, 1},      {0.1, false, 0.25}, {20, true, 15},
                          {0.5, false, 2.0 / 3}, {2.0 / 3, true, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.zoom << (c.shift ? " with Shift" : ""));
        ZoomView view(c.zoom, GPoint(800, 600));
        Drag(view, GPoint(40, 30), GPoint(40, 30), c.shift ? ToolMode::ShiftKey : 0);
        ASSERT_EQ(view.zooms.size(), 1u);
        EXPECT_DOUBLE_EQ(view.zooms[0], c.expected);
        // Centred on the released point.
        EXPECT_EQ(view.centres[0], GPoint(40, 30));
        EXPECT_FALSE(tool.IsDragging());
        EXPECT_FALSE(tool.GetRubberBand().IsVisible());
    }
}

TEST_F(ZoomToolModeTest, ADraggedRectangleFillsTheWindow)
{
    ZoomView view(1, GPoint(800, 600));
    Drag(view, GPoint(10, 20), GPoint(110, 70));
    ASSERT_EQ(view.zooms.size(), 1u);
    // The smaller of 800 / 100 and 600 / 50.
    EXPECT_DOUBLE_EQ(view.zooms[0], 8);
    EXPECT_EQ(view.centres[0], GPoint(60, 45));

    // Dragged up and left: the same rectangle.
    ZoomView back(2, GPoint(800, 600));
    // At zoom 2 the rectangle is 200 by 100 window pixels, so the factor is the smaller of 800 /
    // 200 and 600 / 100, which is 4; times the zoom of 2 that is 8 again.
    Drag(back, GPoint(110, 70), GPoint(10, 20));
    ASSERT_EQ(back.zooms.size(), 1u);
    EXPECT_DOUBLE_EQ(back.zooms[0], 8);
    EXPECT_EQ(back.centres[0], GPoint(60, 45));

    // No height: the factor of that side is 10.
    ZoomView flat(1, GPoint(800, 600));
    // The width gives 800 / 400 = 2, which is below 10 and so decides.
    Drag(flat, GPoint(0, 5), GPoint(400, 5));
    ASSERT_EQ(flat.zooms.size(), 1u);
    EXPECT_DOUBLE_EQ(flat.zooms[0], 2);
}

TEST_F(ZoomToolModeTest, ADragUnderThreeWindowPixelsIsAClick)
{
    // At 0.5 four picture pixels are two window pixels: a click.
    ZoomView near(0.5, GPoint(800, 600));
    Drag(near, GPoint(100, 100), GPoint(103, 103));
    ASSERT_EQ(near.zooms.size(), 1u);
    EXPECT_DOUBLE_EQ(near.zooms[0], 2.0 / 3);
    EXPECT_EQ(near.centres[0], GPoint(103, 103));
    // Six picture pixels are three window pixels: a rectangle.
    ZoomView far(0.5, GPoint(800, 600));
    Drag(far, GPoint(100, 100), GPoint(105, 105));
    ASSERT_EQ(far.zooms.size(), 1u);
    // The threshold counts both end pixels, six here, but the factor uses the distance of 5: 600 /
    // 2.5 = 240, times 0.5 is 120. The tool asks for this without a limit, though a click stops at
    // 20.
    EXPECT_DOUBLE_EQ(far.zooms[0], 0.5 * (600 / (0.5 * 5)));
    // A press and release without a move at zoom 8.
    ZoomView high(8, GPoint(800, 600));
    // At zoom 8 one picture pixel is eight window pixels wide, above the threshold of three, and
    // the press must still count as a click: one step from 8 to 9.
    Drag(high, GPoint(7, 7), GPoint(7, 7));
    ASSERT_EQ(high.zooms.size(), 1u);
    EXPECT_DOUBLE_EQ(high.zooms[0], 9);
}

TEST_F(ZoomToolModeTest, TheRubberBandFollowsThePointerAndRepaintsOnlyWhatChanged)
{
    ZoomView view(1, GPoint(800, 600));
    s_active = &view;
    tool.OnMouseDown(&view, GPoint(10, 10), GPoint(10, 10), ToolMode::LeftButton, ToolMode::ButtonLeft);
    EXPECT_TRUE(tool.IsDragging());
    tool.OnMouseMove(&view, GPoint(30, 20), GPoint(30, 20), ToolMode::LeftButton);
    EXPECT_EQ(tool.GetRubberBand().GetRect(), GRect(10, 10, 31, 21));
    EXPECT_TRUE(tool.GetRubberBand().IsVisible());
    view.invalidated.clear();
    tool.OnMouseMove(&view, GPoint(40, 25), GPoint(40, 25), ToolMode::LeftButton);
    ASSERT_EQ(view.invalidated.size(), 1u);
    // One rectangle covers the old band and the new one: (10, 10, 41, 26), widened by 1 at the
    // left and top and by 2 at the right and bottom.
    EXPECT_EQ(view.invalidated[0], GRect(9, 9, 43, 28));
    // The same place again: nothing to repaint.
    tool.OnMouseMove(&view, GPoint(40, 25), GPoint(40, 25), ToolMode::LeftButton);
    EXPECT_EQ(view.invalidated.size(), 1u);
    // Left of and above the start: no extra pixel.
    tool.OnMouseMove(&view, GPoint(5, 4), GPoint(5, 4), ToolMode::LeftButton);
    // The start stays in left and top even when the pointer is before it, so the rectangle is not
    // normalised and its width is negative here.
    EXPECT_EQ(tool.GetRubberBand().GetRect(), GRect(10, 10, 5, 4));
    // The band is one of the tool's overlays.
    ASSERT_EQ(tool.GetOverlays().size(), 1u);
    EXPECT_EQ(tool.GetOverlays()[0], &tool.GetRubberBand());
}

TEST_F(ZoomToolModeTest, TheRightButtonOpensTheZoomMenuInsteadOfZooming)
{
    ZoomView view(1, GPoint(800, 600));
    s_active = &view;
    tool.OnMouseDown(&view, GPoint(50, 60), GPoint(50, 60), ToolMode::RightButton, ToolMode::ButtonRight);
    EXPECT_FALSE(tool.IsDragging());
    tool.OnMouseUp(&view, GPoint(50, 60), GPoint(50, 60), 0, ToolMode::ButtonRight);
    EXPECT_EQ(view.menus, std::vector<GPoint>{GPoint(50, 60)});
    EXPECT_TRUE(view.zooms.empty());
}

// The commands are lambdas without captures, so the counters they raise need static storage.
int s_calls[4];
TEST_F(ZoomToolModeTest, ThePanelButtonsRunTheMainWindowsCommands)
{
    ZoomToolMode::Commands commands;
    commands.zoom100 = [] { ++s_calls[0]; };
    commands.zoomWholePic = [] { ++s_calls[1]; };
    commands.zoomToSelection = [] { ++s_calls[2]; };
    commands.zoomToObject = [] { ++s_calls[3]; };
    ZoomToolMode::SetCommands(commands);
    tool.Zoom100();
    tool.ZoomWholePic();
    tool.ZoomWholePic();
    tool.ZoomToSelection();
    tool.ZoomToObject();
    EXPECT_EQ(s_calls[0], 1);
    EXPECT_EQ(s_calls[1], 2);
    EXPECT_EQ(s_calls[2], 1);
    EXPECT_EQ(s_calls[3], 1);
    // Commands belong to the class, not to one tool, so empty ones are put back at the end. The
    // last press shows that a button without a command does nothing.
    ZoomToolMode::SetCommands(ZoomToolMode::Commands());
    tool.Zoom100();
    EXPECT_EQ(s_calls[0], 1);
}

TEST(PushToolMode, ThePictureFollowsTheLeftOrMiddleButtonDrag)
{
    for (const int button : {int(ToolMode::ButtonLeft), int(ToolMode::ButtonMiddle)})
    {
        SCOPED_TRACE(button);
        const unsigned char held =
            button == ToolMode::ButtonLeft ? ToolMode::LeftButton : ToolMode::MiddleButton;
        ZoomView view(2, GPoint(400, 300));
        view.scroll = GPoint(50, 60);
        PushToolMode push;
        // The picture point is left at its default; the push tool is expected to work from window
        // points alone.
        push.OnMouseDown(&view, GPoint(100, 100), GPoint(), held, button);
        EXPECT_TRUE(push.IsDragging());
        push.OnMouseMove(&view, GPoint(130, 90), GPoint(), held);
        push.OnMouseMove(&view, GPoint(90, 140), GPoint(), held);
        // The first target is 50 - (130 - 100) = 20 and 60 - (90 - 100) = 70. The second is
        // measured from the press again, 50 - (90 - 100) = 60 and 60 - (140 - 100) = 20, not from
        // the first move.
        EXPECT_EQ(view.scrolls, (std::vector<GPoint>{GPoint(20, 70), GPoint(60, 20)}));
        // Moves without a button held do not scroll.
        push.OnMouseMove(&view, GPoint(10, 10), GPoint(), 0);
        push.OnMouseUp(&view, GPoint(90, 140), GPoint(), 0, button);
        EXPECT_FALSE(push.IsDragging());
        // The button flag is set but the drag has ended, so the move must be ignored. The count of
        // 2 covers this move and the earlier one without a button.
        push.OnMouseMove(&view, GPoint(0, 0), GPoint(), held);
        EXPECT_EQ(view.scrolls.size(), 2u);
    }
    ZoomView view(1, GPoint(400, 300));
    PushToolMode push;
    push.OnMouseDown(&view, GPoint(100, 100), GPoint(), ToolMode::RightButton, ToolMode::ButtonRight);
    push.OnMouseMove(&view, GPoint(130, 90), GPoint(), ToolMode::RightButton);
    EXPECT_FALSE(push.IsDragging());
    EXPECT_TRUE(view.scrolls.empty());
}

TEST(ZoomAndPushTools, TheTableRegistersThemAsToolsThreeAndTwo)
{
    ToolModeSrv tools(GetToolModes());
    ToolMode* zoom = tools.GetMode(3);
    ToolMode* push = tools.GetMode(2);
    // A missing tool or one of another class gives a null pointer here and ends the test before
    // the pointers are used.
    ASSERT_NE(dynamic_cast<ZoomToolMode*>(zoom), nullptr);
    ASSERT_NE(dynamic_cast<PushToolMode*>(push), nullptr);
    EXPECT_EQ(zoom->GetToolModeId(), 3);
    EXPECT_EQ(push->GetToolModeId(), 2);
    EXPECT_EQ(zoom->GetToolGroup(), 0);
    EXPECT_EQ(push->GetToolGroup(), 0);
    EXPECT_FALSE(tools.IsSelectionMode(3));
    // The table makes the zoom tool first and the push tool last.
    EXPECT_EQ(GetToolModes().front().id, 3);
    EXPECT_EQ(GetToolModes().back().id, 2);
}

} // namespace
