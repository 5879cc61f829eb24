// The commands on the whole picture and its layer list: where they put, move, turn, mirror,
// merge, cut and fill, what the undo entry is called, and that a command that cannot be done
// changes nothing and leaves no undo entry.
#include "ActnAddLayer.h"
#include "ActnAddTextLayer.h"
#include "ActnRemoveLayer.h"
#include "Core.h"
#include "Layer.h"
#include "MagicWandParams.h"
#include "Object.h"
#include "PaintEffectDouble.h"
#include "PictureCommands.h"
#include "ScopedPaintColor.h"
#include "ScopedPaintEffectSrv.h"
#include "UndoTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using BV::Picture;
using namespace undotest;

namespace
{

// Temporary files are counted against a number taken before each test, so files that already lie
// in the folder do not matter. The count assumes that nothing else makes or removes such files
// while a test runs.
class WholePictureCommandsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Runs before a test body makes its first picture through Scene.
        UsePixelMemory();
        m_tempFilesBefore = CountTempFiles();
    }

    // A picture of the size with the objects, under a default modal session.
    static std::unique_ptr<Picture> Scene(const GPoint& size, const std::vector<GRect>& objects,
                                          uint32_t seed = 5)
    {
        // Layer 0 is the background and the rectangles become layers 1, 2 and so on, bottom to
        // top. The tests rely on these indices.
        std::unique_ptr<Picture> picture(MakePicture(size, objects, seed));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(picture->PushDefaultModalSession());
        return picture;
    }

    int NewTempFiles() const { return CountTempFiles() - m_tempFilesBefore; }

    int m_tempFilesBefore = 0;
};

// The coordinates are the layer's own, not the picture's: for an object at (10, 8), the pixel (0,
// 0) is the picture's (10, 8). There is no range check here, so the point must lie inside the
// layer.
uint32_t PixelAt(const BV::Layer* layer, int x, int y)
{
    return *layer->GetPixels()->GetPixelPtr(x, y);
}

std::string UndoName(const Picture& picture)
{
    return picture.GetUndoName().GetData();
}

// The layers of the picture by their pointers, bottom to top.
std::vector<const BV::Layer*> Stack(const Picture& picture)
{
    // The pointers do not own the layers and are meant for comparing identity: two equal stacks
    // hold the same layer objects in the same order, not just layers that look alike.
    std::vector<const BV::Layer*> layers;
    for (int i = 0; i < picture.GetLayerCount(); ++i)
        layers.push_back(picture.GetLayer(i));
    return layers;
}

bool LayerPixelsEqual(const BV::Layer* a, const BV::Layer* b)
{
    const PixMapARGB32* p = a->GetPixels();
    const PixMapARGB32* q = b->GetPixels();
    // The sizes come first because the loops below use the bounds of the first map for both.
    // Position, name and transparency are not compared.
    if (p->GetWidth() != q->GetWidth() || p->GetHeight() != q->GetHeight())
        return false;
    for (int y = 0; y < p->GetHeight(); ++y)
        for (int x = 0; x < p->GetWidth(); ++x)
            if (*p->GetPixelPtr(x, y) != *q->GetPixelPtr(x, y))
                return false;
    return true;
}

// An object that counts its destruction.
class CountedObject : public BV::Object
{
  public:
    CountedObject(const GPoint& position, const GPoint& size, Picture* owner, int& deleted)
        : BV::Object(position, size, owner), m_deleted(deleted)
    {
    }
    ~CountedObject() override { ++m_deleted; }

  private:
    int& m_deleted;
};

} // namespace

