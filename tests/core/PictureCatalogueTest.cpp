// Every command of the picture on one small layered picture with a selection: done, undone and
// redone, the picture must come back byte for byte each time.
#include "LayerDeformation.h"
#include "PictureCatalogueRows.h"
#include "UndoTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using BV::Picture;
using namespace undotest;

namespace
{

// Layer 0 is the background and the two objects are layers 1 and 2, the indexes that the command
// rows use.
std::unique_ptr<Picture> MakeCatalogueScene()
{
    std::unique_ptr<Picture> picture(
        MakePicture(GPoint(64, 48), {GRect(5, 4, 25, 20), GRect(30, 20, 52, 40)}, 23));
    LayerDeformation d = picture->GetLayer(1)->GetDeformation();
    // Moving a single corner, 4 to the right and 3 up, leaves the object's outline no longer a
    // rectangle.
    d.SetCorner(LayerDeformation::TopRight, d.GetCorner(LayerDeformation::TopRight) + P2D(4, -3));
    EXPECT_TRUE(picture->SetObjectDeformation(1, d, false));
    EXPECT_TRUE(picture->SelectRectangleNow(0, GRect(10, 8, 40, 30), 3));
    picture->SetCurrentLayer(0);
    EXPECT_TRUE(picture->PushDefaultModalSession());
    return picture;
}

std::vector<catalogue::CommandRow> AllRows()
{
    std::vector<catalogue::CommandRow> rows = catalogue::SelectionCommandRows();
    // The temporary list lives until its loop ends, so its rows can be moved out instead of
    // copied.
    for (auto& row : catalogue::PictureCommandRows())
        rows.push_back(std::move(row));
    for (auto& row : catalogue::LayerCommandRows())
        rows.push_back(std::move(row));
    return rows;
}

} // namespace

TEST(PictureCatalogue, EveryCommandIsDoneUndoneAndRedoneByteForByte)
{
    UsePixelMemory();
    const std::vector<catalogue::CommandRow> rows = AllRows();
    for (const catalogue::CommandRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row starts from a new scene, so neither an earlier command nor its undo steps can
        // affect it.
        std::unique_ptr<Picture> picture = MakeCatalogueScene();
        if (row.setup)
            row.setup(*picture);
        const std::string before = Snapshot(*picture);
        // A command that fails here ends the walk and the rows after it are not run; a failed
        // comparison below only reports and goes on.
        ASSERT_TRUE(row.run(*picture));
        const std::string after = Snapshot(*picture);
        EXPECT_NE(FirstDifference(after, before), "same") << "the command changed nothing";
        EXPECT_TRUE(picture->CanUndo());
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same") << "after undo";
        ASSERT_TRUE(picture->Redo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), after), "same") << "after redo";
        // Shows that redo left a step that can be undone again.
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same") << "after the second undo";
    }
}
