// The picture's undo history: executing, undoing and redoing actions with their backups, the
// trimming by steps and by memory, the deformation-base wrapper, failures that must leave the
// picture as it was, and the stack of modal sessions with the session service.
#include "ActnCropPicture.h"
#include "ActnPictureChanged.h"
#include "ActnRotatePicture.h"
#include "ActnScalePicture.h"
#include "CalcReversePicOp.h"
#include "Core.h"
#include "CoreHost.h"
#include "DefaultModalSession.h"
#include "LayerDeformation.h"
#include "PicOpCropPicture.h"
#include "PicOpScalePicture.h"
#include "SessionSrv.h"
#include "UndoTestSupport.h"
#include "msgbox.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using BV::Picture;
using namespace undotest;

namespace
{

// Temporary files are counted against a baseline, so what was lying in the directory before a test
// does not disturb its counts.
class UndoTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        UsePixelMemory();
        m_tempFilesBefore = CountTempFiles();
    }
    // A test that installs a session service keeps it as a local of its own body, gone by the time
    // this runs. Clearing the pointer here keeps the next test from reaching a dead service, also
    // when an ASSERT left the body early.
    void TearDown() override { Core::SetSessionSrv(nullptr); }

    // Temporary files made since the test began.
    int NewTempFiles() const { return CountTempFiles() - m_tempFilesBefore; }

    int m_tempFilesBefore = 0;
};

// Counts the picture-changed reports and remembers the last action's name.
class ChangeCounter : public BV::PictureChangedCallback
{
  public:
    // The count is held by reference because the tests hand the counter over to the picture and
    // keep no pointer to ask it later.
    explicit ChangeCounter(int& count) : m_count(count) {}
    // Which picture or action is reported plays no part: do, undo and redo each simply add one.
    void Invoke(Picture*, PictureAction*) override { ++m_count; }

  private:
    int& m_count;
};

// A picture with a default modal session, two objects (the first one deformed, so it has
// undeformed pixels) and a selection.
std::unique_ptr<Picture> MakeScene()
{
    // Layer 0 is the background; the two rectangles become layers 1 and 2, the indices the tests
    // use.
    std::unique_ptr<Picture> picture(
        MakePicture(GPoint(64, 48), {GRect(5, 4, 25, 20), GRect(30, 20, 52, 40)}, 11));
    LayerDeformation d = picture->GetLayer(1)->GetDeformation();
    // One corner moves 4 to the right and 3 up, so the object is no longer a plain rectangle and
    // snapshots also cover a deformation that undo must restore.
    d.SetCorner(LayerDeformation::TopRight, d.GetCorner(LayerDeformation::TopRight) + P2D(4, -3));
    EXPECT_TRUE(picture->SetObjectDeformation(1, d, false));
    EXPECT_TRUE(picture->SelectRectangleNow(0, GRect(10, 8, 40, 30), 3));
    // The session comes last, so the deformation and the selection are set up before there is an
    // undo list and each test starts with an empty history.
    EXPECT_TRUE(picture->PushDefaultModalSession());
    return picture;
}

// Moves the object at the index by an offset, backwards when reversed; fails while told to.
class MoveByOp : public CalcReversePicOp
{
  public:
    // The flag is read through its pointer at every run, not copied, so a test can let the action
    // succeed first and make its undo fail later. Null means it fails only when the object is
    // missing. The flag must live as long as the action can run.
    MoveByOp(Picture* picture, int index, const GPoint& offset, const bool* fail = nullptr)
        : CalcReversePicOp(picture), m_index(index), m_offset(offset), m_fail(fail)
    {
    }
    OperationTarget GetTarget() const override { return otLayer; }
    int GetLayerIndex() const override { return m_index; }
    ClipRect GetTargetRect() const override { return ClipRect(); }
    bool Execute(bool reverse) override
    {
        BV::Layer* layer = m_picture->GetObject(m_index);
        // Both checks come before any change, so a failing move leaves the object where it was.
        if (!layer || (m_fail && *m_fail))
            return false;
        const GPoint p = layer->GetPosition();
        // Integer offsets cancel exactly: with the offset (3, 4) a layer at (30, 20) goes to (33,
        // 24), and the reversed run brings it back to (30, 20).
        layer->SetPosition(reverse ? GPoint(p.x - m_offset.x, p.y - m_offset.y)
                                   : GPoint(p.x + m_offset.x, p.y + m_offset.y),
                           true);
        return true;
    }

