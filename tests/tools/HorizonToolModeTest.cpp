// The horizon tool on a picture window double: the turn shown while a line is dragged, the turn
// the release makes (and that a level line makes none), the panel's choices reaching the rotation
// step, its undo, the line overlay and the right button's layer menu.
#include "HorizonToolMode.h"

#include "ActnRotatePicture.h"
#include "GFunctor.h"
#include "SelectionToolSupport.h"

#include <cmath>
#include <numbers>

namespace
{

// The panel as the tool reads it.
class FakePanel : public HorizonPanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    bool IsNoBorders() const override { return noBorders; }
    bool IsKeepAspectRatio() const override { return keepAspect; }
    bool noBorders = false;
    bool keepAspect = false;
};

// What the rotation steps carried, in the order they were done.
struct Rotation
{
    int crop;
    int option;
    double angle;
};

class RotationRecorder : public BV::PictureChangedCallback
{
  public:
    explicit RotationRecorder(std::vector<Rotation>& rotations) : m_rotations(rotations) {}
    void Invoke(BV::Picture*, PictureAction* action) override
    {
        if (auto* rotate = dynamic_cast<ActnRotatePicture*>(action))
            m_rotations.push_back({rotate->GetCrop(), rotate->GetOption(), rotate->GetAngle()});
        else
            m_rotations.push_back({-1, -1, 0});
    }

  private:
    std::vector<Rotation>& m_rotations;
};

class HorizonToolModeTest : public seltest::SelectionToolFixture
{
  protected:
    void SetUp() override
    {
        SelectionToolFixture::SetUp();
        HorizonToolMode::SetPanelFactory(
            [this](HorizonToolMode*) -> HorizonPanel*
            {
                panel = new FakePanel();
                return panel;
            });
        MakePicture(GPoint(200, 150));
        // Stripes, so that a turn shows in the pixels.
        BV::Layer& layer = *m_picture->GetLayer(0);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                *layer.GetPixels()->GetPixelPtr(x, y) = 0xFF000000u | uint32_t((x * 7 + y * 3) % 256) << 8;
        m_picture->SetPictureChangedCallback(new RotationRecorder(rotations));
    }
    void TearDown() override
    {
        HorizonToolMode::SetPanelFactory(nullptr);
        SelectionToolFixture::TearDown();
    }

    // A drag with the left button from a to b at zoom 1, the status read before the release.
    void Drag(HorizonToolMode& tool, const GPoint& a, const GPoint& b)
    {
        tool.OnMouseMove(m_view.get(), a, a, 0);
        tool.OnMouseDown(m_view.get(), a, a, ToolMode::LeftButton, ToolMode::ButtonLeft);
        const GPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
        tool.OnMouseMove(m_view.get(), middle, middle, ToolMode::LeftButton);
        tool.OnMouseMove(m_view.get(), b, b, ToolMode::LeftButton);
        dragStatus = status;
        lineVisible = tool.GetLine().IsVisible();
        lineEnd = tool.GetLine().GetEnd();
        tool.OnMouseUp(m_view.get(), b, b, 0, ToolMode::ButtonLeft);
    }

    FakePanel* panel = nullptr;
    std::vector<Rotation> rotations;
    std::string dragStatus;
    bool lineVisible = false;
    GPoint lineEnd;
};

constexpr double kPi = std::numbers::pi;

TEST_F(HorizonToolModeTest, TheStatusShowsTheTurnAndTheReleaseMakesIt)
{
    struct Case
    {
        GPoint a, b;
        const char* turn;
        double angle; // radians; 0 for none
    } cases[] = {
        // Rising to the right by 5.71 degrees: turned 0.0997 radians.
        {GPoint(0, 100), GPoint(100, 90), "Rotate left: 5.71", 0.0997},
        // The same line drawn backwards.
        {GPoint(100, 90), GPoint(0, 100), "Rotate left: 5.71", 0.0997},
        // Falling to the right: 354.29 degrees, the same as 5.71 to the right.
        {GPoint(0, 90), GPoint(100, 100), "Rotate right: 5.71", 354.29 * kPi / 180},
        {GPoint(100, 100), GPoint(0, 90), "Rotate right: 5.71", 354.29 * kPi / 180},
        // A vertical line upwards turns by 270 degrees, downwards by 90.
        {GPoint(50, 120), GPoint(50, 20), "Rotate right: 90.00", 1.5 * kPi},
        {GPoint(50, 20), GPoint(50, 120), "Rotate left: 90.00", 0.5 * kPi},
        // A level line turns nothing.
        {GPoint(10, 40), GPoint(150, 40), "Rotate right: 0.00", 0},
        {GPoint(150, 40), GPoint(10, 40), "Rotate right: 0.00", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        HorizonToolMode tool;
        rotations.clear();
        const GPoint size = m_picture->GetSize();
        Drag(tool, c.a, c.b);
        char expected[80];
        std::snprintf(expected, sizeof expected, "  (%d,%d)   %s°", c.b.x, c.b.y, c.turn);
        EXPECT_EQ(dragStatus, expected);
        // The release shows only the point again.
        char after[40];
        std::snprintf(after, sizeof after, "  (%d,%d)", c.b.x, c.b.y);
        EXPECT_EQ(status, after);
        if (c.angle == 0)
        {
            EXPECT_TRUE(rotations.empty());
            EXPECT_EQ(m_picture->GetSize(), size);
            continue;
        }
        ASSERT_EQ(rotations.size(), 1u);
        EXPECT_NEAR(rotations[0].angle, c.angle, 5e-4);
        EXPECT_EQ(m_picture->GetUndoName(), GString("Rotate image"));
        ASSERT_TRUE(m_picture->Undo());
        EXPECT_EQ(m_picture->GetSize(), size);
    }
}

TEST_F(HorizonToolModeTest, ThePanelsChoicesReachTheRotation)
{
    struct Case
    {
        bool noBorders, keepAspect;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.noBorders << c.keepAspect);
        HorizonToolMode tool;
        ASSERT_EQ(tool.GetPanel(), panel);
        panel->noBorders = c.noBorders;
        panel->keepAspect = c.keepAspect;
        rotations.clear();
        Drag(tool, GPoint(0, 100), GPoint(100, 90));
        ASSERT_EQ(rotations.size(), 1u);
        EXPECT_EQ(rotations[0].crop, c.noBorders ? 1 : 0);
        EXPECT_EQ(rotations[0].option, c.keepAspect ? 1 : 0);
        // Cut to the inside the picture gets narrower; uncut its corners widen it.
        if (c.noBorders)
            EXPECT_LT(m_picture->GetWidth(), 200);
        else
            EXPECT_GT(m_picture->GetWidth(), 200);
        ASSERT_TRUE(m_picture->Undo());
        EXPECT_EQ(m_picture->GetSize(), GPoint(200, 150));
    }
}

