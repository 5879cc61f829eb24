// The selection brush through its real panel and brushes: the stroke painted into the selection in
// each combine mode and with either button, the one undo step that brings back the selection inside
// the stroke's bounds as it was before the press (in every mode), the "Lines" style, and objects.
#include "SelPaintToolMode.h"
#include "Core.h"
#include "Effect.h"
#include "GcComboBox.h"
#include "Layer.h"
#include "Object.h"
#include "PaintToolSupport.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "SelPaintToolModeDlg.h"
#include "Selection.h"
#include "SessionSrv.h"
#include "ToolModeHost.h"
#include "ToolModeTestView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using BV::Picture;
using painttest::ScopedBrushLibrary;

namespace
{

class RepeatView : public tooltest::TestView
{
  public:
    using TestView::TestView;
    void SetSprayRepeat(bool on) override { repeating = on; }
    bool repeating = false;
};

// Inverts the colour; alpha is never written.
class InvertEffect : public Effect
{
  public:
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return 7; }
    GString GetDisplayName() override { return GString("Invert"); }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel*) override
    {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                uint32_t& d = *destination.GetPixelPtr(x, y);
                d = (d & 0xff000000u) | (~*source.GetPixelPtr(x, y) & 0x00ffffffu);
            }
        return 0;
    }
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}
};

// An effect session as the session service holds it.
struct EffectSessionStandIn : BV::Session
{
    unsigned char GetType() const override { return BV::Session::TypeEffectModal; }
    bool Start() override { return true; }
    void End() override {}
};

class SelPaintToolModeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        Core::SetSessionSrv(&m_sessions);
        g_toolModeHost.statusText = [this](const GString& text) { m_status = text.GetData(); };
        m_picture = std::make_unique<Picture>(GPoint(200, 160));
        m_picture->GetLayer(0)->GetPixels()->FillRect(GRect(0, 0, 200, 160), GColor(255, 255, 255, 255));
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
        m_view = std::make_unique<RepeatView>(m_picture.get());
    }
    void TearDown() override
    {
        m_view.reset();
        m_picture.reset();
        g_toolModeHost.statusText = nullptr;
        Core::SetSessionSrv(nullptr);
    }

    static SelPaintToolModeDlg& PanelOf(const ToolMode& tool)
    {
        return *dynamic_cast<SelPaintToolModeDlg*>(tool.GetParamsDialog());
    }
    // The tool with a round brush of side 10 and the combine mode.
    std::unique_ptr<SelPaintToolMode> MakeTool(int mode, bool lines = false)
    {
        auto tool = std::make_unique<SelPaintToolMode>();
        tool->SetBrush(painttest::RoundBrush(10, "Round test").release());
        PanelOf(*tool).SetCombineMode(mode);
        if (lines)
            PanelOf(*tool).GetStyleCombo()->SetItemIndex(1, true);
        return tool;
    }
    void Stroke(ToolMode& tool, const std::vector<GPoint>& points, int button = ToolMode::ButtonLeft)
    {
        const ShiftState held =
            button == ToolMode::ButtonRight ? ToolMode::RightButton : ToolMode::LeftButton;
        tool.OnMouseDown(m_view.get(), points.front(), points.front(), held, button);
        for (const GPoint& p : points)
            tool.OnMouseMove(m_view.get(), p, p, held);
        tool.OnMouseUp(m_view.get(), points.back(), points.back(), 0, button);
    }
    std::vector<unsigned char> Mask() const
    {
        const unsigned char* bits = m_picture->GetSelection()->GetBits();
        return std::vector<unsigned char>(bits, bits + 200 * 160);
    }
    unsigned char At(int x, int y) const { return m_picture->GetSelection()->GetBits()[y * 200 + x]; }
    // A horizontal stroke at y = 60 from x = 30 to 170.
    static std::vector<GPoint> Across()
    {
        std::vector<GPoint> points;
        for (int x = 30; x <= 170; x += 7)
            points.emplace_back(x, 60);
        points.emplace_back(170, 60);
        return points;
    }

    ScopedBrushLibrary m_library;
    BV::SessionSrv m_sessions;
    std::unique_ptr<Picture> m_picture;
    std::unique_ptr<RepeatView> m_view;
    std::string m_status;
};