  private:
    int m_index;
    GPoint m_offset;
    const bool* m_fail;
};

// The lambda copies index, rectangle and colour, because the action calls it to make its operation
// when this function has already returned. A fill changes pixels, so on the undo list it holds two
// files, which the file counts in the tests build on.
TestAction* Fill(Picture* picture, int index, const GRect& rect, uint32_t colour, const char* name = "Fill")
{
    return new TestAction(picture, {[=](Picture* p) { return new FillRectOp(p, index, rect, colour); }},
                          name);
}

// Gives -1 when the file cannot be examined, which keeps that case apart from an empty file with
// size 0.
int64_t FileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// The bytes of all the program's temporary files.
int64_t TempBytes()
{
    // This sum has no baseline, unlike NewTempFiles, so comparing it with an action's size only
    // works while no other history holds files.
    int64_t sum = 0;
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test.
    for (const auto& entry : std::filesystem::directory_iterator(GetTempDir().GetData()))
        if (entry.path().filename().string().rfind("~brovista", 0) == 0)
            sum += FileSize(entry.path().string());
    return sum;
}

} // namespace

TEST_F(UndoTest, WithoutModalSessionNothingIsExecuted)
{
    // MakePicture pushes no session, so there is no undo list that could take an action.
    std::unique_ptr<Picture> picture(MakePicture(GPoint(8, 8), {}, 1));
    const std::string before = Snapshot(*picture);
    // The test keeps no pointer to the action: Execute takes it over even when it refuses it.
    EXPECT_FALSE(picture->Execute(Fill(picture.get(), 0, GRect(0, 0, 4, 4), 0xff00ff00u)));
    EXPECT_FALSE(picture->Execute(nullptr));
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_FALSE(picture->CanRedo());
    EXPECT_TRUE(picture->GetUndoName().IsEmpty());
    EXPECT_TRUE(picture->GetRedoName().IsEmpty());
    EXPECT_FALSE(picture->Undo());
    EXPECT_FALSE(picture->Redo());
    // With no session on the stack there is nothing to end, and that counts as success.
    EXPECT_TRUE(picture->PopModalSession(Picture::PopAsk));
    EXPECT_EQ(NewTempFiles(), 0);
}

TEST_F(UndoTest, ScaleCropRotateUndoAndRedoGiveEachStepBackByteForByte)
{
    std::unique_ptr<Picture> picture = MakeScene();
    int changes = 0;
    // Set after the scene is built, so only the steps below are counted.
    picture->SetPictureChangedCallback(new ChangeCounter(changes));

    // states[i] is the picture after i steps, with states[0] the untouched scene. Undo then walks
    // the indices 2, 1, 0 and redo 1, 2, 3.
    std::vector<std::string> states{Snapshot(*picture)};
    ASSERT_TRUE(picture->Execute(new ActnScalePicture(picture.get(), GPoint(80, 70), 2)));
    states.push_back(Snapshot(*picture));
    ASSERT_TRUE(picture->Execute(new ActnCropPicture(picture.get(), GRect(6, 5, 70, 60))));
    states.push_back(Snapshot(*picture));
    ASSERT_TRUE(picture->Execute(new ActnRotatePicture(picture.get(), 0, 0, 0.35)));
    states.push_back(Snapshot(*picture));
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(picture->IsModified());
    // Each step really changed the picture.
    for (size_t i = 1; i < states.size(); ++i)
        EXPECT_NE(FirstDifference(states[i], states[i - 1]), "same") << i;
    // One backup file per step.
    EXPECT_EQ(NewTempFiles(), 3);
    EXPECT_EQ(picture->GetUndoSteps(), 3);

    for (int step = 2; step >= 0; --step)
    {
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), states[step]), "same") << "after undo to step " << step;
        // An undone action moves to the redo list and keeps its backup, which redo needs, so the
        // number of files stays at 3.
        EXPECT_EQ(NewTempFiles(), 3);
    }
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_EQ(picture->GetUndoSteps(), 0);
    for (int step = 1; step <= 3; ++step)
    {
        ASSERT_TRUE(picture->Redo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), states[step]), "same") << "after redo to step " << step;
        EXPECT_EQ(NewTempFiles(), 3);
    }
    EXPECT_FALSE(picture->CanRedo());
    EXPECT_EQ(picture->GetUndoSteps(), 3);
    // Three executions, three undos and three redos report one change each.
    EXPECT_EQ(changes, 9);

    // Destroying the picture ends its session, and the actions take their files with them.
    picture.reset();
    EXPECT_EQ(NewTempFiles(), 0);
}