TEST_F(WholePictureCommandsTest, EveryCommandNamesItsUndoEntry)
{
    // Cut on the background and the fill need a paint effect; without an effect service Cut fails,
    // as a later test shows.
    ScopedPaintEffectSrv effects;
    // Copied into the fill case below. The point filled there, (0, 19), lies outside both objects,
    // so the background is hit.
    MagicWandParams params;
    struct Case
    {
        const char* caption;
        std::function<bool(Picture&)> run;
    };
    const std::vector<Case> cases = {
        {"Paste object",
         [](Picture& p) {
             // The command takes over the new object, so nothing here deletes it, whether the
             // command succeeds or fails.
             return PictureCommands::AddLayer(p, new BV::Object(GPoint(), GPoint(4, 4), &p), false, 1, 1, -1);
         }},
        {"Apply shadow", [](Picture& p)
         { return PictureCommands::AddShadow(p, new BV::Object(GPoint(), GPoint(4, 4), &p), 1); }},
        {"Scale image", [](Picture& p) { return PictureCommands::ScalePicture(p, GPoint(10, 10), 0); }},
        {"Page size",
         [](Picture& p) { return PictureCommands::ResizePicture(p, GPoint(30, 30), 0, GColor(0u)); }},
        {"Crop tool", [](Picture& p) { return PictureCommands::CropPicture(p, GRect(1, 1, 10, 10)); }},
        {"Rotate image", [](Picture& p) { return PictureCommands::Rotate(p, 0, 0, 0.5); }},
        {"Rotate image", [](Picture& p) { return PictureCommands::RotateLeft90(p); }},
        {"Rotate image", [](Picture& p) { return PictureCommands::RotateRight90(p); }},
        {"Rotate image", [](Picture& p) { return PictureCommands::Rotate180(p); }},
        {"Mirror image", [](Picture& p) { return PictureCommands::FlipHorizontal(p); }},
        {"Mirror image", [](Picture& p) { return PictureCommands::FlipVertical(p); }},
        {"Move object", [](Picture& p) { return PictureCommands::CreateObjectFromSelection(p); }},
        {"Object from image", [](Picture& p) { return PictureCommands::CreateObjectFromBackground(p); }},
        {"Duplicate object",
         [](Picture& p) { return PictureCommands::CreateObjectFromObject(p, 1, 3, 0, 1); }},
        {"Object arrangement", [](Picture& p) { return PictureCommands::ChangeLayerOrder(p, 1, 2); }},
        {"Delete object", [](Picture& p) { return PictureCommands::DeleteLayer(p, p.GetLayer(2)); }},
        {"Merge object", [](Picture& p) { return PictureCommands::MergeLayer(p, p.GetLayer(1)); }},
        {"Merge all objects", [](Picture& p) { return PictureCommands::MergeAllLayers(p); }},
        {"Cut", [](Picture& p) { return PictureCommands::Cut(p); }},
        {"Fill tool",
         [params](Picture& p) { return PictureCommands::FloodFill(p, true, GPoint(0, 19), params, 0, 0); }},
        {"new text object", [](Picture& p)
         { return p.Execute(new ActnAddTextLayer(&p, new BV::Object(GPoint(), GPoint(3, 3), &p))); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        // Each case gets a fresh picture, since the commands change its size and its layers. Two
        // objects are needed: one case moves layer 1 up by one, another deletes layer 2.
        std::unique_ptr<Picture> picture = Scene(GPoint(20, 20), {GRect(2, 2, 8, 8), GRect(9, 9, 15, 15)});
        // Needed by the "Move object" case, as making an object from an empty selection fails. The
        // other cases run with the selection in place too.
        ASSERT_TRUE(picture->SelectRectangleNow(0, GRect(1, 1, 6, 6), 0));
        ASSERT_TRUE(c.run(*picture));
        EXPECT_EQ(UndoName(*picture), c.caption);
    }
}

// The command returns true even where the object cannot move any further, so the return value does
// not tell whether there is an undo entry; the test checks the two separately. Index 0 stays the
// background in each row: "to the bottom" means index 1.
TEST_F(WholePictureCommandsTest, ChangeLayerOrderMovesTheObjectOrDoesNothingAtTheEnds)
{
    struct Case
    {
        int index;
        unsigned char how;
        std::vector<int> order; // old indices, bottom to top, afterwards
        bool undoEntry;
    };
    const std::vector<Case> cases = {
        {1, 0, {0, 2, 3, 1}, true},  // to the top
        {3, 1, {0, 3, 1, 2}, true},  // to the bottom of the objects
        {1, 2, {0, 2, 1, 3}, true},  // one up
        {3, 3, {0, 1, 3, 2}, true},  // one down
        {3, 2, {0, 1, 2, 3}, false}, // one up from the top
        {1, 3, {0, 1, 2, 3}, false}, // one down from the lowest object
        {3, 0, {0, 1, 2, 3}, true},  // to the top from the top: a step that changes nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("index " + std::to_string(c.index) + ", how " + std::to_string(c.how));
        std::unique_ptr<Picture> picture =
            Scene(GPoint(30, 30), {GRect(0, 0, 10, 10), GRect(5, 5, 15, 15), GRect(10, 10, 20, 20)});
        const std::vector<const BV::Layer*> before = Stack(*picture);
        ASSERT_TRUE(PictureCommands::ChangeLayerOrder(*picture, c.index, c.how));
        // Turns the old indices into pointers: for the first row, {0, 2, 3, 1} becomes before[0],
        // before[2], before[3], before[1], so layer 1 has gone to the top and the two above it
        // have each moved down by one.
        std::vector<const BV::Layer*> expected;
        for (int i : c.order)
            expected.push_back(before[i]);
        EXPECT_EQ(Stack(*picture), expected);
        // The scene starts without undo entries, so this answer depends on the command just run.
        EXPECT_EQ(picture->CanUndo(), c.undoEntry);
        if (!c.undoEntry)
            continue;
        // Comparing pointers shows that undo and redo move the same layer objects about and do not
        // replace them with copies.
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(Stack(*picture), before);
        ASSERT_TRUE(picture->Redo());
        EXPECT_EQ(Stack(*picture), expected);
    }
}

// The windows repaint the reported area: it must hold the moved object after doing and undoing.
TEST_F(WholePictureCommandsTest, ChangeLayerOrderReportsTheMovedObjectEitherWay)
{
    std::unique_ptr<Picture> picture =
        Scene(GPoint(40, 40), {GRect(0, 0, 10, 10), GRect(12, 12, 20, 20), GRect(30, 30, 38, 38)});
    // Taken before the command: afterwards index 1 belongs to the object that lay above, at (12,
    // 12, 20, 20).
    const GRect moved = picture->GetLayer(1)->GetRect();
    ASSERT_TRUE(PictureCommands::ChangeLayerOrder(*picture, 1, 0));
    // The pointer is kept across the undo below. An undone action stays alive in the redo list
    // until a new command drops that list, and no command follows here.
    const PictureAction* action = picture->GetTopModalSession()->GetUndoList().back();
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step == 0 ? "done" : "undone");
        const OperationTargetRects rects = action->GetTargetRects();
        // Must hold before the at() below, which throws for a missing key.
        ASSERT_EQ(rects.count(otPicture), 1u);
        EXPECT_TRUE(GRect(rects.at(otPicture)).Contains(moved));
        // Undoing once is enough: the second round asks the same action again, now in its undone
        // state.
        if (step == 0)
        {
            ASSERT_TRUE(picture->Undo());
        }
    }
}