TEST_F(SelPaintToolModeTest, TheToolTakesItsPanelAndALibraryBrush)
{
    SelPaintToolMode tool;
    EXPECT_EQ(tool.GetToolModeId(), 8);
    EXPECT_EQ(tool.GetToolGroup(), ToolMode::GroupSelection);
    EXPECT_EQ(tool.GetToolName(), GString("SelPaint"));
    ASSERT_NE(dynamic_cast<SelPaintToolModeDlg*>(tool.GetParamsDialog()), nullptr);
    EXPECT_NE(tool.GetToolBrush(), nullptr);
    // A new panel adds to the selection.
    EXPECT_EQ(tool.GetCombineMode(), 1);
    PanelOf(tool).SetCombineMode(2);
    EXPECT_EQ(tool.GetCombineMode(), 2);
}

TEST_F(SelPaintToolModeTest, EachModeAndButtonPaintsAndUndoBringsBackTheSelectionInsideTheBounds)
{
    struct Case
    {
        int mode;
        int button;
        bool clears;   // the old selection goes at the press
        bool subtract; // the stroke takes the tip away
    } cases[] = {
        {0, ToolMode::ButtonLeft, true, false},  {0, ToolMode::ButtonRight, false, true},
        {1, ToolMode::ButtonLeft, false, false}, {1, ToolMode::ButtonRight, false, true},
        {2, ToolMode::ButtonLeft, false, true},  {2, ToolMode::ButtonRight, false, true},
    };
    for (const Case& c : cases)
    {
        const std::string what = "mode " + std::to_string(c.mode) + " button " + std::to_string(c.button);
        ASSERT_TRUE(PictureCommands::ClearSelection(*m_picture));
        ASSERT_TRUE(PictureCommands::SelectRectangle(*m_picture, 0, GRect(20, 20, 120, 120), 0));
        const std::vector<unsigned char> before = Mask();
        auto tool = MakeTool(c.mode);
        Stroke(*tool, Across(), c.button);
        EXPECT_FALSE(m_view->repeating) << what;
        // On the stroke's line: inside the old rectangle and beyond it.
        EXPECT_EQ(At(60, 60), c.subtract ? 0 : 255) << what;
        EXPECT_EQ(At(150, 60), c.subtract ? 0 : 255) << what;
        // Away from the stroke, inside the old rectangle.
        EXPECT_EQ(At(60, 100), c.clears ? 0 : 255) << what;
        EXPECT_EQ(m_picture->GetUndoName(), GString("Mask with brush")) << what;
        const std::vector<unsigned char> painted = Mask();

        // The area the stroke changed, from the old selection (or from none where the press cleared it).
        GRect changed(200, 160, 0, 0);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 200; ++x)
                if (painted[size_t(y) * 200 + x] != (c.clears ? 0 : before[size_t(y) * 200 + x]))
                    changed = GRect(std::min(changed.left, x), std::min(changed.top, y),
                                    std::max(changed.right, x + 1), std::max(changed.bottom, y + 1));
        ASSERT_TRUE(GRect(20, 50, 180, 70).Contains(changed)) << what;

        ASSERT_TRUE(m_picture->Undo()) << what;
        const std::vector<unsigned char> undone = Mask();
        // Inside the stroke's bounds the old selection is back; outside them a cleared selection
        // stays cleared.
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 200; ++x)
            {
                const size_t i = size_t(y) * 200 + x;
                if (changed.Contains(GPoint(x, y)) || !c.clears)
                    ASSERT_EQ(undone[i], before[i]) << what << " at " << x << "," << y;
                else
                    ASSERT_TRUE(undone[i] == before[i] || undone[i] == 0) << what << " at " << x << "," << y;
            }
        EXPECT_EQ(undone[100 * 200 + 60], c.clears ? 0 : 255) << what;
        ASSERT_TRUE(m_picture->Redo()) << what;
        EXPECT_EQ(Mask(), painted) << what;
    }
}