TEST_F(UndoTest, UndoListRedoListAndNames)
{
    std::unique_ptr<Picture> picture = MakeScene();
    // A report of a change is never executed.
    EXPECT_FALSE(picture->Execute(new ActnPictureChanged(picture.get(), true)));
    EXPECT_FALSE(picture->CanUndo());
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(0, 0, 8, 8), 0xff0000ffu, "A")));
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(8, 0, 16, 8), 0xff00ff00u, "B")));
    EXPECT_EQ(std::string(picture->GetUndoName().GetData()), "B");
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(std::string(picture->GetRedoName().GetData()), "B");
    EXPECT_EQ(std::string(picture->GetUndoName().GetData()), "A");
    // A new action after an undo empties the redo list: B can no longer be redone, and C takes its
    // place behind A.
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(0, 8, 8, 16), 0xffff0000u, "C")));
    EXPECT_FALSE(picture->CanRedo());
    const PictureActionVector& undo = picture->GetTopModalSession()->GetUndoList();
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(std::string(undo[0]->GetName().GetData()), "A");
    EXPECT_EQ(std::string(undo[1]->GetName().GetData()), "C");
    // B and its files are gone: A and C each hold their backup and their deformation-base record.
    EXPECT_EQ(NewTempFiles(), 4);

    // With redo off an undone action is gone.
    UndoSettings settings;
    settings.redoOn = false;
    // The setting acts on the next undo: C is then deleted with its two files instead of going to
    // the redo list, which leaves the two files of A.
    ASSERT_TRUE(picture->SetUndoSettings(settings));
    ASSERT_TRUE(picture->Undo());
    EXPECT_FALSE(picture->CanRedo());
    EXPECT_FALSE(picture->Redo());
    EXPECT_EQ(picture->GetTopModalSession()->GetUndoList().size(), 1u);
    EXPECT_EQ(NewTempFiles(), 2);
}

TEST_F(UndoTest, CompoundActionWhoseSecondOfThreeFailsLeavesThePictureAsItWas)
{
    std::unique_ptr<Picture> picture = MakeScene();
    int changes = 0;
    picture->SetPictureChangedCallback(new ChangeCounter(changes));
    const std::string before = Snapshot(*picture);
    int secondRuns = 0;
    int thirdRuns = 0;
    // The scaling to 90 x 30 succeeds, so there is a real change, with a backup on disk, to take
    // back when the second operation fails. The third must not be reached.
    TestAction* action =
        new TestAction(picture.get(), {[](Picture* p) { return new PicOpScalePicture(p, GPoint(90, 30), 1); },
                                       [&](Picture* p) { return new HalfDoneOp(p, &secondRuns); },
                                       [&](Picture* p) { return new HalfDoneOp(p, &thirdRuns); }});
    EXPECT_FALSE(picture->Execute(action));
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(thirdRuns, 0);
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_FALSE(picture->CanUndo());
    // A failed action must not even mark the picture as modified or report a change, although its
    // pixels were different for a while.
    EXPECT_FALSE(picture->IsModified());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(NewTempFiles(), 0);
}

TEST_F(UndoTest, CompoundUndoThatFailsInTheMiddleIsDoneAgain)
{
    std::unique_ptr<Picture> picture = MakeScene();
    bool fail = false;
    // Undo runs the operations from last to first: crop, move, fill. With the move in the middle,
    // a failure there finds one operation already undone and one not yet reached.
    TestAction* action = new TestAction(
        picture.get(), {[](Picture* p) { return new FillRectOp(p, 0, GRect(0, 0, 10, 10), 0xff102030u); },
                        [&](Picture* p) { return new MoveByOp(p, 2, GPoint(3, 4), &fail); },
                        [](Picture* p) { return new PicOpCropPicture(p, GRect(2, 2, 60, 44)); }});
    ASSERT_TRUE(picture->Execute(action));
    const std::string after = Snapshot(*picture);
    // Raised only after Execute, so the forward move succeeds and just its reversal fails.
    fail = true;
    EXPECT_FALSE(picture->Undo());
    // The crop was undone and done again; the fill was never touched.
    EXPECT_EQ(FirstDifference(Snapshot(*picture), after), "same");
    // The pointer is still good because the failed undo left the action with the picture.
    EXPECT_TRUE(action->IsDone());
    // Still on the undo list, not on the redo list, whose redo would undo it.
    EXPECT_TRUE(picture->CanUndo());
    EXPECT_FALSE(picture->CanRedo());
    // The same undo must succeed once the cause is gone, so the failed try may not have used up
    // the backups.
    fail = false;
    EXPECT_TRUE(picture->Undo());
    EXPECT_TRUE(picture->CanRedo());
    EXPECT_TRUE(picture->Redo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), after), "same");
}

