// The brush-painted selection as an undoable step: its rectangle comes once from the brush, and
// undo and redo never touch the brush again.
#include "ActnSelectionPaint.h"
#include "Brush.h"
#include "UndoTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using BV::Picture;
using namespace undotest;

namespace
{

class PicOpBackupTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

TEST_F(PicOpBackupTest, SelectionStrokeTakesItsRectangleOnceFromTheBrush)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(60, 40), {}, 1));
    ASSERT_TRUE(picture->PushDefaultModalSession());
    Brush brush;
    brush.SetSize(5);
    BrushStroke stroke;
    stroke.push_back(BrushStrokePoint(GPoint(10, 10), true));
    stroke.push_back(BrushStrokePoint(GPoint(30, 20), false));
    const std::string before = Snapshot(*picture);

    // The user paints: snapshot first, then the mask bytes along the stroke.
    ASSERT_TRUE(picture->TakeSelectionSnapshot());
    Selection* selection = picture->GetSelection();
    const GRect painted(10, 10, 31, 21);
    selection->FillRect(painted, 255);
    selection->SetBoundingRect(GRect(12, 12, 14, 14)); // the live bounds lag behind the bytes
    ASSERT_TRUE(picture->Execute(new ActnSelectionPaint(picture.get(), 0, stroke, &brush)));
    picture->DropSelectionSnapshot();
    const GRect reported = picture->GetSelection()->GetBoundingRect();
    EXPECT_TRUE(reported.Contains(painted));
    const std::string after = Snapshot(*picture);
    EXPECT_EQ(std::string(picture->GetUndoName().GetData()), "Mask with brush");

    // The brush goes on to something else: a new tip and a stroke of its own in progress.
    brush.SetSize(40);
    std::unique_ptr<Picture> other(MakePicture(GPoint(60, 40), {}, 2));
    ASSERT_TRUE(brush.StrokeLine(*other->GetLayer(0), 1, 1, 20, 1, Brush::DabAddSelection, false));
    ASSERT_FALSE(brush.IsStrokeStart());
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
        ASSERT_TRUE(picture->Redo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), after), "same");
    }
    // Undo and redo never touched the brush.
    EXPECT_FALSE(brush.IsStrokeStart());
}

} // namespace
