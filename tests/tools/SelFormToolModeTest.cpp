// The rectangle and ellipse selection tools on a window double: the shapes of every style beside
// ImageMagick's rectangles and ellipses, the status line, Ctrl, objects, the right button, the page
// that takes drawn areas, and the developer picture kinds, which take only a rectangle the tool
// drew from an accepted press.
#include "SelFormToolMode.h"

#include "DrawnAreaReceiver.h"
#include "Object.h"
#include "OracleTools.h"
#include "PixMapARGB32.h"
#include "SelectionToolSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// The fields are public, so a test changes a style, size or combine mode between two drags without
// going through a dialog. The defaults stand for a free drag without blur: style 0, mode 0.
class FakeFormPanel : public SelFormPanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    int GetCombineMode() const override { return mode; }
    int GetStyle() override { return style; }
    int GetFixedWidth() const override { return width; }
    int GetFixedHeight() const override { return height; }
    int GetEdgeBlur() const override { return blur; }

    int mode = 0, style = 0, width = 80, height = 80, blur = 0;
};

// Only the reported kind differs from a plain picture; that alone makes the tool hand its
// rectangle over as text.
class SkinPicture : public BV::Picture
{
  public:
    using Picture::Picture;
    unsigned char GetKind() const override { return SelFormToolMode::kSkinEditorPicture; }
};

// Keeps the rectangles in the order they arrive, so a test can check both how many came and their
// exact corners.
class Receiver : public DrawnAreaReceiver
{
  public:
    void TakeRect(const GRect& rect) override { rects.push_back(rect); }
    void TakePolygon(const GPolygon&) override { ++polygons; }
    int polygons = 0;
    std::vector<GRect> rects;
};

class SelFormToolModeTest : public seltest::SelectionToolFixture
{
  protected:
    void SetUp() override
    {
        SelectionToolFixture::SetUp();
        // Each tool that asks gets a new panel of its own, so settings made for one tool don't
        // reach another. The second callback captures this fixture, which is why TearDown has to
        // clear the host again.
        SelFormToolMode::SetHost({[](SelFormToolMode*) -> SelFormPanel* { return new FakeFormPanel(); },
                                  [this](const GString& text) { copied.push_back(text.GetData()); }});
    }
    void TearDown() override
    {
        // The host and the receiver are static and outlive the test. Left in place, they would let
        // a later test call into a destroyed fixture or a receiver that was a local variable.
        SelFormToolMode::SetHost({});
        DrawnAreaReceiver::SetReceiver(nullptr);
        SelectionToolFixture::TearDown();
    }
    // The cast holds only while the host from SetUp supplies the panels. A test that clears the
    // host has no panel to refer to and must not call this.
    static FakeFormPanel& Panel(SelFormToolMode& tool)
    {
        return *static_cast<FakeFormPanel*>(tool.GetPanel());
    }
    // Press at a, move to b (with the shift bits beside the left button), release at b.
    void Drag(SelFormToolMode& tool, const GPoint& a, const GPoint& b, ShiftState shift = 0)
    {
        // Window and picture coordinates are passed as the same point, so the drag is one at zoom
        // 1 without scrolling.
        tool.OnMouseDown(m_view.get(), a, a, shift | ToolMode::LeftButton, ToolMode::ButtonLeft);
        tool.OnMouseMove(m_view.get(), b, b, shift | ToolMode::LeftButton);
        // Taken while the button is still held, because the release replaces the status text with
        // the pointer's position.
        dragStatus = status;
        tool.OnMouseUp(m_view.get(), b, b, shift, ToolMode::ButtonLeft);
    }
    // The mask of the rectangle (right and bottom exclusive).
    std::vector<unsigned char> RectMask(const GRect& r) const
    {
        // One byte per pixel, row by row, with 1 inside, so that the result compares directly with
        // SelectedMask(). The loops clamp to the picture, and an empty or reversed rectangle gives
        // a mask of zeros.
        const int w = m_picture->GetWidth(), h = m_picture->GetHeight();
        std::vector<unsigned char> mask(size_t(w) * h, 0);
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, w); ++x)
                mask[size_t(y) * w + x] = 1;
        return mask;
    }

    std::vector<std::string> copied;
    std::string dragStatus;
};