// Unlike an object that is already at its end, which counts as success without an entry, the
// background makes the command return false. The snapshot covers the picture's state as well as
// its pixels.
TEST_F(WholePictureCommandsTest, ChangeLayerOrderOfTheBackgroundFailsWithoutAnEntry)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(30, 30), {GRect(0, 0, 10, 10), GRect(5, 5, 15, 15)});
    const std::string before = Snapshot(*picture);
    EXPECT_FALSE(PictureCommands::ChangeLayerOrder(*picture, 0, 0));
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_FALSE(picture->CanUndo());
}

TEST_F(WholePictureCommandsTest, AddLayerKeepsTheLayerInsideWhenAskedAndPutsItWhereTheIndexSays)
{
    struct Case
    {
        GPoint size;
        bool keepInside;
        GPoint at;
        GPoint expected;
    };
    // The picture is 100 x 100, so a 50 x 50 layer may start at 0 to 50 on each axis: 90 becomes
    // 50, and -5 becomes 0. For a width of 150 the upper bound is 100 - 150 = -50. An x of 10 is
    // not below 0 but is above -50, so it becomes -50, while an x of -10 is below 0 and becomes 0.
    const std::vector<Case> cases = {
        {GPoint(50, 50), true, GPoint(90, 20), GPoint(50, 20)},
        {GPoint(50, 50), true, GPoint(-5, 70), GPoint(0, 50)},
        {GPoint(50, 50), false, GPoint(90, -5), GPoint(90, -5)},
        // Wider than the picture: the lower bound is tested first, so the layer overhangs on the left.
        {GPoint(150, 20), true, GPoint(10, 10), GPoint(-50, 10)},
        {GPoint(150, 20), true, GPoint(-10, 10), GPoint(0, 10)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        std::unique_ptr<Picture> picture = Scene(GPoint(100, 100), {GRect(0, 0, 10, 10)});
        // Starts at (3, 3), a place that no row expects, so a layer the command failed to move
        // would be noticed.
        BV::Object* layer = new BV::Object(GPoint(3, 3), c.size, picture.get());
        ASSERT_TRUE(PictureCommands::AddLayer(*picture, layer, c.keepInside, c.at.x, c.at.y, -1));
        ASSERT_EQ(picture->GetLayerCount(), 3);
        EXPECT_EQ(picture->GetLayer(2), layer); // -1: on top
        EXPECT_EQ(layer->GetPosition(), c.expected);
        // The corners move with it.
        EXPECT_EQ(layer->GetDeformation().GetBounds().GetTopLeft(), c.expected);
        // The command also makes the new layer current; a new scene has the background as its
        // current layer.
        EXPECT_EQ(picture->GetCurrentLayerIndex(), 2);
    }
}

// Follows the ownership of an added layer through undo, redo and undo. The layer must outlive its
// removal from the picture, because redo puts the same object back.
TEST_F(WholePictureCommandsTest, AddLayerUndoTakesTheLayerOutAndMakesThePreviousLayerCurrent)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(40, 40), {GRect(0, 0, 10, 10), GRect(5, 5, 15, 15)});
    // The new layer goes to index 1 and becomes current there, so undo has to restore a different
    // index, 2.
    picture->SetCurrentLayer(2);
    int deleted = 0;
    CountedObject* layer = new CountedObject(GPoint(), GPoint(8, 8), picture.get(), deleted);
    const BV::Layer* top = picture->GetLayer(2);
    ASSERT_TRUE(PictureCommands::AddLayer(*picture, layer, false, 4, 4, 1));
    EXPECT_EQ(picture->GetLayer(1), layer);
    // Inserting at 1 pushes the layers from there upwards by one, so the former top goes from 2 to
    // 3.
    EXPECT_EQ(picture->GetLayer(3), top);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 1);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetLayerCount(), 3);
    // The layer is out of the picture but still alive, held by the undone action; that is why its
    // pointer can still be used here and after the redo.
    EXPECT_EQ(picture->IndexOfLayer(layer), -1);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 2);
    EXPECT_EQ(deleted, 0);
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(picture->GetLayer(1), layer);
    // The second undo hands the layer back to the action. Had the action stayed done, the picture
    // would hold the layer and the next command would not delete it.
    ASSERT_TRUE(picture->Undo());
    // The undone action owns the layer: a new command drops the redo list and with it the layer.
    ASSERT_TRUE(PictureCommands::FlipHorizontal(*picture));
    EXPECT_EQ(deleted, 1);
}