TEST_F(UndoTest, StepLimitTrimsTheOldestStepsOnly)
{
    std::unique_ptr<Picture> picture = MakeScene();
    UndoSettings settings;
    settings.limitSteps = true;
    settings.maxSteps = 2;
    ASSERT_TRUE(picture->SetUndoSettings(settings));
    const std::string s0 = Snapshot(*picture);
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(0, 0, 8, 8), 0xff0000ffu, "A")));
    const std::string s1 = Snapshot(*picture);
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(8, 0, 16, 8), 0xff00ff00u, "B")));
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(0, 8, 8, 16), 0xffff0000u, "C")));
    EXPECT_EQ(picture->GetUndoSteps(), 2);
    // A reference to the session's own list, not a copy, so the checks further down see it change
    // with each step.
    const PictureActionVector& undo = picture->GetTopModalSession()->GetUndoList();
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(std::string(undo[0]->GetName().GetData()), "B");
    // Two files for each of the two steps kept; those of A went when it was trimmed.
    EXPECT_EQ(NewTempFiles(), 4);

    // An undone step leaves the count; a new step then trims nothing the user can still see.
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(picture->GetUndoSteps(), 1);
    // After the undo only B counts, so D brings the count to 2, just the limit, and B stays.
    // Counting the undone C as well would have cost B its place.
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(8, 8, 16, 16), 0xffffffffu, "D")));
    EXPECT_EQ(picture->GetUndoSteps(), 2);
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(std::string(undo[0]->GetName().GetData()), "B");
    EXPECT_EQ(std::string(undo[1]->GetName().GetData()), "D");
    ASSERT_TRUE(picture->Undo());
    ASSERT_TRUE(picture->Undo());
    // Two undos take back D and B and arrive at the state after A, not at the start, since A was
    // trimmed and is now a fixed part of the picture.
    EXPECT_EQ(FirstDifference(Snapshot(*picture), s1), "same");
    EXPECT_FALSE(picture->Undo());
    // Shows that A did change the picture, so the match with s1 above could not also be a match
    // with s0.
    EXPECT_NE(s1, s0);

    // Lowering the limit trims at once.
    ASSERT_TRUE(picture->Redo());
    // Both steps are on the undo list again, so lowering the limit to 1 has one to remove, and it
    // must be the older B.
    ASSERT_TRUE(picture->Redo());
    settings.maxSteps = 1;
    ASSERT_TRUE(picture->SetUndoSettings(settings));
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(std::string(undo[0]->GetName().GetData()), "D");
}