TEST_F(SelFormToolModeTest, EachStyleSelectsImageMagicksRectangle)
{
    REQUIRE_TOOLS("convert");
    struct Case
    {
        // Style 0 spans press to release; 1 puts a box of width by height with its top left corner
        // at the release; 2 takes height rows across the whole picture; 3 takes width columns from
        // top to bottom.
        int style;
        GPoint press, release;
        // With Ctrl the longer side sets both. In the fourth case dx is -5 and dy is 12, so left
        // is 60 - 12 = 48, and the bottom, dragged downwards, is 60 + 12 + 1 = 73.
        ShiftState shift;
        int width, height;
        GRect selected; // right and bottom exclusive
    } cases[] = {
        {0, GPoint(10, 10), GPoint(20, 15), 0, 80, 80, GRect(10, 10, 21, 16)},
        // Up and left: not widened.
        {0, GPoint(20, 20), GPoint(10, 10), 0, 80, 80, GRect(10, 10, 20, 20)},
        // Ctrl with dx 10, dy -3: the bottom goes 10 up; the right is widened, the bottom not.
        {0, GPoint(30, 30), GPoint(40, 27), ToolMode::CtrlKey, 80, 80, GRect(30, 20, 41, 30)},
        // Ctrl with the larger dy: a square downwards and to the left.
        {0, GPoint(60, 60), GPoint(55, 72), ToolMode::CtrlKey, 80, 80, GRect(48, 60, 60, 73)},
        // A click: the pixel under the pointer.
        {0, GPoint(5, 7), GPoint(5, 7), 0, 80, 80, GRect(5, 7, 6, 8)},
        {1, GPoint(3, 3), GPoint(60, 70), 0, 20, 10, GRect(60, 70, 80, 80)},
        // "Line(s)": rows 100..179 across the picture, wherever x is.
        {2, GPoint(3, 3), GPoint(77, 100), 0, 30, 80, GRect(0, 100, 200, 180)},
        {3, GPoint(3, 3), GPoint(50, 111), 0, 30, 80, GRect(50, 0, 80, 300)},
    };
    for (const Case& c : cases)
    {
        // A new picture for every case, so no selection or undo step carries over. The byte index
        // further down relies on its width of 200.
        MakePicture(GPoint(200, 300));
        SelFormToolMode tool(SelFormToolMode::kRectId);
        Panel(tool).style = c.style;
        Panel(tool).width = c.width;
        Panel(tool).height = c.height;
        Drag(tool, c.press, c.release, c.shift);
        // ImageMagick's rectangle includes both corners, so the exclusive right and bottom go down
        // by one: (10,10)-(21,16) is drawn as 10,10 20,15.
        const std::vector<unsigned char> expected = MagickMask(
            "-draw 'rectangle " + std::to_string(c.selected.left) + "," + std::to_string(c.selected.top) +
            " " + std::to_string(c.selected.right - 1) + "," + std::to_string(c.selected.bottom - 1) + "'");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(SelectedMask(), expected)
            << "style " << c.style << " to " << c.release.x << "," << c.release.y;
        // A second reference that needs no external program. Its agreement here also backs the
        // tests that rely on RectMask() alone.
        EXPECT_EQ(SelectedMask(), RectMask(c.selected)) << "style " << c.style;
        EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), c.selected) << "style " << c.style;
        EXPECT_EQ(SelectionBytes()[size_t(c.selected.top) * 200 + c.selected.left], 255);
        EXPECT_FALSE(tool.GetOutline().IsVisible());
    }
}

TEST_F(SelFormToolModeTest, TheStatusLineShowsTheCornersTheExtentAndTheCtrlHint)
{
    MakePicture(GPoint(100, 100));
    SelFormToolMode rect(SelFormToolMode::kRectId);
    Drag(rect, GPoint(10, 10), GPoint(20, 15));
    // The release corner (20,15) is widened to (21,16), and the extent follows from the widened
    // corner: 21 - 10 = 11 and 16 - 10 = 6.
    EXPECT_EQ(dragStatus, "(10,10)->(21,16)  [11,6] CTRL for square shape");
    // After the release the status is the pointer's place.
    EXPECT_EQ(status, "  (20,15)");
    SelFormToolMode ellipse(SelFormToolMode::kEllipseId);
    Drag(ellipse, GPoint(20, 20), GPoint(10, 12));
    // Dragged up and to the left nothing is widened, and the extent is shown without a sign: 20 -
    // 10 = 10 and 20 - 12 = 8.
    EXPECT_EQ(dragStatus, "(20,20)->(10,12)  [10,8] CTRL for circular shape");
}