TEST_F(SelPaintToolModeTest, LinesClearAtThePressAndPaintOnlyAtTheRelease)
{
    for (int button : {ToolMode::ButtonLeft, ToolMode::ButtonRight})
    {
        ASSERT_TRUE(PictureCommands::SelectRectangle(*m_picture, 0, GRect(20, 20, 120, 120), 0));
        auto tool = MakeTool(0, true);
        const ShiftState held =
            button == ToolMode::ButtonRight ? ToolMode::RightButton : ToolMode::LeftButton;
        tool->OnMouseDown(m_view.get(), GPoint(30, 60), GPoint(30, 60), held, button);
        EXPECT_TRUE(m_picture->GetSelection()->IsEmpty()) << button;
        tool->OnMouseMove(m_view.get(), GPoint(100, 80), GPoint(100, 80), held);
        EXPECT_EQ(m_status, "(30,60)->(100,80)  [70,20]");
        EXPECT_TRUE(tool->GetLine().IsVisible());
        tool->OnMouseMove(m_view.get(), GPoint(170, 60), GPoint(170, 60), held);
        EXPECT_TRUE(m_picture->GetSelection()->IsEmpty()) << button;
        tool->OnMouseUp(m_view.get(), GPoint(170, 60), GPoint(170, 60), 0, button);
        EXPECT_FALSE(tool->GetLine().IsVisible());
        // The left button adds the line; the right one subtracts it from the cleared selection.
        EXPECT_EQ(At(100, 60), button == ToolMode::ButtonLeft ? 255 : 0) << button;
        EXPECT_EQ(At(100, 80), 0) << button;
        EXPECT_EQ(At(60, 100), 0) << button;
    }
}

TEST_F(SelPaintToolModeTest, AFreehandPressOnAnObjectStartsNothingAndALinesStrokeStaysInTheSelection)
{
    auto* object = new BV::Object(GPoint(150, 100), GPoint(40, 40), m_picture.get());
    object->GetPixels()->FillRect(GRect(0, 0, 40, 40), GColor(200, 100, 50, 255));
    ASSERT_TRUE(m_picture->InsertLayer(object, 1));
    m_picture->SetCurrentLayer(0);
    const GString undo = m_picture->GetUndoName();
    auto tool = MakeTool(1);
    Stroke(*tool, {GPoint(160, 110), GPoint(20, 20), GPoint(30, 30)});
    EXPECT_EQ(m_picture->GetCurrentLayer(), object);
    EXPECT_TRUE(m_picture->GetSelection()->IsEmpty());
    EXPECT_EQ(m_picture->GetUndoName(), undo);

    // "Lines" take a press on the object, which stays current: the line is painted within the
    // object's area, however far past it and the picture's corner it runs.
    auto lines = MakeTool(1, true);
    Stroke(*lines, {GPoint(155, 105), GPoint(199, 159)});
    EXPECT_EQ(m_picture->GetCurrentLayer(), object);
    EXPECT_EQ(At(175, 129), 255);
    EXPECT_EQ(At(196, 155), 0);
    EXPECT_EQ(At(100, 100), 0);
    EXPECT_TRUE(GRect(0, 0, 200, 160).Contains(m_picture->GetSelection()->GetBoundingRect()));
}

} // namespace

// While an effect runs, a new selection started with the brush (freehand with the left button, or
// "Lines" with either) first takes the effect's preview back to the pixels before the effect.
TEST_F(SelPaintToolModeTest, ANewSelectionResetsARunningEffectsPreview)
{
    for (const bool lines : {false, true})
    {
        BV::Layer* background = m_picture->GetLayer(0);
        ASSERT_TRUE(background->AttachEffect(new InvertEffect(), 0));
        background->ApplyEffectToAll();
        ASSERT_EQ(*background->GetPixels()->GetPixelPtr(150, 140), 0xff000000u);
        EffectSessionStandIn effect;
        m_sessions.AddSession(&effect);
        ASSERT_TRUE(Core::IsEffectSessionActive());

        auto tool = MakeTool(0, lines);
        tool->OnMouseDown(m_view.get(), GPoint(30, 60), GPoint(30, 60), ToolMode::LeftButton,
                          ToolMode::ButtonLeft);
        // Far from the stroke: the pixels before the effect.
        EXPECT_EQ(*background->GetPixels()->GetPixelPtr(150, 140), 0xffffffffu) << lines;
        tool->OnMouseUp(m_view.get(), GPoint(30, 60), GPoint(30, 60), 0, ToolMode::ButtonLeft);

        m_sessions.RemoveSession(&effect);
        background->DetachEffect(false, false, true);
    }
}
