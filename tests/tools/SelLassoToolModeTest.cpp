// The freehand and the edge-following lasso through the tool's handlers on a window double: the
// clicked polygon beside ImageMagick's, closing near the start at the window's zoom, Enter, the
// double click, Backspace, Delete and Escape, a switch of mode, objects, the right button, and the
// combine mode of each lasso's own panel.
#include "SelLassoToolMode.h"

#include "DrawnAreaReceiver.h"
#include "LassoToolModalSession.h"
#include "LiveWire.h"
#include "Object.h"
#include "OracleTools.h"
#include "PixMapARGB32.h"
#include "SelectionToolSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Stands in for the lasso's panel. A test writes mode directly and the tool reads it back through
// GetCombineMode: 0 replaces the selection, 1 adds to it, 2 subtracts from it. No dialog is behind
// it, hence the null.
class FakeLassoPanel : public SelLassoPanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    int GetCombineMode() const override { return mode; }
    int mode = 0;
};

// Keeps what the tool hands over, so that a test can compare it after the lasso's session has
// ended. The points are copied out of the polygon, which is only lent for the call.
class OutlineReceiver : public DrawnAreaReceiver
{
  public:
    void TakeRect(const GRect&) override { ++rects; }
    void TakePolygon(const GPolygon& outline) override
    {
        outlines.emplace_back(outline.begin(), outline.end());
    }
    int rects = 0;
    std::vector<std::vector<GPoint>> outlines;
};

class SelLassoToolModeTest : public seltest::SelectionToolFixture
{
  protected:
    void SetUp() override
    {
        SelectionToolFixture::SetUp();
        // The host is static and must be in place before a test creates its tool. Its first
        // function makes the panel, its second the path search for edge following; the fixture
        // keeps no pointer to either.
        SelLassoToolMode::SetHost({[](SelLassoToolMode*) -> SelLassoPanel* { return new FakeLassoPanel(); },
                                   []() -> std::unique_ptr<LassoPathSearch>
                                   {
                                       auto wire = std::make_unique<LiveWire>();
                                       // No input ever waits: every search runs to its end.
                                       wire->SetInputProbe([] { return false; });
                                       return wire;
                                   }});
    }
    void TearDown() override
    {
        // Host and receiver are static and would reach into the next test. The receiver must be
        // cleared here too, because it points at a local of a test body, and a failed ASSERT there
        // returns before the test's own clearing.
        SelLassoToolMode::SetHost({});
        DrawnAreaReceiver::SetReceiver(nullptr);
        SelectionToolFixture::TearDown();
    }
    static FakeLassoPanel& Panel(SelLassoToolMode& tool)
    {
        // The cast holds only because the host installed in SetUp makes every panel a
        // FakeLassoPanel.
        return *static_cast<FakeLassoPanel*>(tool.GetPanel());
    }
    // A black rectangle on white, so that edge paths run along its border.
    void MakeSquarePicture(const GRect& square)
    {
        MakePicture(GPoint(120, 100));
        PixMapARGB32* pixels = m_picture->GetLayer(0)->GetPixels();
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x)
                *pixels->GetPixelPtr(x, y) = square.Contains(GPoint(x, y)) ? 0xFF000000u : 0xFFFFFFFFu;
    }
    // Moves to the point, presses and releases there.
    void Click(SelLassoToolMode& tool, const GPoint& p)
    {
        // One point serves as both window and picture position, so this fits only a view where the
        // two coincide. The zoom test has its own click for that reason. The move comes first so
        // that the rubber band's end is at the point when the button goes down.
        tool.OnMouseMove(m_view.get(), p, p, 0);
        tool.OnMouseDown(m_view.get(), p, p, ToolMode::LeftButton, ToolMode::ButtonLeft);
        tool.OnMouseUp(m_view.get(), p, p, 0, ToolMode::ButtonLeft);
    }
    // Returns whether the tool used the key press. The release is sent either way, so no key stays
    // down between two calls.
    bool Key(SelLassoToolMode& tool, int key)
    {
        ToolKeyInfo info;
        info.key = key;
        info.firstPress = true;
        const bool used = tool.OnKeyDown(m_view.get(), info);
        info.firstPress = false;
        tool.OnKeyUp(m_view.get(), info);
        return used;
    }
    // Asks the picture and not the tool, so it can still be called after the tool has been
    // destroyed.
    bool Running() const { return m_picture->FindModalSession(BV::Session::TypeLassoToolModal) != nullptr; }
    // The bytes lie row by row without padding: with a width of 100, pixel (70, 30) is byte 3070.
    // The coordinates are not checked and must lie inside the picture.
    unsigned char At(int x, int y) const { return SelectionBytes()[size_t(y) * m_picture->GetWidth() + x]; }
};