TEST_F(SelFormToolModeTest, TheEllipseGrowsFromItsCentreAsImageMagicksEllipse)
{
    REQUIRE_TOOLS("convert");
    MakePicture(GPoint(220, 160));
    SelFormToolMode tool(SelFormToolMode::kEllipseId);
    EXPECT_EQ(tool.GetShape(), 1);
    // The small case: within the box (39, 44)-(61, 56), its centre taken.
    Drag(tool, GPoint(50, 50), GPoint(60, 55));
    // The press is the centre. The release widens to (61,56), so the box reaches 11 to each side
    // and 6 up and down: 50 - 11 = 39 and 50 - 6 = 44.
    const GRect small = m_picture->GetSelection()->GetBoundingRect();
    EXPECT_FALSE(small.IsEmpty());
    EXPECT_TRUE(GRect(39, 44, 61, 56).Contains(small))
        << small.left << "," << small.top << " " << small.right << "," << small.bottom;
    EXPECT_EQ(SelectionBytes()[50 * 220 + 50], 255);

    // A large one: centre (100, 80), box (39, 39)-(161, 121), radii 61 and 41.
    Drag(tool, GPoint(100, 80), GPoint(160, 120));
    // ImageMagick puts pixel centres on whole numbers.
    const std::vector<unsigned char> expected = MagickMask("-draw 'ellipse 99.5,79.5 61,41 0,360'");
    ASSERT_FALSE(expected.empty());
    const std::vector<unsigned char> selected = SelectedMask();
    int compared = 0, inside = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 220; ++x)
        {
            // The distance from the centre in units of the radii, measured at the pixel's middle:
            // 1 lies on the outline. The band of 0.06 left out is about 3.7 pixels wide on either
            // side along x and 2.5 along y.
            const double u = (x + 0.5 - 100) / 61, v = (y + 0.5 - 80) / 41;
            // Away from the outline, where both agree on every pixel.
            if (std::abs(std::sqrt(u * u + v * v) - 1) < 0.06)
                continue;
            ASSERT_EQ(selected[size_t(y) * 220 + x], expected[size_t(y) * 220 + x]) << x << "," << y;
            ++compared;
            inside += expected[size_t(y) * 220 + x];
        }
    // Guards against a comparison that passes because it covered too little. The ellipse has about
    // 7850 pixels, of which some 6900 lie inside the skipped band, and far more than 10000 of the
    // 35200 lie beyond it.
    EXPECT_GT(inside, 6000);
    EXPECT_GT(compared - inside, 10000);
    EXPECT_TRUE(GRect(39, 39, 161, 121).Contains(m_picture->GetSelection()->GetBoundingRect()));
}

TEST_F(SelFormToolModeTest, TheCombineModesAddAndSubtractAsOneUndoStepEach)
{
    MakePicture(GPoint(100, 100));
    SelFormToolMode tool(SelFormToolMode::kRectId);
    Drag(tool, GPoint(10, 10), GPoint(49, 49));
    const std::vector<unsigned char> first = SelectedMask();
    // Mode 1 adds. The two squares overlap in 40..49, which the union must count once and not
    // toggle off.
    Panel(tool).mode = 1;
    Drag(tool, GPoint(40, 40), GPoint(69, 69));
    std::vector<unsigned char> expected = RectMask(GRect(10, 10, 50, 50));
    const std::vector<unsigned char> second = RectMask(GRect(40, 40, 70, 70));
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] |= second[i];
    EXPECT_EQ(SelectedMask(), expected);
    // Mode 2 subtracts. The drag to (29,99) widens to (30,100), so columns 0 to 29 are cleared
    // over the full height.
    Panel(tool).mode = 2;
    Drag(tool, GPoint(0, 0), GPoint(29, 99));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 30; ++x)
            expected[size_t(y) * 100 + x] = 0;
    EXPECT_EQ(SelectedMask(), expected);
    // Two undos take back the subtraction and then the addition. Had either drag recorded more
    // than one step, the first square would not be back yet.
    ASSERT_TRUE(m_picture->Undo());
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(SelectedMask(), first);
}

TEST_F(SelFormToolModeTest, APressOnAnObjectMakesItCurrentAndSelectsNothing)
{
    BV::Picture& picture = MakePicture(GPoint(60, 60));
    auto* object = new BV::Object(GPoint(20, 20), GPoint(10, 10), &picture);
    object->GetPixels()->FillRect(GRect(0, 0, 10, 10), GColor(200, 100, 50, 255));
    ASSERT_TRUE(picture.InsertLayer(object, 1));
    // Makes the background current, so that only the press can account for the object being
    // current afterwards.
    picture.SetCurrentLayer(0);
    SelFormToolMode tool(SelFormToolMode::kRectId);
    // Read after the object is inserted, so any later difference comes from the drag.
    const GString undoBefore = picture.GetUndoName();
    // The press at (25,25) falls on the object, which covers 20 to 29 both ways. The move and
    // release still reach the tool and must not start a selection.
    Drag(tool, GPoint(25, 25), GPoint(40, 40));
    EXPECT_EQ(picture.GetCurrentLayer(), object);
    EXPECT_TRUE(picture.GetSelection()->IsEmpty());
    EXPECT_EQ(picture.GetUndoName(), undoBefore);
    EXPECT_FALSE(tool.IsDragging());
}