TEST_F(UndoTest, MemoryLimitCountsTheBackupsAndTrimsTheOldestStepsOnly)
{
    // Each fill of the whole 1024 x 512 background backs up 2 MiB of pixels.
    std::unique_ptr<Picture> picture(MakePicture(GPoint(1024, 512), {}, 3));
    ASSERT_TRUE(picture->PushDefaultModalSession());
    const GRect all(0, 0, 1024, 512);
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, all, 0xff0000ffu, "A")));
    const PictureActionVector& undo = picture->GetTopModalSession()->GetUndoList();
    ASSERT_EQ(undo.size(), 1u);
    // The real size of the action's files: the pixels and the deformation-base record (a flag and the
    // deformation).
    EXPECT_EQ(undo[0]->GetMemorySize(), 1024 * 512 * 4 + 226);
    // The action's files are the only ones of the program at this point, so the size it reports
    // must equal what is on the disk.
    EXPECT_EQ(undo[0]->GetMemorySize(), TempBytes());

    UndoSettings settings;
    settings.limitMemory = true;
    settings.maxMB = 4;
    ASSERT_TRUE(picture->SetUndoSettings(settings));
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, all, 0xff00ff00u, "B")));
    // Two steps take 2 * 2097378 = 4194756 bytes, 452 more than 4 MiB, and still both stay: a part
    // of a MiB over the limit does not count. A third step makes about 6 MiB, so the oldest goes.
    EXPECT_EQ(undo.size(), 2u);
    const std::string afterB = Snapshot(*picture);
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, all, 0xffff0000u, "C")));
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(std::string(undo[0]->GetName().GetData()), "B");
    EXPECT_EQ(picture->GetUndoBytes(), TempBytes());
    EXPECT_EQ(picture->GetUndoBytes(), 2 * (1024 * 512 * 4 + 226));
    EXPECT_EQ(picture->GetUndoSteps(), 2);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), afterB), "same");
    // Undone steps leave the count, and their files are no longer the undo history's.
    EXPECT_EQ(picture->GetUndoSteps(), 1);
    // Only B is counted. The files of the undone C still exist for redo, so the sum on the disk
    // would be larger here.
    EXPECT_EQ(picture->GetUndoBytes(), 1024 * 512 * 4 + 226);

    // A limit of 0 MiB keeps only what is smaller than 1 MiB.
    settings.maxMB = 0;
    // B alone takes 2 MiB and goes, which empties the undo list.
    ASSERT_TRUE(picture->SetUndoSettings(settings));
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_EQ(picture->GetUndoBytes(), 0);
    // Trimming works on the undo list alone; C, undone before, can still be redone.
    EXPECT_TRUE(picture->CanRedo());
}

TEST_F(UndoTest, PixelChangeGivesUpTheDeformationBasesAndUndoBringsThemBack)
{
    std::unique_ptr<Picture> picture = MakeScene();
    // The second object deformed too.
    LayerDeformation d = picture->GetLayer(2)->GetDeformation();
    d.SetCorner(LayerDeformation::BottomLeft, d.GetCorner(LayerDeformation::BottomLeft) + P2D(-2, 3));
    ASSERT_TRUE(picture->SetObjectDeformation(2, d, false));
    ASSERT_NE(picture->GetLayer(1)->GetUndeformedPixels(), nullptr);
    ASSERT_NE(picture->GetLayer(2)->GetUndeformedPixels(), nullptr);
    // The console lines, as the log console would take them.
    std::vector<std::string> console;
    // The hook is global and writes to a local vector, so it has to be reset before the test
    // returns.
    g_coreHost.consoleLine = [&console](const GString& text) { console.push_back(text.GetData()); };

    const std::string before = Snapshot(*picture);
    TestAction* action =
        new TestAction(picture.get(),
                       {[](Picture* p) { return new FillRectOp(p, 1, GRect(0, 0, 3, 3), 0xff0000ffu); },
                        [](Picture* p) { return new FillRectOp(p, 2, GRect(1, 1, 4, 4), 0xff00ff00u); }},
                       "Two fills");
    ASSERT_TRUE(picture->Execute(action));
    const std::string after = Snapshot(*picture);
    // On the undo list the action sits inside the wrapper that saved the bases, and the user must
    // still see the action's own name.
    EXPECT_EQ(std::string(picture->GetUndoName().GetData()), "Two fills");
    for (int i : {1, 2})
    {
        const BV::Layer* layer = picture->GetLayer(i);
        EXPECT_EQ(layer->GetUndeformedPixels(), nullptr);
        // Without a base the deformation falls back to the plain rectangle of the layer.
        EXPECT_EQ(layer->GetDeformation().GetBounds(), layer->GetRect());
    }
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    // One line for each layer whose base came back, naming its size.
    const auto sizeText = [&picture](int layer) {
        return std::string(
            picture->GetLayer(layer)->GetDeformation().GetBounds().GetSize().ToText().GetData());
    };
    // Checked before the redo and the second undo, so only the first undo has written lines.
    // Executing wrote none.
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console[0], sizeText(1));
    EXPECT_EQ(console[1], sizeText(2));
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), after), "same");
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    g_coreHost.consoleLine = nullptr;

    // A move changes no pixels: not wrapped, and the base stays.
    ASSERT_TRUE(picture->Execute(
        new TestAction(picture.get(), {[](Picture* p) { return new MoveByOp(p, 1, GPoint(2, 2)); }})));
    EXPECT_NE(picture->GetLayer(1)->GetUndeformedPixels(), nullptr);
    // The cast succeeds only if the list holds the test's action itself and no wrapper around it;
    // the single sub-action is the move.
    EXPECT_EQ(dynamic_cast<TestAction*>(picture->GetTopModalSession()->GetUndoList().back())
                  ->GetSubActions()
                  .size(),
              1u);
}