TEST_F(WholePictureCommandsTest, AddLayerActionDeletesOnlyALayerOutsideThePicture)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(20, 20), {});
    int deleted = 0;
    {
        // The action lives on the stack and is driven directly, not through Execute, so its
        // destructor runs at the closing brace and the test can see what it does with the layer.
        ActnAddLayer action(picture.get(), new CountedObject(GPoint(), GPoint(4, 4), picture.get(), deleted),
                            1, 0, 0);
        ASSERT_TRUE(action.Prepare());
        // Toggle puts the layer into the picture, which then owns it. The end of the block must
        // therefore leave the count at 0 and the picture with two layers.
        ASSERT_TRUE(action.Toggle());
        EXPECT_EQ(picture->GetCurrentLayerIndex(), 0); // make-current not set
    }
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(picture->GetLayerCount(), 2);
    {
        ActnAddLayer action(picture.get(), new CountedObject(GPoint(), GPoint(4, 4), picture.get(), deleted),
                            1, 0, 0);
        // Prepared but not toggled: this layer has not entered the picture, so the action still
        // owns it and deletes it at the end of the block.
        ASSERT_TRUE(action.Prepare());
    }
    // The counter is shared by both blocks, so 1 means that the second object went and the first
    // did not.
    EXPECT_EQ(deleted, 1);
}

TEST_F(WholePictureCommandsTest, AddLayerWithoutALayerOrAFullIndexFailsWithoutAnEntry)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(20, 20), {});
    // A null layer is refused by both commands with a plain false, and no empty entry is left in
    // the undo list.
    EXPECT_FALSE(PictureCommands::AddLayer(*picture, nullptr, true, 0, 0, -1));
    EXPECT_FALSE(PictureCommands::AddShadow(*picture, nullptr, 1));
    // The background's place is refused; the refused layer goes with the action.
    int deleted = 0;
    // Index 0 belongs to the background. The caller has given the object away even though the
    // command fails, and must not delete it again.
    EXPECT_FALSE(PictureCommands::AddLayer(
        *picture, new CountedObject(GPoint(), GPoint(4, 4), picture.get(), deleted), false, 0, 0, 0));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(picture->GetLayerCount(), 1);
    EXPECT_FALSE(picture->CanUndo());
}

// The text layer takes no index: with a background and two objects below it, it lands at 3.
TEST_F(WholePictureCommandsTest, TextLayerGoesOnTopAndUndoMakesThePreviousLayerCurrent)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(20, 20), {GRect(0, 0, 5, 5), GRect(5, 5, 9, 9)});
    // Neither the background nor the top object, so undo has to restore the remembered index 1;
    // falling back to index 0 or to the top layer, 2, would be noticed.
    picture->SetCurrentLayer(1);
    BV::Object* text = new BV::Object(GPoint(), GPoint(6, 3), picture.get());
    ASSERT_TRUE(picture->Execute(new ActnAddTextLayer(picture.get(), text)));
    EXPECT_EQ(picture->GetLayer(3), text);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 3);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetLayerCount(), 3);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 1);
}