TEST_F(SelFormToolModeTest, TheRightButtonOpensTheLayerMenuAndSelectsNothing)
{
    MakePicture(GPoint(60, 60));
    SelFormToolMode tool(SelFormToolMode::kEllipseId);
    tool.OnMouseDown(m_view.get(), GPoint(7, 9), GPoint(7, 9), ToolMode::RightButton, ToolMode::ButtonRight);
    tool.OnMouseUp(m_view.get(), GPoint(7, 9), GPoint(7, 9), 0, ToolMode::ButtonRight);
    ASSERT_EQ(m_view->menus.size(), 1u);
    EXPECT_EQ(m_view->menus[0], GPoint(7, 9));
    EXPECT_TRUE(m_picture->GetSelection()->IsEmpty());
    EXPECT_FALSE(tool.IsDragging());
}

TEST_F(SelFormToolModeTest, ARegisteredReceiverTakesTheRectangleInsteadOfASelection)
{
    MakePicture(GPoint(60, 60));
    Receiver receiver;
    DrawnAreaReceiver::SetReceiver(&receiver);
    SelFormToolMode tool(SelFormToolMode::kRectId);
    Drag(tool, GPoint(30, 30), GPoint(20, 10));
    ASSERT_EQ(receiver.rects.size(), 1u);
    // Dragged up and to the left, the corners arrive in order, left before right and top before
    // bottom, and without widening.
    EXPECT_EQ(receiver.rects[0], GRect(20, 10, 30, 30));
    EXPECT_TRUE(m_picture->GetSelection()->IsEmpty());
    // With no receiver registered the same drag becomes a selection again, while the receiver's
    // count stays at one.
    DrawnAreaReceiver::SetReceiver(nullptr);
    Drag(tool, GPoint(30, 30), GPoint(20, 10));
    EXPECT_EQ(receiver.rects.size(), 1u);
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(20, 10, 30, 30));
}

TEST_F(SelFormToolModeTest, TheSkinEditorGetsOnlyARectangleDrawnFromAnAcceptedPress)
{
    MakePicture<SkinPicture>(GPoint(60, 60));
    SelFormToolMode tool(SelFormToolMode::kRectId);
    // A release without a press: nothing to hand over.
    tool.OnMouseUp(m_view.get(), GPoint(5, 5), GPoint(5, 5), 0, ToolMode::ButtonLeft);
    EXPECT_TRUE(copied.empty());
    Drag(tool, GPoint(10, 10), GPoint(20, 15));
    ASSERT_EQ(copied.size(), 1u);
    // The text is left, top, right, bottom with the last two exclusive, so the release at (20,15)
    // gives 21 and 16.
    EXPECT_EQ(copied[0], "10,10,21,16");
    // The outline keeps its rectangle while hidden; a later lone release must not send it again.
    tool.OnMouseUp(m_view.get(), GPoint(5, 5), GPoint(5, 5), 0, ToolMode::ButtonLeft);
    EXPECT_EQ(copied.size(), 1u);
    // Nor does a left release after a right-button press.
    tool.OnMouseDown(m_view.get(), GPoint(5, 5), GPoint(5, 5), ToolMode::RightButton, ToolMode::ButtonRight);
    tool.OnMouseUp(m_view.get(), GPoint(5, 5), GPoint(5, 5), 0, ToolMode::ButtonLeft);
    EXPECT_EQ(copied.size(), 1u);
}

TEST_F(SelFormToolModeTest, WithoutAPanelTheToolDrawsFreelyIntoANewSelection)
{
    // Clears the host that SetUp installed, and does so before the tool is made, so the tool has
    // to manage without any panel settings.
    SelFormToolMode::SetHost({});
    MakePicture(GPoint(40, 40));
    SelFormToolMode tool(SelFormToolMode::kRectId);
    EXPECT_EQ(tool.GetParamsDialog(), nullptr);
    EXPECT_EQ(tool.GetToolName(), GString("SelRect"));
    EXPECT_EQ(tool.GetToolGroup(), ToolMode::GroupSelection);
    Drag(tool, GPoint(2, 3), GPoint(4, 8));
    // A free drag is widened here too: the release at (4,8) gives right 5 and bottom 9.
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(2, 3, 5, 9));
}

} // namespace