TEST_F(HorizonToolModeTest, UndoGivesThePixelsBack)
{
    const BV::Layer& layer = *m_picture->GetLayer(0);
    std::vector<uint32_t> before(layer.GetPixels()->GetPixelPtr(0, 0),
                                 layer.GetPixels()->GetPixelPtr(0, 0) + 200 * 150);
    HorizonToolMode tool;
    panel->noBorders = true;
    Drag(tool, GPoint(20, 30), GPoint(180, 60));
    ASSERT_EQ(rotations.size(), 1u);
    ASSERT_TRUE(m_picture->Undo());
    const BV::Layer& back = *m_picture->GetLayer(0);
    ASSERT_EQ(back.GetSize(), GPoint(200, 150));
    std::vector<uint32_t> after(back.GetPixels()->GetPixelPtr(0, 0),
                                back.GetPixels()->GetPixelPtr(0, 0) + 200 * 150);
    EXPECT_EQ(after, before);
}

TEST_F(HorizonToolModeTest, TheLineFollowsTheDragAndGoesOnRelease)
{
    HorizonToolMode tool;
    EXPECT_EQ(tool.GetToolModeId(), 16);
    EXPECT_EQ(tool.GetToolGroup(), 1);
    EXPECT_EQ(tool.GetToolName(), GString("Horizon"));
    EXPECT_FALSE(tool.GetLine().IsVisible());
    Drag(tool, GPoint(5, 60), GPoint(90, 70));
    EXPECT_TRUE(lineVisible);
    EXPECT_EQ(lineEnd, GPoint(90, 70));
    EXPECT_EQ(tool.GetLineStart(), GPoint(5, 60));
    EXPECT_FALSE(tool.GetLine().IsVisible());
    EXPECT_FALSE(tool.IsDragging());
    ASSERT_TRUE(m_picture->Undo());
    // Without a press the moves only show the point and a release turns nothing.
    rotations.clear();
    tool.OnMouseMove(m_view.get(), GPoint(30, 40), GPoint(30, 40), 0);
    EXPECT_EQ(status, "  (30,40)");
    tool.OnMouseUp(m_view.get(), GPoint(60, 80), GPoint(60, 80), 0, ToolMode::ButtonLeft);
    EXPECT_TRUE(rotations.empty());
}

TEST_F(HorizonToolModeTest, TheRightButtonShowsTheLayerMenuAndTurnsNothing)
{
    HorizonToolMode tool;
    tool.OnMouseDown(m_view.get(), GPoint(10, 10), GPoint(10, 10), ToolMode::RightButton,
                     ToolMode::ButtonRight);
    EXPECT_FALSE(tool.GetLine().IsVisible());
    tool.OnMouseUp(m_view.get(), GPoint(40, 30), GPoint(40, 30), 0, ToolMode::ButtonRight);
    ASSERT_EQ(m_view->menus.size(), 1u);
    EXPECT_EQ(m_view->menus[0], GPoint(40, 30));
    EXPECT_TRUE(rotations.empty());
}

TEST_F(HorizonToolModeTest, WithoutAPanelTheTurnIsUncut)
{
    HorizonToolMode::SetPanelFactory(nullptr);
    HorizonToolMode tool;
    EXPECT_EQ(tool.GetParamsDialog(), nullptr);
    Drag(tool, GPoint(0, 100), GPoint(100, 90));
    ASSERT_EQ(rotations.size(), 1u);
    EXPECT_EQ(rotations[0].crop, 0);
    EXPECT_EQ(rotations[0].option, 0);
    EXPECT_GT(m_picture->GetWidth(), 200);
}

} // namespace