// The sides differ, so a quarter turn must swap them: 6 x 4 becomes 4 x 6. A right turn takes the
// top-left pixel to the top-right corner, x = 4 - 1 = 3 and y = 0; a left turn takes it to the
// bottom-left corner, x = 0 and y = 6 - 1 = 5.
TEST_F(WholePictureCommandsTest, QuarterAndHalfTurnsAndMirrorsMoveTheCornersWhereTheySay)
{
    // A 6 x 4 background: the pixel at the top-left corner goes to the corner named.
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, as these five commands take nothing but the picture.
        bool (*run)(Picture&);
        GPoint size;
        GPoint corner;
    };
    const std::vector<Case> cases = {
        {"right", PictureCommands::RotateRight90, GPoint(4, 6), GPoint(3, 0)},
        {"left", PictureCommands::RotateLeft90, GPoint(4, 6), GPoint(0, 5)},
        {"half", PictureCommands::Rotate180, GPoint(6, 4), GPoint(5, 3)},
        {"horizontal", PictureCommands::FlipHorizontal, GPoint(6, 4), GPoint(5, 0)},
        {"vertical", PictureCommands::FlipVertical, GPoint(6, 4), GPoint(0, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Picture> picture = Scene(GPoint(6, 4), {});
        // Read before the command, which rearranges the pixels of this layer.
        const uint32_t topLeft = PixelAt(picture->GetLayer(0), 0, 0);
        const std::string before = Snapshot(*picture);
        ASSERT_TRUE(c.run(*picture));
        ASSERT_EQ(picture->GetSize(), c.size);
        EXPECT_EQ(PixelAt(picture->GetLayer(0), c.corner.x, c.corner.y), topLeft);
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    }
}

// A deleted object is kept in a temporary file that belongs to the action. The file must last as
// long as the action can still be undone or redone, and must not outlive it.
TEST_F(WholePictureCommandsTest, DeleteLayerKeepsTheObjectInOneTemporaryFileThatGoesWithTheAction)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(30, 30), {GRect(0, 0, 10, 10), GRect(5, 5, 15, 15)});
    ASSERT_TRUE(PictureCommands::DeleteLayer(*picture, picture->GetLayer(1)));
    EXPECT_EQ(picture->GetLayerCount(), 2);
    EXPECT_EQ(NewTempFiles(), 1);
    // Three rounds, so that a file added or dropped by an undo or a redo would show in the count.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(picture->Undo());
        ASSERT_TRUE(picture->Redo());
    }
    EXPECT_EQ(NewTempFiles(), 1);
    // Destroys the picture together with its undo list. The last round ended with a redo, so the
    // deleting action is in its done state when it goes.
    picture.reset();
    EXPECT_EQ(NewTempFiles(), 0);

    // An action that is never executed deletes its file as well.
    std::unique_ptr<Picture> other = Scene(GPoint(30, 30), {GRect(0, 0, 10, 10)});
    {
        ActnRemoveLayer action(other.get(), 1);
        ASSERT_TRUE(action.Prepare());
        // The file is already there after Prepare, before any layer has been removed.
        EXPECT_EQ(NewTempFiles(), 1);
        // The object is 10 x 10 with four bytes to a pixel, 400 bytes; the reported size must be
        // above that.
        EXPECT_GT(action.GetMemorySize(), 10 * 10 * 4);
    }
    EXPECT_EQ(NewTempFiles(), 0);
}

TEST_F(WholePictureCommandsTest, DeleteLayerOfTheBackgroundOrOfAStrangerFailsWithoutAFile)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(30, 30), {GRect(0, 0, 10, 10)});
    // Names the picture as its owner but was not inserted, so it has no index there. It lives on
    // the stack, so a refused command must not delete it.
    BV::Object stranger(GPoint(), GPoint(4, 4), picture.get());
    const std::string before = Snapshot(*picture);
    EXPECT_FALSE(PictureCommands::DeleteLayer(*picture, picture->GetLayer(0)));
    EXPECT_FALSE(PictureCommands::DeleteLayer(*picture, &stranger));
    EXPECT_FALSE(PictureCommands::DeleteLayer(*picture, nullptr));
    // Merging shares the rule: there is nothing below the background to merge it into.
    EXPECT_FALSE(PictureCommands::MergeLayer(*picture, picture->GetLayer(0)));
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_EQ(NewTempFiles(), 0);
}

