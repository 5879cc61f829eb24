// Strokes of the paint tools through their real panels and brushes: what a stroke paints, the one
// undo step it becomes and what undo gives back, the effect's paint mode painted in and taken away,
// the "Lines" style, and the mix field as the painted layer's opacity.
#include "Core.h"
#include "EffectModalSession.h"
#include "EffectSrv.h"
#include "GcComboBox.h"
#include "GcNumEdit.h"
#include "Layer.h"
#include "ModalSession.h"
#include "PaintBrushToolMode.h"
#include "PaintEffectTable.h"
#include "PaintPenToolMode.h"
#include "PaintToolSupport.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "ScopedPaintColor.h"
#include "Selection.h"
#include "Session.h"
#include "SessionSrv.h"
#include "ToolModeHost.h"
#include "ToolModeTestView.h"
#include "XComboBox.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using BV::Picture;
using painttest::ScopedBrushLibrary;

namespace
{

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kRed = 0xffff0000u;
constexpr EffectId kNegateId = 7;

// Inverts the colour where the mask is not 0; alpha is never written.
class NegateEffect : public Effect
{
  public:
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return kNegateId; }
    GString GetDisplayName() override { return GString("Negate"); }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel* mask) override
    {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                const uint32_t s = *source.GetPixelPtr(x, y);
                const bool on = !mask || mask->GetValueAt(GPoint(x, y)) != 0;
                uint32_t& d = *destination.GetPixelPtr(x, y);
                d = (d & 0xff000000u) | ((on ? ~s : s) & 0x00ffffffu);
            }
        return 0;
    }
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}
    static Effect* Create() { return new (std::nothrow) NegateEffect(); }
};

const EffectRegistration kEffects[] = {{kEffectIdPaint, &PaintEffectDouble::Create},
                                       {kNegateId, &NegateEffect::Create}};

// A picture window that counts the paint repeat's starts and stops.
class RepeatView : public tooltest::TestView
{
  public:
    using TestView::TestView;
    void SetSprayRepeat(bool on) override { repeating = on; }
    bool repeating = false;
};

std::vector<uint32_t> Pixels(const PixMapARGB32& map)
{
    std::vector<uint32_t> v;
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            v.push_back(*map.GetPixelPtr(x, y));
    return v;
}

class PaintToolStrokeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        Core::SetEffectSrv(&m_effects);
        // The paint session finds a running effect session through the session service.
        Core::SetSessionSrv(&m_sessions);
        g_toolModeHost.statusText = [this](const GString& text) { m_status = text.GetData(); };
        m_picture = std::make_unique<Picture>(GPoint(200, 200));
        PixMapARGB32& map = *m_picture->GetLayer(0)->GetPixels();
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
                *map.GetPixelPtr(x, y) = kWhite;
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
        m_view = std::make_unique<RepeatView>(m_picture.get());
    }
    void TearDown() override
    {
        m_view.reset();
        m_picture.reset();
        g_toolModeHost.statusText = nullptr;
        Core::SetSessionSrv(nullptr);
        Core::SetEffectSrv(nullptr);
    }

    // A round brush of side n for the tool.
    static void GiveRoundBrush(ToolMode& tool, int n)
    {
        tool.SetBrush(painttest::RoundBrush(n, "Round test").release());
    }
    // A stroke through the points with one button: press at the first, moves, release at the last.
    void Stroke(ToolMode& tool, const std::vector<GPoint>& points, int button = ToolMode::ButtonLeft)
    {
        const ShiftState held =
            button == ToolMode::ButtonRight ? ToolMode::RightButton : ToolMode::LeftButton;
        tool.OnMouseDown(m_view.get(), points.front(), points.front(), held, button);
        for (const GPoint& p : points)
            tool.OnMouseMove(m_view.get(), p, p, held);
        tool.OnMouseUp(m_view.get(), points.back(), points.back(), 0, button);
    }
    uint32_t At(int x, int y) const { return *m_picture->GetLayer(0)->GetPixels()->GetPixelPtr(x, y); }
    int UndoSteps()
    {
        int steps = 0;
        while (m_picture->CanUndo() && m_picture->Undo())
            ++steps;
        for (int i = 0; i < steps; ++i)
            m_picture->Redo();
        return steps;
    }
    static PaintToolModeDlg& PanelOf(const ToolMode& tool)
    {
        return *dynamic_cast<PaintToolModeDlg*>(tool.GetParamsDialog());
    }

    ScopedBrushLibrary m_library;
    BV::SessionSrv m_sessions;
    EffectSrv m_effects{kEffects};
    ScopedPaintColor m_paintColor{GColor(0x0000ffu)}; // 0x00BBGGRR: red
    std::unique_ptr<Picture> m_picture;
    std::unique_ptr<RepeatView> m_view;
    std::string m_status;
};