namespace
{

// Claims to change the pixels of a layer that does not exist, so its deformation bases cannot
// be saved; the change itself is a fill of the background.
class PixelsOfMissingLayerOp : public FillRectOp
{
  public:
    explicit PixelsOfMissingLayerOp(Picture* picture)
        : FillRectOp(picture, 0, GRect(0, 0, 20, 20), 0xff336699u)
    {
    }
    // Saying that pixels change is what makes the picture try to save the deformation bases.
    bool ChangesPixels() const override { return true; }
    // The scene has the layers 0 to 2, so no layer answers to 7.
    int GetLayerIndex() const override { return 7; }
};

} // namespace

TEST_F(UndoTest, FailedDeformationWrapTakesTheChangeBack)
{
    std::unique_ptr<Picture> picture = MakeScene();
    int changes = 0;
    picture->SetPictureChangedCallback(new ChangeCounter(changes));
    const std::string before = Snapshot(*picture);
    EXPECT_FALSE(picture->Execute(
        new TestAction(picture.get(), {[](Picture* p) { return new PixelsOfMissingLayerOp(p); }})));
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_FALSE(picture->IsModified());
    // The fill was done and taken back inside Execute, so nobody may hear of it.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(NewTempFiles(), 0);
}

TEST_F(UndoTest, WithUndoOffTheActionIsDoneOnceAndDropped)
{
    std::unique_ptr<Picture> picture = MakeScene();
    UndoSettings settings;
    settings.undoOn = false;
    ASSERT_TRUE(picture->SetUndoSettings(settings));
    int changes = 0;
    picture->SetPictureChangedCallback(new ChangeCounter(changes));
    const std::string before = Snapshot(*picture);
    // The crop still runs and reports its change, but no list takes the action, so neither it nor
    // a backup file remains.
    ASSERT_TRUE(picture->Execute(new ActnCropPicture(picture.get(), GRect(0, 0, 30, 30))));
    EXPECT_NE(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_EQ(picture->GetSize(), GPoint(30, 30));
    EXPECT_TRUE(picture->IsModified());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_FALSE(picture->Undo());
    EXPECT_EQ(NewTempFiles(), 0);
}

TEST_F(UndoTest, ModalSessionsStackOnThePictureAndTheSessionService)
{
    // Declared before the picture, so it is destroyed after it and is still there when the picture
    // takes its remaining sessions off the service.
    BV::SessionSrv service;
    Core::SetSessionSrv(&service);
    std::unique_ptr<Picture> picture(MakePicture(GPoint(32, 32), {}, 5));
    ASSERT_TRUE(picture->PushDefaultModalSession());
    EXPECT_EQ(service.GetSessionCount(), 1);

    // A second session of a type already on the picture is refused and deleted.
    int deleted = 0;
    EXPECT_FALSE(
        picture->PushModalSession(new TestSession(picture.get(), BV::Session::TypeDefaultModal, &deleted)));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(picture->GetModalSessionCount(), 1);

    // A session whose start fails is on neither stack.
    TestSession* refusing = new TestSession(picture.get(), BV::Session::TypeCropModal, &deleted);
    // Makes the start fail; the push then deletes the session, so this pointer must not be used
    // afterwards.
    refusing->startResult = false;
    EXPECT_FALSE(picture->PushModalSession(refusing));
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(picture->GetModalSessionCount(), 1);
    EXPECT_EQ(service.GetSessionCount(), 1);

    // Actions go to the top session; its end leaves one result action below, undone at once.
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(0, 0, 4, 4), 0xff0000ffu, "Below")));
    TestSession* effect = new TestSession(picture.get(), BV::Session::TypeEffectModal);
    ASSERT_TRUE(picture->PushModalSession(effect));
    EXPECT_EQ(picture->FindModalSession(BV::Session::TypeEffectModal), effect);
    EXPECT_EQ(service.GetSessionCount(), 2);
    // Undo looks only at the top session: "Below" is still on the default session's list but out
    // of reach until the effect session ends.
    EXPECT_FALSE(picture->CanUndo());
    const std::string beforeSession = Snapshot(*picture);
    ASSERT_TRUE(picture->Execute(Fill(picture.get(), 0, GRect(4, 4, 12, 12), 0xff00ff00u, "Inside")));
    EXPECT_TRUE(picture->CanUndo());
    Picture* raw = picture.get();
    // Called while the session is being popped. A returned action goes to the session below, which
    // then owns it; null means there is nothing to leave there.
    effect->onFinish = [raw](bool commit, bool) -> PictureAction*
    {
        if (!commit)
            return nullptr;
        TestAction* result = Fill(raw, 0, GRect(12, 12, 20, 20), 0xffff0000u, "Session result");
        // Made, prepared and done by the session, as the result actions are.
        if (!result->Prepare() || !result->Toggle())
        {
            // Nobody else owns the action yet, so a result that failed has to be deleted here.
            delete result;
            return nullptr;
        }
        return result;
    };
    // Cleared first, so that the flag checked after the pop can only have been set by the commit.
    picture->SetModified(false);
    ASSERT_TRUE(picture->PopModalSession(Picture::PopCommit));
    EXPECT_TRUE(picture->IsModified());
    EXPECT_EQ(service.GetSessionCount(), 1);
    EXPECT_EQ(std::string(picture->GetUndoName().GetData()), "Session result");
    // The two are "Below" and "Session result"; "Inside" went away with the session whose list
    // held it.
    EXPECT_EQ(picture->GetTopModalSession()->GetUndoList().size(), 2u);
    // The result covers (12, 12) to (20, 20) and "Inside" covers (4, 4) to (12, 12). They do not
    // overlap, so undoing the result leaves the green fill visible.
    ASSERT_TRUE(picture->Undo());
    // The result alone goes back; what the session's own step did stays (the session held it).
    EXPECT_NE(FirstDifference(Snapshot(*picture), beforeSession), "same");
    EXPECT_EQ(std::string(picture->GetUndoName().GetData()), "Below");

    EXPECT_TRUE(picture->PopModalSession(Picture::PopCancel));
    EXPECT_EQ(picture->GetModalSessionCount(), 0);
    EXPECT_EQ(service.GetSessionCount(), 0);
    EXPECT_TRUE(picture->PopModalSession(Picture::PopAsk));
}