// Cut depends on the current layer: an object is removed as a whole, while on the background the
// pixels are blackened, as the next test shows.
TEST_F(WholePictureCommandsTest, CutOfAnObjectRemovesItAndUndoBringsItBackAtItsIndexAsCurrent)
{
    std::unique_ptr<Picture> picture =
        Scene(GPoint(30, 30), {GRect(0, 0, 10, 10), GRect(5, 5, 15, 15), GRect(10, 10, 20, 20)});
    picture->SetCurrentLayer(2);
    // Records the current index, the layer order and the pixels, so the comparison after the undo
    // also shows that the object is back at index 2.
    const std::string object = ContentSnapshot(*picture);
    const BV::Layer* background = picture->GetLayer(0);
    const uint32_t corner = PixelAt(background, 0, 0);
    ASSERT_TRUE(PictureCommands::Cut(*picture));
    EXPECT_EQ(picture->GetLayerCount(), 3);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 0);
    // The object was cut, so the background keeps its pixels, although it is the current layer
    // afterwards.
    EXPECT_EQ(PixelAt(background, 0, 0), corner);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 2);
    EXPECT_EQ(FirstDifference(ContentSnapshot(*picture), object), "same");
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(picture->GetLayerCount(), 3);
}

// The current layer is the background, since the scene does not choose another. The fill needs the
// effect service that is set up here.
TEST_F(WholePictureCommandsTest, CutOnTheBackgroundBlackensTheSelectionOrTheWholePicture)
{
    ScopedPaintEffectSrv effects;
    for (const bool selected : {true, false})
    {
        SCOPED_TRACE(selected ? "with a selection" : "without a selection");
        // The object overlaps the cut area in both rounds. With the selection they share (4, 3) to
        // (5, 5), so the later check that the object is untouched means something.
        std::unique_ptr<Picture> picture = Scene(GPoint(20, 16), {GRect(0, 0, 5, 5)});
        const GRect area = selected ? GRect(4, 3, 12, 9) : GRect(0, 0, 20, 16);
        if (selected)
        {
            ASSERT_TRUE(picture->SelectRectangleNow(0, area, 0));
        }
        // A copy of the picture from before, because single pixels must be looked up in it; the
        // snapshot is one string and serves just for the comparison after the undo.
        std::unique_ptr<Picture> old(picture->Clone());
        const std::string before = Snapshot(*picture);
        ASSERT_TRUE(PictureCommands::Cut(*picture));
        const BV::Layer* background = picture->GetLayer(0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
            {
                // Inside the area opaque black is expected, with the alpha in the top byte, so the
                // cut leaves no transparent hole in the background.
                const uint32_t expected =
                    area.Contains(GPoint(x, y)) ? 0xff000000u : PixelAt(old->GetLayer(0), x, y);
                ASSERT_EQ(PixelAt(background, x, y), expected) << x << ", " << y;
            }
        // The object is not touched.
        EXPECT_TRUE(LayerPixelsEqual(picture->GetLayer(1), old->GetLayer(1)));
        const OperationTargetRects rects =
            picture->GetTopModalSession()->GetUndoList().back()->GetTargetRects();
        ASSERT_EQ(rects.count(otLayer), 1u);
        // The reported rectangle is the area that was cut, not the whole layer, unless nothing was
        // selected.
        EXPECT_EQ(GRect(rects.at(otLayer)), area);
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    }
}

// A fill that cannot get its paint effect fails: no undo entry, nothing changed.
TEST_F(WholePictureCommandsTest, CutOnTheBackgroundWithoutThePaintEffectFailsWithoutAnEntry)
{
    struct Case
    {
        const char* name;
        // Gets both the picture and the service double, as one case spoils the service and the
        // other the layer.
        std::function<void(Picture&, ScopedPaintEffectSrv&)> prepare;
    };
    const std::vector<Case> cases = {
        {"no effect is made", [](Picture&, ScopedPaintEffectSrv& s) { s.refuse = true; }},
        {"another effect is attached", [](Picture& p, ScopedPaintEffectSrv&)
         { ASSERT_TRUE(p.GetLayer(0)->AttachEffect(PaintEffectDouble::Create(), 0)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new double for each case, so that the refusal set in the first does not carry over to
        // the second.
        ScopedPaintEffectSrv effects;
        std::unique_ptr<Picture> picture = Scene(GPoint(20, 16), {});
        c.prepare(*picture, effects);
        // Taken after prepare, so that whatever the case itself changed does not count as a
        // difference.
        const std::string before = Snapshot(*picture);
        EXPECT_FALSE(PictureCommands::Cut(*picture));
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
        EXPECT_FALSE(picture->CanUndo());
        EXPECT_EQ(NewTempFiles(), 0);
    }
    // Without any effect service at all.
    std::unique_ptr<Picture> picture = Scene(GPoint(20, 16), {});
    // The doubles of the loop have gone with their scopes. This confirms that no service is left,
    // so the failure below has that cause.
    ASSERT_EQ(Core::GetEffectSrv(), nullptr);
    EXPECT_FALSE(PictureCommands::Cut(*picture));
    EXPECT_FALSE(picture->CanUndo());
}

// FlattenLayers, run on a copy, serves as the reference, so the test needs no blending arithmetic
// of its own.
TEST_F(WholePictureCommandsTest, MergeAllLayersGivesWhatFlatteningGivesAndUndoBringsTheObjectsBack)
{
    // The first object reaches over the top-left edge and the third over the bottom-right edge of
    // the 30 x 24 picture, so clipping is compared as well.
    std::unique_ptr<Picture> picture =
        Scene(GPoint(30, 24), {GRect(-4, -3, 10, 8), GRect(5, 5, 15, 15), GRect(20, 12, 36, 30)});
    picture->GetLayer(2)->SetTransparency(40);
    picture->SetCurrentLayer(3);
    // Cloned after the transparency is set; otherwise the copy would flatten a different picture.
    std::unique_ptr<Picture> flat(picture->Clone());
    ASSERT_TRUE(flat->FlattenLayers());
    // The current index, 3, is part of this record. Merging leaves just layer 0, so undo must
    // restore the index along with the objects.
    const std::string before = ContentSnapshot(*picture);
    ASSERT_TRUE(PictureCommands::MergeAllLayers(*picture));
    ASSERT_EQ(picture->GetLayerCount(), 1);
    EXPECT_TRUE(LayerPixelsEqual(picture->GetLayer(0), flat->GetLayer(0)));
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(ContentSnapshot(*picture), before), "same");
}

// With nothing to merge the command still succeeds and the picture stays as it was. Whether it
// leaves an undo entry is not checked.
TEST_F(WholePictureCommandsTest, MergeAllLayersOfTheBackgroundAloneSucceeds)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(10, 10), {});
    const std::string before = Snapshot(*picture);
    EXPECT_TRUE(PictureCommands::MergeAllLayers(*picture));
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
}

TEST_F(WholePictureCommandsTest, MergeLayerOfAnObjectOverTheEdgeChangesOnlyThePartInside)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(30, 24), {GRect(-10, -8, 20, 12), GRect(25, 20, 40, 30)});
    picture->SetCurrentLayer(1);
    std::unique_ptr<Picture> old(picture->Clone());
    const BV::Layer* object = picture->GetLayer(1);
    // Read now, because merging takes the object out of the picture. The layer point (12, 10) lies
    // at (12 - 10, 10 - 8) in the picture.
    const uint32_t objectPixel = PixelAt(object, 12, 10); // at (2, 2) in the picture
    const std::string before = Snapshot(*picture);
    ASSERT_TRUE(PictureCommands::MergeLayer(*picture, picture->GetLayer(1)));
    ASSERT_EQ(picture->GetLayerCount(), 2);
    // The painted pixels are opaque, so the merged result is the object's colour itself and not a
    // mixture.
    EXPECT_EQ(PixelAt(picture->GetLayer(0), 2, 2), objectPixel);
    // The point (25, 15) is outside both objects: the first ends at x = 20 and y = 12, and the
    // second begins at y = 20.
    EXPECT_EQ(PixelAt(picture->GetLayer(0), 25, 15), PixelAt(old->GetLayer(0), 25, 15));
    const OperationTargetRects rects = picture->GetTopModalSession()->GetUndoList().back()->GetTargetRects();
    ASSERT_EQ(rects.count(otLayer), 1u);
    // The object's rectangle (-10, -8, 20, 12) cut to the picture (0, 0, 30, 24) gives (0, 0, 20,
    // 12).
    EXPECT_EQ(GRect(rects.at(otLayer)), GRect(0, 0, 20, 12));
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
}

