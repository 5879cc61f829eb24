// The tool base: the answers every tool starts from, the drag and editing flags, the brush it owns,
// the status texts and the snap to the nearest pixel edge.
#include "ToolMode.h"

#include "CoreHost.h"
#include "Layer.h"
#include "LayerBrush.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "ToolModeHost.h"
#include "ToolModeTestView.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Overrides little more than identity and name, so the other answers the tests see are those of
// ToolMode itself. OnBrushChanged is counted to show when the base calls it.
class PlainMode : public ToolMode
{
  public:
    ToolModeId GetToolModeId() const override { return 7; }
    ToolGroup GetToolGroup() const override { return GroupSelection; }
    GString GetToolName() const override { return GString(); }
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }
    void OnBrushChanged() override { ++brushChanges; }
    int brushChanges = 0;
};

// Counts its strokes and says whether it was deleted.
class CountingBrush : public LayerBrush
{
  public:
    CountingBrush(int& strokes, bool& deleted) : m_strokes(strokes), m_deleted(deleted) {}
    ~CountingBrush() override { m_deleted = true; }
    int GetTipWidth() const override { return 1; }
    int GetTipHeight() const override { return 1; }
    void BeginStroke() override { ++m_strokes; }
    bool IsStrokeStart() const override { return true; }
    void ResetStrokePos() override {}
    GRect GetSegmentRect(const GPoint&, const GPoint&, Effect*) const override { return GRect(); }
    bool StrokeLine(BV::Layer&, int, int, int, int, unsigned char, bool) override { return false; }

  private:
    int& m_strokes;
    bool& m_deleted;
};

class ToolModeTest : public ::testing::Test
{
  protected:
    // The hooks capture locals of the test body by reference, and those are gone by now; they must
    // not survive into the next test.
    ~ToolModeTest() override
    {
        g_toolModeHost = ToolModeHost{};
        g_coreHost = CoreHost{};
    }
};

TEST_F(ToolModeTest, TheBaseAnswersLeaveTheWindowItsOwnHandling)
{
    PlainMode mode;
    EXPECT_FALSE(mode.IsBrushTool());
    EXPECT_FALSE(mode.HasDragThreshold());
    EXPECT_TRUE(mode.CapturesMouse());
    EXPECT_TRUE(mode.AllowsSpacePan());
    EXPECT_FALSE(mode.IsDragging());
    EXPECT_FALSE(mode.IsEditing());
    EXPECT_EQ(mode.GetToolBrush(), nullptr);
    EXPECT_TRUE(mode.GetStatusHint().IsEmpty());
    EXPECT_TRUE(mode.GetOverlays().empty());
    // The view is null here and in the next call, so the base has to answer without using it.
    EXPECT_FALSE(mode.OnKeyDown(nullptr, ToolKeyInfo{32, true, 0}));
    EXPECT_FALSE(mode.OnKeyUp(nullptr, ToolKeyInfo{32, false, 0}));

    // A new current layer has the window drawn anew.
    tooltest::TestView view;
    mode.OnCurrentLayerChanged(&view);
    EXPECT_EQ(view.invalidatedAll, 1);

    // This tool holds no brush, so BeginDrag must set the flag without starting a stroke on one.
    mode.BeginDrag();
    EXPECT_TRUE(mode.IsDragging());
    mode.EndDrag();
    EXPECT_FALSE(mode.IsDragging());
    mode.SetEditing();
    EXPECT_TRUE(mode.IsEditing());
    mode.ClearEditing();
    EXPECT_FALSE(mode.IsEditing());
}

TEST_F(ToolModeTest, TheToolOwnsItsBrushAndStartsAStrokeOnItWithADrag)
{
    int refreshed = 0;
    g_coreHost.refreshBrushDialog = [&] { ++refreshed; };
    int strokes = 0;
    bool firstDeleted = false, libraryDeleted = false;
    std::vector<GString> asked;
    {
        // The counters and flags lie outside this block because the brushes write to them by
        // reference, the last time when the tool is destroyed at its end.
        PlainMode mode;
        auto* first = new CountingBrush(strokes, firstDeleted);
        // The tool owns the brush from here on. One call leads to one OnBrushChanged and one
        // refresh of the brush dialog.
        mode.SetBrush(first);
        EXPECT_EQ(mode.GetToolBrush(), first);
        EXPECT_EQ(mode.brushChanges, 1);
        EXPECT_EQ(refreshed, 1);
        mode.BeginDrag();
        EXPECT_EQ(strokes, 1);
        mode.EndDrag();

        // Plays the brush library: a known name gives a new brush that passes to the tool, any
        // other name gives null. The names asked for are kept to show that each call looks up
        // once.
        g_toolModeHost.cloneLibraryBrush = [&](const GString& name) -> LayerBrush*
        {
            asked.push_back(name);
            return name == GString("Soft 20") ? new CountingBrush(strokes, libraryDeleted) : nullptr;
        };
        // The lookup comes back null, so nothing is replaced, and neither OnBrushChanged nor the
        // refresh is called again.
        mode.SetBrushByName(GString("No such brush"));
        EXPECT_EQ(mode.GetToolBrush(), first) << "a name the library lacks keeps the brush";
        EXPECT_EQ(mode.brushChanges, 1);
        mode.SetBrushByName(GString("Soft 20"));
        EXPECT_TRUE(firstDeleted);
        EXPECT_NE(mode.GetToolBrush(), first);
        EXPECT_EQ(mode.brushChanges, 2);
        EXPECT_EQ(refreshed, 2);
        EXPECT_FALSE(libraryDeleted);
    }
    EXPECT_TRUE(libraryDeleted) << "the tool deletes its brush";
    EXPECT_EQ(asked, (std::vector<GString>{GString("No such brush"), GString("Soft 20")}));
}