TEST_F(SelLassoToolModeTest, TheClickedPolygonIsImageMagicksPolygonAwayFromItsOutline)
{
    REQUIRE_TOOLS("convert");
    const int w = 160, h = 120;
    MakePicture(GPoint(w, h));
    SelLassoToolMode tool(SelLassoToolMode::kFreehandId);
    EXPECT_FALSE(tool.CapturesMouse());
    // Each later point is far from the start at (20, 15); even the nearest, (60, 70), is 40 across
    // and 55 down. None of them closes the outline early, so it is still open after the loop.
    const std::vector<GPoint> points = {GPoint(20, 15), GPoint(140, 30), GPoint(110, 100), GPoint(60, 70)};
    for (const GPoint& p : points)
        Click(tool, p);
    ASSERT_NE(tool.GetSession(), nullptr);
    EXPECT_EQ(tool.GetFixedPolygon().GetPointCount(), points.size());
    // Open and no button held: the window may scroll; not while a button is held.
    EXPECT_TRUE(tool.IsDragging());
    // The fifth corner is pressed and released by hand, because Click would leave no moment to
    // look at the tool with the button held.
    tool.OnMouseDown(m_view.get(), GPoint(15, 95), GPoint(15, 95), ToolMode::LeftButton,
                     ToolMode::ButtonLeft);
    EXPECT_FALSE(tool.IsDragging());
    tool.OnMouseUp(m_view.get(), GPoint(15, 95), GPoint(15, 95), 0, ToolMode::ButtonLeft);
    // This move has no press after it: (16, 96) is only the rubber band's end when Enter arrives,
    // and it must become the sixth corner.
    tool.OnMouseMove(m_view.get(), GPoint(16, 96), GPoint(16, 96), 0);
    EXPECT_TRUE(Key(tool, SelLassoToolMode::kEnter));
    EXPECT_FALSE(Running());
    EXPECT_EQ(tool.GetSession(), nullptr);
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_EQ(tool.GetFixedPolygon().GetPointCount(), 0u);
    EXPECT_EQ(m_picture->GetUndoName(), GString("Lasso mask"));

    // The rubber band's end closes the outline.
    std::vector<GPoint> polygon = points;
    polygon.push_back(GPoint(15, 95));
    polygon.push_back(GPoint(16, 96));
    std::string draw = "-draw 'polygon";
    for (const GPoint& p : polygon)
        draw += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    const std::vector<unsigned char> expected = MagickMask(draw + "'");
    ASSERT_FALSE(expected.empty());
    const std::vector<unsigned char> selected = SelectedMask();
    // Tells whether a pixel's centre is less than 2 pixels from an edge, where two rasterisers may
    // rightly differ. For pixel (80, 22) and the edge from (20, 15) to (140, 30), t is about 0.504
    // and the nearest point about (80.5, 22.6), so the pixel is left out of the comparison.
    auto nearOutline = [&](int x, int y)
    {
        const double px = x + 0.5, py = y + 0.5;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            // The modulo pairs the last corner with the first, so the closing edge counts as well.
            const GPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            const double dx = b.x - a.x, dy = b.y - a.y;
            // t is the centre's projection onto the edge, held to 0..1 so that beyond an end the
            // distance is to the corner. Two equal neighbouring corners would divide zero by zero;
            // the corners here all differ.
            const double t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            if (std::hypot(a.x + t * dx - px, a.y + t * dy - py) < 2.0)
                return true;
        }
        return false;
    };
    // The mask holds 0 and 1, so adding it up counts the inside pixels. The two limits below keep
    // the comparison from passing on an almost empty or almost full mask.
    int inside = 0, compared = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!nearOutline(x, y))
            {
                ASSERT_EQ(selected[size_t(y) * w + x], expected[size_t(y) * w + x]) << x << "," << y;
                ++compared;
                inside += expected[size_t(y) * w + x];
            }
    EXPECT_GT(inside, 3000);
    EXPECT_GT(compared - inside, 3000);
}

