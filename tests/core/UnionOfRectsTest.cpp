// What a list of actions changed, united: the selection rectangles and the layer rectangles, the
// latter without the switches of an effect's paint mode.
#include "UnionOfRects.h"

#include "ActnChangeFxPaintMode.h"
#include "PaintEffectDouble.h"
#include "PictureActionVector.h"
#include "UndoTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// An action that only reports the rectangles it is given.
class ReportingAction : public PictureAction
{
  public:
    // The base gets a null picture, so this action cannot be carried out; it serves a union purely
    // through the rectangles handed over here.
    explicit ReportingAction(OperationTargetRects rects) : PictureAction(nullptr), m_rects(std::move(rects))
    {
    }
    GString GetName() const override { return GString(); }
    bool Prepare() override { return true; }
    bool Toggle() override { return false; }
    bool Apply(bool) override { return false; }
    // A target that was not given has no key in the result, so a union also meets actions that
    // lack the target it looks for.
    OperationTargetRects GetTargetRects() const override { return m_rects; }
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

  private:
    OperationTargetRects m_rects;
};

// One entry of a list: the rectangles to report, or a paint-mode switch of the top object.
struct Entry
{
    OperationTargetRects rects;
    // When set, the test ignores rects and builds a real ActnChangeFxPaintMode instead.
    bool paintMode = false;
};

Entry Layer(const GRect& r)
{
    OperationTargetRects rects;
    rects[otLayer] = ClipRect(r);
    return {rects};
}

Entry Selected(const GRect& r)
{
    OperationTargetRects rects;
    rects[otSelection] = ClipRect(r);
    return {rects};
}

// The layer rectangle comes first and the selection second; both are GRect, so the compiler does
// not notice a swap.
Entry Both(const GRect& layer, const GRect& selection)
{
    OperationTargetRects rects;
    rects[otLayer] = ClipRect(layer);
    rects[otSelection] = ClipRect(selection);
    return {rects};
}

// Fills the two targets that neither union may read, so the row using it expects two empty
// results.
Entry Whole(const GRect& r)
{
    OperationTargetRects rects;
    rects[otPicture] = ClipRect(r);
    rects[otOverlay] = ClipRect(r);
    return {rects};
}

const Entry kPaintMode{OperationTargetRects(), true};

} // namespace

TEST(UnionOfRects, UnitesSelectionAndLayerRectanglesLeavingOutPaintModeSwitches)
{
    undotest::UsePixelMemory();
    // The top object lies at (30, 20, 52, 40) with an effect attached: a paint-mode switch
    // reports that whole rectangle as its layer's.
    std::unique_ptr<BV::Picture> picture(
        undotest::MakePicture(GPoint(64, 48), {GRect(5, 4, 25, 20), GRect(30, 20, 52, 40)}, 3));
    // Index 2 is the second rectangle, since the background has index 0. The switches made in the
    // loop name the same index.
    ASSERT_TRUE(picture->GetLayer(2)->AttachEffect(PaintEffectDouble::Create(), 0));

    // Example, the third row: the layers (2, 2, 6, 6) and (30, 5, 40, 8) unite to (2, 2, 40, 8),
    // the selections (10, 10, 20, 20) and (0, 0, 4, 4) to (0, 0, 20, 20). In the second row, a
    // union that started from an empty rectangle at the origin would give (0, 0, 60, 44).
    const struct
    {
        const char* name;
        std::vector<Entry> entries;
        GRect selection;
        GRect layer;
    } rows[] = {
        {"no actions", {}, GRect(), GRect()},
        {"a far rectangle is not united with the origin",
         {Layer(GRect(50, 40, 60, 44))},
         GRect(),
         GRect(50, 40, 60, 44)},
        {"each target on its own",
         {Layer(GRect(2, 2, 6, 6)), Selected(GRect(10, 10, 20, 20)),
          Both(GRect(30, 5, 40, 8), GRect(0, 0, 4, 4))},
         GRect(0, 0, 20, 20),
         GRect(2, 2, 40, 8)},
        {"picture and overlay rectangles count for neither", {Whole(GRect(0, 0, 64, 48))}, GRect(), GRect()},
        {"only a paint-mode switch", {kPaintMode}, GRect(), GRect()},
        {"a paint-mode switch among layer changes",
         {Layer(GRect(2, 2, 6, 6)), kPaintMode, Layer(GRect(30, 5, 40, 8)), Selected(GRect(1, 1, 3, 3))},
         GRect(1, 1, 3, 3),
         GRect(2, 2, 40, 8)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Declared inside the loop, so the switches, which were given the raw picture pointer, go
        // before the picture does.
        PictureActionVector actions;
        for (const Entry& entry : row.entries)
        {
            if (entry.paintMode)
            {
                auto action = std::make_unique<ActnChangeFxPaintMode>(picture.get(), 2, 1);
                ASSERT_TRUE(action->Prepare());
                // Proves that the switch has a rectangle to leave out. If it were counted, the
                // last row would give (2, 2, 52, 40) instead of (2, 2, 40, 8).
                ASSERT_EQ(GRect(action->GetTargetRects()[otLayer]), GRect(30, 20, 52, 40));
                actions.push_back(std::move(action));
            }
            else
                actions.push_back(std::make_unique<ReportingAction>(entry.rects));
        }
        EXPECT_EQ(GRect(UnionOfSelectionRects(actions)), row.selection);
        EXPECT_EQ(GRect(UnionOfLayerRects(actions)), row.layer);
    }
}