TEST_F(ToolModeTest, StatusTextsGoToTheMainWindowAndBeginWithThePicturePoint)
{
    EXPECT_EQ(ToolMode::GetBaseStatusText(GPoint(12, 7)), GString("  (12,7)"));
    EXPECT_EQ(ToolMode::GetBaseStatusText(GPoint(-3, 0)), GString("  (-3,0)"));
    std::vector<GString> shown;
    // No statusText hook is set yet, so the text is dropped. The check at the end finds only the
    // second text.
    ToolMode::SetStatusText(GString("without a main window"));
    g_toolModeHost.statusText = [&](const GString& text) { shown.push_back(text); };
    ToolMode::SetStatusText(GString("  (1,2)"));
    EXPECT_EQ(shown, std::vector<GString>{GString("  (1,2)")});
}

TEST_F(ToolModeTest, SnapToPixelAtZoomFourTakesTheNearerPixelEdgeWithinThePicture)
{
    testenv::UsePixelMemory();
    BV::Picture picture(GPoint(10, 8));
    // At zoom 4 and without scrolling, picture pixel n covers the window positions 4n to 4n+3.
    tooltest::TestView view(&picture, 4.0);
    // Each axis is snapped by itself. Window x 7 lies in pixel 1, between the edges 4 and 8; 8 is
    // nearer, so the result is 2. Window x 6 is half way and stays at 1. Window x 39 would go to
    // edge 10, but the picture is 10 wide, so it is held at 9; y 31 is held at 7 in the same way.
    const struct
    {
        GPoint window;
        GPoint expected;
    } cases[] = {
        {{0, 0}, {0, 0}},   {{1, 1}, {0, 0}},   {{2, 2}, {0, 0}}, // half way stays
        {{3, 3}, {1, 1}},   {{6, 5}, {1, 1}},   {{7, 2}, {2, 0}},
        {{39, 31}, {9, 7}}, {{50, 10}, {9, 2}}, {{-3, -1}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        const GPoint picturePoint = view.WindowToPicture(c.window);
        const GPoint snapped = ToolMode::SnapToPixel(&view, c.window, picturePoint);
        EXPECT_EQ(snapped.x, c.expected.x) << c.window.x << "," << c.window.y;
        EXPECT_EQ(snapped.y, c.expected.y) << c.window.x << "," << c.window.y;
    }
    // A picture point left of the picture is clamped in.
    const GPoint snapped = ToolMode::SnapToPixel(&view, GPoint(-5, -5), GPoint(-1, -1));
    EXPECT_EQ(snapped.x, 0);
    EXPECT_EQ(snapped.y, 0);
}

TEST_F(ToolModeTest, SelectObjectAtMakesTheObjectUnderThePointOrTheBackgroundCurrent)
{
    testenv::UsePixelMemory();
    BV::Picture picture(GPoint(20, 20));
    // Position and size, not two corners: the object covers 2 to 7 on both axes. That is why (7,7)
    // below still hits it and (8,8) does not.
    auto* object = new BV::Object(GPoint(2, 2), GPoint(6, 6), &picture);
    object->GetPixels()->Fill(GColor(0xFF102030u));
    // Index 1 puts the object above the background at index 0. The picture owns it afterwards; the
    // test does not delete it.
    ASSERT_TRUE(picture.InsertLayer(object, 1));
    // Starts from the background, so that the first hit has to change the current layer to be
    // noticed.
    ASSERT_TRUE(picture.SetCurrentLayer(0));

    EXPECT_EQ(ToolMode::SelectObjectAt(&picture, GPoint(4, 4)), object);
    EXPECT_EQ(picture.GetCurrentLayerIndex(), 1);
    EXPECT_EQ(ToolMode::SelectObjectAt(&picture, GPoint(7, 7)), object) << "already current";
    EXPECT_EQ(picture.GetCurrentLayerIndex(), 1);
    // Null does not mean that nothing happened: a miss also moves the current layer from 1 back to
    // 0.
    EXPECT_EQ(ToolMode::SelectObjectAt(&picture, GPoint(8, 8)), nullptr) << "right and bottom exclusive";
    EXPECT_EQ(picture.GetCurrentLayerIndex(), 0) << "the background";
    EXPECT_EQ(ToolMode::SelectObjectAt(nullptr, GPoint(4, 4)), nullptr);
}

} // namespace