TEST_F(PaintToolStrokeTest, ARedStrokeCoversItsCentreLineStaysInItsCapsuleAndUndoesInOneStep)
{
    const std::vector<uint32_t> original = Pixels(*m_picture->GetLayer(0)->GetPixels());
    PaintBrushToolMode tool;
    GiveRoundBrush(tool, 10);
    std::vector<GPoint> points;
    for (int x = 20; x <= 180; x += 8)
        points.emplace_back(x, 100);
    Stroke(tool, points);

    int painted = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
        {
            if (At(x, y) == kWhite)
                continue;
            ++painted;
            // The distance of the pixel's centre from the segment, against the tip's radius and
            // one pixel for the tip's grid.
            const double cx = x + 0.5, cy = y + 0.5;
            const double nx = std::clamp(cx, 20.0, 180.0);
            EXPECT_LE(std::hypot(cx - nx, cy - 100), 6.0) << x << "," << y;
        }
    for (int x = 20; x <= 180; ++x)
        EXPECT_EQ(At(x, 100), kRed) << x;
    EXPECT_GT(painted, 160 * 8);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_STREQ(m_picture->GetUndoName().GetData(), "Paint");
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(Pixels(*m_picture->GetLayer(0)->GetPixels()), original);
    EXPECT_FALSE(tool.IsEditing());
}

TEST_F(PaintToolStrokeTest, ThePenNamesItsStepCrayon)
{
    PaintPenToolMode pen;
    GiveRoundBrush(pen, 6);
    Stroke(pen, {GPoint(30, 30), GPoint(60, 40)});
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_STREQ(m_picture->GetUndoName().GetData(), "Crayon");
    EXPECT_EQ(At(45, 35), kRed);
}