TEST_F(SelLassoToolModeTest, APressNearTheStartClosesWithinTheWindowsZoom)
{
    // The offset is in picture pixels, but the reach is measured in the window: at zoom 4 an
    // offset of 2 is 8 window pixels and closes, while 3 is 12 and does not. The reach is not
    // symmetrical: at zoom 1, -11 still closes and 11 does not.
    struct Case
    {
        double zoom;
        int offset;
        bool closes;
    } cases[] = {{1.0, 10, true}, {1.0, -11, true}, {1.0, 11, false}, {4.0, 2, true}, {4.0, 3, false}};
    for (const Case& c : cases)
    {
        MakePicture(GPoint(200, 160));
        // MakePicture has just made a view without this zoom. The replacement has to come after
        // it, because it points at the new picture.
        m_view = std::make_unique<seltest::MenuView>(m_picture.get(), c.zoom);
        SelLassoToolMode tool(SelLassoToolMode::kFreehandId);
        // Window points at this zoom for the picture points.
        auto click = [&](const GPoint& p)
        {
            // Gives the tool two different positions: at zoom 4 the picture point (43, 40) is the
            // window point (172, 160).
            const GPoint w(int(p.x * c.zoom), int(p.y * c.zoom));
            tool.OnMouseMove(m_view.get(), w, p, 0);
            tool.OnMouseDown(m_view.get(), w, p, ToolMode::LeftButton, ToolMode::ButtonLeft);
            tool.OnMouseUp(m_view.get(), w, p, 0, ToolMode::ButtonLeft);
        };
        click(GPoint(40, 40));
        click(GPoint(120, 45));
        click(GPoint(100, 120));
        click(GPoint(40 + c.offset, 40));
        // Closing shows twice, in the session's end and in a selection. An outline left open must
        // have selected nothing yet.
        EXPECT_EQ(Running(), !c.closes) << c.zoom << " " << c.offset;
        EXPECT_EQ(!m_picture->GetSelection()->IsEmpty(), c.closes) << c.zoom << " " << c.offset;
        if (Running())
        {
            EXPECT_TRUE(Key(tool, SelLassoToolMode::kEscape));
        }
        EXPECT_FALSE(Running());
    }
}

TEST_F(SelLassoToolModeTest, BackspaceDeleteAndEscapeTakeBackOrAbandonWithTheSelectionUnchanged)
{
    MakePicture(GPoint(100, 100));
    ASSERT_TRUE(PictureCommands::SelectRectangle(*m_picture, 0, GRect(5, 5, 30, 30), 0));
    // The old selection and the undo name are kept, so that an abandoned outline can be shown to
    // leave neither a changed byte nor a newly named undo step.
    const std::vector<unsigned char> before = SelectionBytes();
    const GString undo = m_picture->GetUndoName();
    SelLassoToolMode tool(SelLassoToolMode::kFreehandId);
    // Without an outline the keys are not the lasso's.
    EXPECT_FALSE(Key(tool, SelLassoToolMode::kBackspace));
    EXPECT_FALSE(Key(tool, SelLassoToolMode::kEscape));

    // Backspace right after the first press abandons.
    Click(tool, GPoint(50, 50));
    ASSERT_TRUE(Running());
    EXPECT_TRUE(Key(tool, SelLassoToolMode::kBackspace));
    EXPECT_FALSE(Running());
    EXPECT_EQ(SelectionBytes(), before);

    // Delete takes the last segment off the outline; Escape abandons the rest.
    Click(tool, GPoint(50, 50));
    Click(tool, GPoint(80, 50));
    Click(tool, GPoint(80, 80));
    // Each click has fixed one corner. Delete then drops (80, 80), which makes (80, 50) the last
    // one again.
    EXPECT_EQ(tool.GetFixedPolygon().GetPointCount(), 3u);
    EXPECT_TRUE(Key(tool, SelLassoToolMode::kDelete));
    EXPECT_EQ(tool.GetFixedPolygon().GetPointCount(), 2u);
    EXPECT_EQ(tool.GetFixedPolygon().GetLastPoint(), GPoint(80, 50));
    // A key the lasso has no use for is reported as unused even with an outline open, and the
    // outline stays for Escape to abandon.
    EXPECT_FALSE(Key(tool, 'A'));
    EXPECT_TRUE(Key(tool, SelLassoToolMode::kEscape));
    EXPECT_FALSE(Running());
    EXPECT_EQ(SelectionBytes(), before);
    EXPECT_EQ(m_picture->GetUndoName(), undo);
}