TEST_F(UndoTest, ClosingPictureEndsEverySessionAndTakesItOffTheService)
{
    BV::SessionSrv service;
    Core::SetSessionSrv(&service);
    // A plain pointer, because the test deletes the picture itself while the variables its
    // sessions write to are still alive.
    Picture* picture = MakePicture(GPoint(32, 32), {}, 9);
    ASSERT_TRUE(picture->PushDefaultModalSession());
    ASSERT_TRUE(picture->Execute(Fill(picture, 0, GRect(0, 0, 4, 4), 0xff0000ffu)));
    int deleted = 0;
    TestSession* effect = new TestSession(picture, BV::Session::TypeEffectModal, &deleted);
    TestSession* paint = new TestSession(picture, BV::Session::TypePaintModal, &deleted);
    ASSERT_TRUE(picture->PushModalSession(effect));
    ASSERT_TRUE(picture->Execute(Fill(picture, 0, GRect(4, 4, 8, 8), 0xff00ff00u)));
    ASSERT_TRUE(picture->PushModalSession(paint));
    std::vector<int> finished;
    // The numbers 6 and 7 only mark which session finished, so that the order can be checked.
    // Closing must not commit, and neither session leaves a result.
    effect->onFinish = [&](bool commit, bool) -> PictureAction*
    {
        EXPECT_FALSE(commit);
        finished.push_back(6);
        return nullptr;
    };
    paint->onFinish = [&](bool commit, bool) -> PictureAction*
    {
        EXPECT_FALSE(commit);
        finished.push_back(7);
        return nullptr;
    };
    EXPECT_EQ(service.GetSessionCount(), 3);
    // Two fills with two files each, one held by the default session and one by the effect session
    // beneath the paint session.
    EXPECT_EQ(NewTempFiles(), 4);

    delete picture;
    // Sessions end from the top down: paint was pushed last and finishes first.
    EXPECT_EQ(finished, (std::vector<int>{7, 6}));
    // Only the two test sessions write to this counter; that the default session is gone too shows
    // in the service's count.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(service.GetSessionCount(), 0);
    EXPECT_EQ(NewTempFiles(), 0);
}