TEST_F(WholePictureCommandsTest, FloodFillFillsTheObjectHitOrTheBackground)
{
    ScopedPaintEffectSrv effects;
    MagicWandParams everything;
    // With the widest tolerances the varied colours of a painted layer count as alike, so the fill
    // reaches the pixel (0, 0) from either point.
    everything.tolerance1 = everything.tolerance2 = everything.tolerance3 = 255;
    const ScopedPaintColor paint(GColor(0, 0, 0, 255));
    // The object covers (10, 8) to (20, 16): the first point hits it, the second falls beside it
    // on the background.
    for (const GPoint at : {GPoint(12, 10), GPoint(2, 2)})
    {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        std::unique_ptr<Picture> picture = Scene(GPoint(30, 24), {GRect(10, 8, 20, 16)});
        std::unique_ptr<Picture> old(picture->Clone());
        const bool onObject = at.x >= 10;
        const std::string before = Snapshot(*picture);
        ASSERT_TRUE(PictureCommands::FloodFill(*picture, true, at, everything, 0, 0));
        // Layer 1 is the object and layer 0 the background, so 1 - filled is the layer that must
        // keep its colours.
        const int filled = onObject ? 1 : 0;
        EXPECT_EQ(PixelAt(picture->GetLayer(filled), 0, 0), 0xff000000u);
        EXPECT_EQ(PixelAt(picture->GetLayer(1 - filled), 0, 0), PixelAt(old->GetLayer(1 - filled), 0, 0));
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    }
}