TEST_F(SelLassoToolModeTest, ADoubleClickClosesAndASwitchOfModeAbandons)
{
    MakePicture(GPoint(100, 100));
    SelLassoToolMode tool(SelLassoToolMode::kFreehandId);
    Click(tool, GPoint(10, 10));
    Click(tool, GPoint(90, 10));
    Click(tool, GPoint(90, 90));
    // The switch comes while three corners are fixed. The session must end without turning them
    // into a selection.
    tool.SetLiveWire(true);
    EXPECT_TRUE(tool.IsLiveWire());
    EXPECT_FALSE(Running());
    EXPECT_EQ(tool.GetSession(), nullptr);
    EXPECT_TRUE(m_picture->GetSelection()->IsEmpty());

    tool.SetLiveWire(false);
    Click(tool, GPoint(10, 10));
    Click(tool, GPoint(90, 10));
    Click(tool, GPoint(90, 90));
    // The last click has already fixed (90, 90), so the double click there only has to close the
    // triangle.
    tool.OnDblClick(m_view.get(), GPoint(90, 90), GPoint(90, 90));
    EXPECT_FALSE(Running());
    // The closing edge runs along the diagonal x = y. (70, 30) lies on the triangle's side of it
    // and (30, 70) is its mirror image on the other side.
    EXPECT_EQ(At(70, 30), 255);
    EXPECT_EQ(At(30, 70), 0);
}

TEST_F(SelLassoToolModeTest, EachLassoCombinesByItsOwnPanel)
{
    // The earlier selection covers both probed pixels, the lasso only (60, 50). Replacing
    // therefore gives 255 and 0, adding 255 and 255, subtracting 0 and 255.
    struct Case
    {
        ToolModeId id;
        int mode;
        unsigned char inside, outside; // at the square's middle and at a pixel selected before
    } cases[] = {
        {SelLassoToolMode::kFreehandId, 0, 255, 0}, {SelLassoToolMode::kFreehandId, 1, 255, 255},
        {SelLassoToolMode::kFreehandId, 2, 0, 255}, {SelLassoToolMode::kEdgeId, 0, 255, 0},
        {SelLassoToolMode::kEdgeId, 1, 255, 255},   {SelLassoToolMode::kEdgeId, 2, 0, 255},
    };
    for (const Case& c : cases)
    {
        MakeSquarePicture(GRect(30, 30, 90, 70));
        ASSERT_TRUE(PictureCommands::SelectRectangle(*m_picture, 0, GRect(40, 40, 115, 95), 0));
        // The other lasso's panel says something else: only the driving tool's own counts.
        SelLassoToolMode freehand(SelLassoToolMode::kFreehandId);
        SelLassoToolMode edge(SelLassoToolMode::kEdgeId);
        SelLassoToolMode& tool = c.id == SelLassoToolMode::kEdgeId ? edge : freehand;
        SelLassoToolMode& other = c.id == SelLassoToolMode::kEdgeId ? freehand : edge;
        Panel(tool).mode = c.mode;
        // The remainder makes the other panel's mode differ in every case: 0 becomes 1, 1 becomes
        // 2 and 2 becomes 0.
        Panel(other).mode = (c.mode + 1) % 3;
        EXPECT_EQ(tool.IsLiveWire(), c.id == SelLassoToolMode::kEdgeId);
        // The clicks follow the black rectangle's corners, so straight lines and paths along the
        // border enclose nearly the same area, and one pair of expected values serves both lassos.
        for (const GPoint& p : {GPoint(30, 30), GPoint(89, 30), GPoint(89, 69), GPoint(30, 69)})
            Click(tool, p);
        Click(tool, GPoint(31, 31)); // near the start: closes
        const std::string what = "tool " + std::to_string(c.id) + " mode " + std::to_string(c.mode);
        ASSERT_FALSE(Running()) << what;
        EXPECT_EQ(At(60, 50), c.inside) << what;
        EXPECT_EQ(At(100, 85), c.outside) << what;
        // Far outside the lasso and never selected.
        EXPECT_EQ(At(5, 5), 0) << what;
    }
}