TEST_F(PaintToolStrokeTest, AClickWithoutMovingIsOneDabAndOneStep)
{
    PaintBrushToolMode tool;
    GiveRoundBrush(tool, 10);
    tool.OnMouseDown(m_view.get(), GPoint(50, 60), GPoint(50, 60), ToolMode::LeftButton,
                     ToolMode::ButtonLeft);
    EXPECT_TRUE(m_view->repeating);
    tool.OnMouseUp(m_view.get(), GPoint(50, 60), GPoint(50, 60), 0, ToolMode::ButtonLeft);
    EXPECT_FALSE(m_view->repeating);
    GRect box(1000, 1000, -1, -1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (At(x, y) != kWhite)
                box = GRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                            std::max(box.bottom, y + 1));
    // One tip of side 10 around the point.
    EXPECT_EQ(box.right - box.left, 10);
    EXPECT_EQ(box.bottom - box.top, 10);
    EXPECT_TRUE(box.Contains(GPoint(50, 60)));
    EXPECT_EQ(At(50, 60), kRed);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(PaintToolStrokeTest, ASecondButtonDuringAStrokeAndTheMiddleButtonChangeNothing)
{
    const std::vector<uint32_t> original = Pixels(*m_picture->GetLayer(0)->GetPixels());
    PaintBrushToolMode tool;
    GiveRoundBrush(tool, 8);
    // The middle button, and a right press while the left is held, start nothing.
    tool.OnMouseDown(m_view.get(), GPoint(40, 40), GPoint(40, 40), ToolMode::MiddleButton,
                     ToolMode::ButtonMiddle);
    tool.OnMouseDown(m_view.get(), GPoint(40, 40), GPoint(40, 40),
                     ToolMode::LeftButton | ToolMode::RightButton, ToolMode::ButtonRight);
    EXPECT_EQ(Pixels(*m_picture->GetLayer(0)->GetPixels()), original);
    EXPECT_FALSE(m_picture->CanUndo());

    // A left stroke; moves with both buttons held paint no segment, and releasing the right one
    // does not end the stroke.
    tool.OnMouseDown(m_view.get(), GPoint(20, 20), GPoint(20, 20), ToolMode::LeftButton,
                     ToolMode::ButtonLeft);
    tool.OnMouseMove(m_view.get(), GPoint(20, 150), GPoint(20, 150),
                     ToolMode::LeftButton | ToolMode::RightButton);
    tool.OnMouseUp(m_view.get(), GPoint(20, 150), GPoint(20, 150), ToolMode::LeftButton,
                   ToolMode::ButtonRight);
    EXPECT_EQ(At(20, 80), kWhite);
    EXPECT_FALSE(m_picture->CanUndo());
    tool.OnMouseMove(m_view.get(), GPoint(100, 150), GPoint(100, 150), ToolMode::LeftButton);
    tool.OnMouseUp(m_view.get(), GPoint(100, 150), GPoint(100, 150), 0, ToolMode::ButtonLeft);
    EXPECT_EQ(At(60, 150), kRed);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(PaintToolStrokeTest, LinesShowTheSignedExtentAndPaintOneSegmentAtTheRelease)
{
    PaintBrushToolMode tool;
    GiveRoundBrush(tool, 4);
    PaintToolModeDlg& panel = PanelOf(tool);
    panel.GetStyleCombo()->SetItemIndex(1, true);
    ASSERT_TRUE(panel.IsLineMode());
    tool.OnMouseDown(m_view.get(), GPoint(10, 10), GPoint(10, 10), ToolMode::LeftButton,
                     ToolMode::ButtonLeft);
    EXPECT_TRUE(tool.GetLine().IsVisible());
    tool.OnMouseMove(m_view.get(), GPoint(4, 20), GPoint(4, 20), ToolMode::LeftButton);
    EXPECT_EQ(m_status, "(10,10)->(4,20)  [-6,10] ");
    EXPECT_EQ(tool.GetLine().GetEnd(), GPoint(4, 20));
    // Nothing is painted before the release.
    EXPECT_EQ(At(7, 15), kWhite);
    tool.OnMouseMove(m_view.get(), GPoint(150, 40), GPoint(150, 40), ToolMode::LeftButton);
    EXPECT_EQ(m_status, "(10,10)->(150,40)  [140,30] ");
    tool.OnMouseUp(m_view.get(), GPoint(150, 40), GPoint(150, 40), 0, ToolMode::ButtonLeft);
    EXPECT_FALSE(tool.GetLine().IsVisible());
    EXPECT_EQ(At(80, 25), kRed);
    EXPECT_EQ(At(10, 10), kRed);
    // Nothing but the straight line: the pointer's detour over (4, 20) left no trace.
    EXPECT_EQ(At(4, 20), kWhite);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(PaintToolStrokeTest, TheMixFieldIsThePaintedLayersOpacity)
{
    struct
    {
        int field;
        double transparency;
    } const rows[] = {{100, 0.0}, {30, 0.7}, {0, 1.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.field);
        PaintBrushToolMode tool;
        GiveRoundBrush(tool, 10);
        PanelOf(tool).GetMixTranspEdit()->SetValue(row.field);
        Stroke(tool, {GPoint(30, 100), GPoint(170, 100)});
        // Red over white: red stays 255, green and blue keep the transparent share of white.
        const uint32_t c = At(100, 100);
        EXPECT_EQ(c >> 16 & 255, 255u);
        EXPECT_NEAR((c >> 8 & 255) / 255.0, row.transparency, 0.01);
        EXPECT_NEAR((c & 255) / 255.0, row.transparency, 0.01);
        if (m_picture->CanUndo())
        {
            ASSERT_TRUE(m_picture->Undo());
        }
    }
}

TEST_F(PaintToolStrokeTest, InAnEffectsPaintModeTheLeftButtonPaintsItInAndTheRightTakesItAway)
{
    const std::vector<uint32_t> original = Pixels(*m_picture->GetLayer(0)->GetPixels());
    BV::Layer* background = m_picture->GetLayer(0);
    ASSERT_TRUE(m_picture->PushModalSession(
        new EffectModalSession(m_picture.get(), background, true, kNegateId, -1)));
    // Nothing painted yet: the effect shows nowhere.
    EXPECT_EQ(Pixels(*background->GetPixels()), original);

    PaintBrushToolMode tool;
    GiveRoundBrush(tool, 12);
    Stroke(tool, {GPoint(40, 50), GPoint(160, 50)});
    // White negated is black.
    EXPECT_EQ(At(100, 50), 0xff000000u);
    ASSERT_NE(background->GetPaintMask(), nullptr);
    EXPECT_EQ(background->GetPaintMask()->GetValueAt(GPoint(100, 50)), 255);

    // The right button over the left half gives the original pixels back there.
    Stroke(tool, {GPoint(30, 50), GPoint(100, 50)}, ToolMode::ButtonRight);
    EXPECT_EQ(background->GetPaintMask()->GetValueAt(GPoint(60, 50)), 0);
    EXPECT_EQ(At(60, 50), kWhite);
    EXPECT_EQ(At(140, 50), 0xff000000u);
}

// A paint tool whose effect refuses every stroke, as a retouch brush does where it cannot work.
class RefusingTool : public PaintBrushToolMode
{
  public:
    bool PrepareEffect(Effect* effect) override
    {
        offered = effect;
        return false;
    }
    bool Stroking() const { return IsStroking(); }
    Effect* offered = nullptr;
};

TEST_F(PaintToolStrokeTest, ARefusedEffectCancelsTheStrokeAndLeavesTheToolIdle)
{
    const std::vector<uint32_t> original = Pixels(*m_picture->GetLayer(0)->GetPixels());
    RefusingTool tool;
    GiveRoundBrush(tool, 10);
    Stroke(tool, {GPoint(30, 30), GPoint(150, 30)});
    // It was asked with the paint effect attached to the layer for the stroke.
    ASSERT_NE(tool.offered, nullptr);
    EXPECT_FALSE(tool.Stroking());
    EXPECT_EQ(m_picture->GetLayer(0)->GetEffect(), nullptr);
    EXPECT_EQ(Pixels(*m_picture->GetLayer(0)->GetPixels()), original);
    EXPECT_FALSE(m_picture->CanUndo());
    // The paint session went: another one can be pushed.
    EXPECT_EQ(m_picture->GetTopModalSession()->GetType(), BV::Session::TypeDefaultModal);
}

TEST_F(PaintToolStrokeTest, APictureThatRefusesTheSessionGetsNoStroke)
{
    PaintBrushToolMode first, second;
    GiveRoundBrush(first, 10);
    GiveRoundBrush(second, 10);
    // The first tool's stroke holds the picture's paint session.
    first.OnMouseDown(m_view.get(), GPoint(20, 20), GPoint(20, 20), ToolMode::LeftButton,
                      ToolMode::ButtonLeft);
    const std::vector<uint32_t> during = Pixels(*m_picture->GetLayer(0)->GetPixels());
    second.OnMouseDown(m_view.get(), GPoint(100, 100), GPoint(100, 100), ToolMode::LeftButton,
                       ToolMode::ButtonLeft);
    second.OnMouseMove(m_view.get(), GPoint(150, 100), GPoint(150, 100), ToolMode::LeftButton);
    second.OnMouseUp(m_view.get(), GPoint(150, 100), GPoint(150, 100), 0, ToolMode::ButtonLeft);
    EXPECT_EQ(Pixels(*m_picture->GetLayer(0)->GetPixels()), during);
    first.OnMouseUp(m_view.get(), GPoint(20, 20), GPoint(20, 20), 0, ToolMode::ButtonLeft);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(At(120, 100), kWhite);
}

TEST_F(PaintToolStrokeTest, TheOutlineFollowsThePointerAndHidesWhenItLeaves)
{
    PaintBrushToolMode tool;
    GiveRoundBrush(tool, 10);
    EXPECT_EQ(tool.GetOutline().GetBrush(), tool.GetToolBrush());
    tool.OnMouseMove(m_view.get(), GPoint(33, 44), GPoint(33, 44), 0);
    EXPECT_TRUE(tool.GetOutline().IsVisible());
    EXPECT_EQ(tool.GetOutline().GetPosition().x, 33);
    EXPECT_EQ(tool.GetOutline().GetPosition().y, 44);
    EXPECT_EQ(m_status, "  (33,44) ");
    tool.OnMouseLeave(m_view.get());
    EXPECT_FALSE(tool.GetOutline().IsVisible());
    tool.OnMouseMove(m_view.get(), GPoint(60, 70), GPoint(60, 70), 0);
    EXPECT_TRUE(tool.GetOutline().IsVisible());
    // A move without a button paints nothing.
    EXPECT_EQ(At(60, 70), kWhite);
    EXPECT_FALSE(m_picture->CanUndo());
}

} // namespace