TEST_F(WholePictureCommandsTest, FloodFillNotAppliedFailsWithoutAnEntry)
{
    // The effect service is present, so its absence cannot be what makes the fill fail.
    ScopedPaintEffectSrv effects;
    std::unique_ptr<Picture> picture = Scene(GPoint(30, 24), {});
    const std::string before = Snapshot(*picture);
    // The second argument is false here and true in the fills that succeed.
    EXPECT_FALSE(PictureCommands::FloodFill(*picture, false, GPoint(3, 3), MagicWandParams(), 0, 0));
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_FALSE(picture->CanUndo());
}

TEST_F(WholePictureCommandsTest, ObjectFromSelectionGoesAboveTheCurrentLayerAndClearsTheSelection)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(30, 24), {GRect(0, 0, 5, 5), GRect(20, 20, 25, 24)});
    // With layer 1 current the new object must go to index 2, which pushes the former top object
    // to 3.
    picture->SetCurrentLayer(1);
    ASSERT_TRUE(picture->SelectRectangleNow(0, GRect(6, 4, 16, 12), 0));
    const std::string before = Snapshot(*picture);
    ASSERT_TRUE(PictureCommands::CreateObjectFromSelection(*picture));
    ASSERT_EQ(picture->GetLayerCount(), 4);
    EXPECT_EQ(picture->GetLayer(2)->GetRect(), GRect(6, 4, 16, 12));
    // The pixels come from the background although an object is current. That object, (0, 0, 5,
    // 5), does not reach the selection, and the new object's (0, 0) is the background's (6, 4).
    EXPECT_EQ(PixelAt(picture->GetLayer(2), 0, 0), PixelAt(picture->GetLayer(0), 6, 4));
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 2);
    EXPECT_FALSE(picture->HasSelection());
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
}

TEST_F(WholePictureCommandsTest, ObjectsFromNothingFailWithoutAnEntry)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(30, 24), {GRect(0, 0, 5, 5)});
    const std::string before = Snapshot(*picture);
    EXPECT_FALSE(PictureCommands::CreateObjectFromSelection(*picture)); // empty selection
    // The picture has the layers 0 and 1, so 2 is one past the end. The -1 in the next call is no
    // layer either; it does not mean the top one, as it does for the index of AddLayer.
    EXPECT_FALSE(PictureCommands::CreateObjectFromObject(*picture, 2, 2, 0, 1));
    EXPECT_FALSE(PictureCommands::CreateObjectFromObject(*picture, -1, 2, 0, 1));
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_FALSE(picture->CanUndo());
}

// The copy of the background goes in directly above it, at index 1, and moves the existing object
// from 1 to 2 without replacing it.
TEST_F(WholePictureCommandsTest, ObjectFromBackgroundIsTheLowestObjectAndCurrent)
{
    std::unique_ptr<Picture> picture = Scene(GPoint(30, 24), {GRect(0, 0, 5, 5)});
    const BV::Layer* object = picture->GetLayer(1);
    ASSERT_TRUE(PictureCommands::CreateObjectFromBackground(*picture));
    ASSERT_EQ(picture->GetLayerCount(), 3);
    EXPECT_EQ(picture->GetLayer(2), object);
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 1);
    // The new object has the size of the whole background, not that of a selection.
    EXPECT_EQ(picture->GetLayer(1)->GetSize(), GPoint(30, 24));
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetLayerCount(), 2);
    // The background was current before, as the scene does not choose a layer, so undo goes back
    // to 0.
    EXPECT_EQ(picture->GetCurrentLayerIndex(), 0);
}