TEST_F(SelLassoToolModeTest, APressOnAnObjectStartsNoLassoAndTheRightButtonOpensTheLayerMenu)
{
    BV::Picture& picture = MakePicture(GPoint(60, 60));
    auto* object = new BV::Object(GPoint(20, 20), GPoint(10, 10), &picture);
    object->GetPixels()->FillRect(GRect(0, 0, 10, 10), GColor(200, 100, 50, 255));
    ASSERT_TRUE(picture.InsertLayer(object, 1));
    // Makes the background current, so that finding the object current after the click proves that
    // the press chose it.
    picture.SetCurrentLayer(0);
    SelLassoToolMode tool(SelLassoToolMode::kEdgeId);
    Click(tool, GPoint(25, 25));
    EXPECT_EQ(picture.GetCurrentLayer(), object);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(tool.IsDragging());
    tool.OnMouseDown(m_view.get(), GPoint(3, 4), GPoint(3, 4), ToolMode::RightButton, ToolMode::ButtonRight);
    tool.OnMouseUp(m_view.get(), GPoint(3, 4), GPoint(3, 4), 0, ToolMode::ButtonRight);
    ASSERT_EQ(m_view->menus.size(), 1u);
    EXPECT_EQ(m_view->menus[0], GPoint(3, 4));
    EXPECT_FALSE(Running());
}

TEST_F(SelLassoToolModeTest, AToolDestroyedWithAnOpenOutlineLeavesNoSession)
{
    MakePicture(GPoint(60, 60));
    {
        // The inner scope destroys the tool while its outline is open; the picture outlives it and
        // must not be left with the session.
        SelLassoToolMode tool(SelLassoToolMode::kFreehandId);
        Click(tool, GPoint(10, 10));
        Click(tool, GPoint(40, 10));
        ASSERT_TRUE(Running());
    }
    EXPECT_FALSE(Running());
    EXPECT_TRUE(m_picture->GetSelection()->IsEmpty());
}

} // namespace

// A page that takes drawn areas gets the lasso's closed outline, and no selection is made; without
// it the same clicks select.
TEST_F(SelLassoToolModeTest, ARegisteredReceiverTakesTheOutlineInsteadOfASelection)
{
    MakePicture(GPoint(100, 100));
    OutlineReceiver receiver;
    DrawnAreaReceiver::SetReceiver(&receiver);
    SelLassoToolMode tool(SelLassoToolMode::kFreehandId);
    // Run twice on the same tool, first with the receiver and then without, so that only the
    // registration differs.
    const auto triangle = [&]
    {
        Click(tool, GPoint(10, 10));
        Click(tool, GPoint(90, 10));
        Click(tool, GPoint(90, 90));
        EXPECT_TRUE(Key(tool, SelLassoToolMode::kEnter));
    };
    triangle();
    EXPECT_FALSE(Running());
    ASSERT_EQ(receiver.outlines.size(), 1u);
    // Just three points arrive: the rubber band's end lies on the last corner (90, 90) and is not
    // added a second time.
    EXPECT_EQ(receiver.outlines[0], (std::vector<GPoint>{GPoint(10, 10), GPoint(90, 10), GPoint(90, 90)}));
    EXPECT_EQ(receiver.rects, 0);
    EXPECT_TRUE(m_picture->GetSelection()->IsEmpty());
    EXPECT_NE(m_picture->GetUndoName(), GString("Lasso mask"));

    DrawnAreaReceiver::SetReceiver(nullptr);
    triangle();
    EXPECT_EQ(m_picture->GetUndoName(), GString("Lasso mask"));
    // Still the one outline from the first run, so the second triangle went to the selection
    // alone.
    EXPECT_EQ(receiver.outlines.size(), 1u);
    EXPECT_EQ(At(70, 30), 255);
    EXPECT_EQ(At(30, 70), 0);
}
