// Picture operations with their backups and the actions that run them: the toggle protocol of
// one operation with its temporary file, the stream contents of the layer and selection bases,
// the compound rules, the deformation-base record and the selection stroke's rectangle.
#include "ActnBackupDeformationBase.h"
#include "ActnPictureChanged.h"
#include "ActnSelectionPaint.h"
#include "BackupSelectionPicOp.h"
#include "CalcReversePicOp.h"
#include "DefaultModalSession.h"
#include "GTmpFileStream.h"
#include "LayerDeformation.h"
#include "PicOpAction.h"
#include "PicOpMoveObject.h"
#include "PicOpPaintSelection.h"
#include "PicOpScalePicture.h"
#include "PicOpSelectionRectangle.h"
#include "UndoTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using BV::Picture;
using namespace undotest;

namespace
{

// Measures temporary files as a difference from the count at set-up, so files that already existed
// do not enter a test's result.
class PicOpBackupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        UsePixelMemory();
        m_tempFilesBefore = CountTempFiles();
    }
    int NewTempFiles() const { return CountTempFiles() - m_tempFilesBefore; }

    int m_tempFilesBefore = 0;
};

// Counts its runs; the body is a scale of the picture.
class CountingScaleOp : public PicOpScalePicture
{
  public:
    // Keeps a reference to the counter, which therefore has to outlive the operation and the
    // action that holds it.
    CountingScaleOp(Picture* picture, int& runs) : PicOpScalePicture(picture, GPoint(21, 13), 1), m_runs(runs)
    {
    }
    bool Execute() override
    {
        // Counted before the base class runs, so a run that fails is counted too.
        ++m_runs;
        return PicOpScalePicture::Execute();
    }

  private:
    int& m_runs;
};

// A layer operation with a chosen rectangle and flags, whose body does nothing.
class RectOp : public BackupLayerPicOp
{
  public:
    // The rectangle is relative to the layer, not to the picture; it is handed out unclipped,
    // which lets a test ask for a backup beyond the layer's edges.
    RectOp(Picture* picture, int index, const GRect& rect, bool changesSize)
        : BackupLayerPicOp(picture, index), m_rect(rect), m_changesSize(changesSize)
    {
    }
    bool ChangesPixels() const override { return true; }
    bool ChangesSize() const override { return m_changesSize; }
    ClipRect GetChangedRect() const override { return m_rect; }
    bool Execute() override { return true; }

  private:
    GRect m_rect;
    bool m_changesSize;
};

// Inverts the selection inside a rectangle (picture coordinates).
class InvertRectOp : public BackupSelectionPicOp
{
  public:
    // The rectangle must lie inside the selection, because Execute indexes the bytes without
    // clipping.
    InvertRectOp(Picture* picture, const GRect& rect) : BackupSelectionPicOp(picture), m_rect(rect) {}
    ClipRect GetChangedRect() const override { return m_rect; }
    bool Execute() override
    {
        Selection* s = m_picture->GetSelection();
        unsigned char* bits = s->GetBits();
        // Each byte v becomes 255 - v, so 0 turns into 255 and a partly selected 100 into 155.
        // Running it twice gives the old bytes back.
        for (int y = m_rect.top; y < m_rect.bottom; ++y)
            for (int x = m_rect.left; x < m_rect.right; ++x)
                bits[y * s->GetWidth() + x] = static_cast<unsigned char>(255 - bits[y * s->GetWidth() + x]);
        // The bytes were written directly, behind the selection's back, so its bounds have to be
        // worked out again afterwards.
        s->UpdateBounds();
        return true;
    }

  private:
    GRect m_rect;
};

// Reports the rectangles and layer changes given at construction and touches no pixels, so what a
// compound makes of its parts can be compared with known input. Toggle merely flips the done
// state. Setting prepareResult to false before the action is added simulates a part that cannot be
// prepared.
class FixedReportAction : public PictureAction
{
  public:
    FixedReportAction(Picture* picture, OperationTargetRects rects, LayersChanges changes, bool size)
        : PictureAction(picture), m_rects(std::move(rects)), m_changes(std::move(changes)), m_size(size)
    {
    }
    GString GetName() const override { return GString("fixed"); }
    bool Prepare() override { return prepareResult; }
    bool Toggle() override
    {
        m_done = !m_done;
        return true;
    }
    bool Apply(bool) override { return true; }
    OperationTargetRects GetTargetRects() const override { return m_rects; }
    LayersChanges GetLayersChanges() const override { return m_changes; }
    bool ChangesPictureSize() const override { return m_size; }
    bool ChangesPaintMask() const override { return false; }
    bool prepareResult = true;

  private:
    OperationTargetRects m_rects;
    LayersChanges m_changes;
    bool m_size;
};

// A compound whose parts come from a callback. The callback receives the action itself, so that it
// can add parts to it, and its result becomes the result of CreateSubActions.
class ListAction : public CompoundPictureAction
{
  public:
    ListAction(Picture* picture, std::function<bool(ListAction&)> create)
        : CompoundPictureAction(picture), m_create(std::move(create))
    {
    }
    GString GetName() const override { return GString("list"); }
    bool CreateSubActions() override { return m_create(*this); }

  private:
    std::function<bool(ListAction&)> m_create;
};

// Asks the file system for the size rather than the stream, which makes it an independent check of
// the reported memory size. A failed stat gives -1, so a missing file cannot pass for an empty
// one.
int64_t FileSize(const GTmpFileStream& stream)
{
    struct stat info;
    return stat(stream.GetName().GetData(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

} // namespace

// The first Toggle runs the operation. The later ones swap the picture with the stored state,
// which is why the run count stays at 1 while the picture goes back and forth.
TEST_F(PicOpBackupTest, BackupOperationRunsOnceAndKeepsExactlyOneFile)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(30, 20), {GRect(3, 3, 9, 8)}, 2));
    const std::string before = Snapshot(*picture);
    int runs = 0;
    PicOpAction action(new CountingScaleOp(picture.get(), runs));
    ASSERT_TRUE(action.Prepare());
    EXPECT_EQ(action.GetName(), GString("PicOpAction"));
    ASSERT_TRUE(action.Toggle());
    const std::string after = Snapshot(*picture);
    EXPECT_EQ(picture->GetSize(), GPoint(21, 13));
    for (int i = 0; i < 9; ++i)
    {
        ASSERT_TRUE(action.Toggle());
        // The picture is in its done state when the loop starts, so an even i has just undone it
        // and an odd i has just redone it.
        EXPECT_EQ(FirstDifference(Snapshot(*picture), i % 2 == 0 ? before : after), "same") << i;
        EXPECT_EQ(NewTempFiles(), 1);
        // The backup always holds the other state, and its size is what the action reports.
        ASSERT_NE(action.GetBackup(), nullptr);
        EXPECT_EQ(action.GetMemorySize(), FileSize(*action.GetBackup()));
    }
    EXPECT_EQ(runs, 1);
    // One toggle before the loop and nine inside it make ten, an even number, so the action ends
    // undone.
    EXPECT_EQ(action.IsDone(), false);
    EXPECT_TRUE(action.ChangesPictureSize());
    const OperationTargetRects rects = action.GetTargetRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects.begin()->first, otPicture);
    const LayersChanges changes = action.GetLayersChanges();
    ASSERT_EQ(changes.size(), 1u);
    // A change of the picture's size is recorded under -1 instead of a layer index, and without
    // the pixel flag.
    EXPECT_EQ(changes.begin()->first, -1);
    EXPECT_FALSE(changes.begin()->second.pixelsChanged);
}

// Moving an object can be reversed from the two positions alone, so the action stores nothing:
// there is no backup stream and the reported size is 0.
TEST_F(PicOpBackupTest, ComputedReverseNeedsNoFile)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(30, 20), {GRect(3, 3, 9, 8)}, 2));
    // The old position (3, 3) is the corner MakePicture was given for the object; the reverse move
    // goes to that value.
    PicOpAction action(new PicOpMoveObject(picture.get(), 1, 1, GPoint(3, 3), GPoint(10, 12)));
    ASSERT_TRUE(action.Prepare());
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(action.Toggle());
        EXPECT_EQ(picture->GetLayer(1)->GetPosition(), i % 2 == 0 ? GPoint(10, 12) : GPoint(3, 3));
        EXPECT_EQ(NewTempFiles(), 0);
        EXPECT_EQ(action.GetBackup(), nullptr);
        EXPECT_EQ(action.GetMemorySize(), 0);
    }
}

// An action around a null operation stays harmless: its calls report failure or an empty result
// and do not reach for a picture.
TEST_F(PicOpBackupTest, WithoutOperationNothingWorks)
{
    PicOpAction action(nullptr);
    EXPECT_FALSE(action.Prepare());
    EXPECT_FALSE(action.Toggle());
    EXPECT_FALSE(action.Apply(false));
    EXPECT_TRUE(action.GetTargetRects().empty());
    EXPECT_FALSE(action.ChangesPictureSize());
    EXPECT_EQ(action.GetPicture(), nullptr);
}

// The operation's failure has to be invisible afterwards. Toggle returns false, but the picture is
// already restored, the action still counts as not done and the temporary file is gone.
TEST_F(PicOpBackupTest, FailedFirstDoPutsThePictureBackAndKeepsNoFile)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(30, 20), {GRect(3, 3, 9, 8)}, 2));
    const std::string before = Snapshot(*picture);
    int runs = 0;
    PicOpAction action(new HalfDoneOp(picture.get(), &runs));
    ASSERT_TRUE(action.Prepare());
    EXPECT_FALSE(action.Toggle());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(action.IsDone());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    EXPECT_EQ(NewTempFiles(), 0);
    // A second attempt runs the operation again rather than restore a stale backup.
    EXPECT_FALSE(action.Toggle());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
}

TEST_F(PicOpBackupTest, LayerBackupWritesTheRowsOfTheChangedRectangle)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(16, 12), {GRect(4, 3, 12, 9)}, 4));
    const BV::Layer* object = picture->GetLayer(1);
    RectOp op(picture.get(), 1, GRect(1, 2, 4, 5), false);
    // The layer sits at (4, 3), so its own rectangle (1, 2, 4, 5) becomes (5, 5, 8, 8) in the
    // picture.
    EXPECT_EQ(op.GetTargetRect(), GRect(5, 5, 8, 8));
    MemoryStream stream;
    ASSERT_TRUE(op.Backup(stream));
    // The stream holds the bare pixels row by row, with no header and no padding: three rows of 3
    // pixels at 4 bytes each, 36 bytes in all.
    std::string expected;
    for (int y = 2; y < 5; ++y)
        expected.append(reinterpret_cast<const char*>(object->GetPixels()->GetPixelPtr(1, y)), 3 * 4);
    EXPECT_EQ(stream.Text(), expected);

    // Only the size for an empty rectangle with a size change; nothing at all without one.
    struct Case
    {
        GRect rect;
        bool size;
        size_t bytes;
        bool ok;
    };
    // The layer is 8 by 6. An empty rectangle succeeds with 0 bytes and the whole layer takes 8 *
    // 6 * 4 = 192. The last two reach outside, one with its right edge at 9 and one with its left
    // at -1, and are refused rather than clipped.
    for (const Case& c :
         {Case{GRect(2, 2, 2, 5), false, 0, true}, Case{GRect(0, 0, 8, 6), false, 8 * 6 * 4, true},
          Case{GRect(5, 2, 9, 4), false, 0, false}, Case{GRect(-1, 0, 3, 3), false, 0, false}})
    {
        RectOp rectOp(picture.get(), 1, c.rect, c.size);
        MemoryStream s;
        EXPECT_EQ(rectOp.Backup(s), c.ok) << c.rect.left;
        if (c.ok)
        {
            EXPECT_EQ(s.Bytes().size(), c.bytes);
            // Writing left the position at the end, so the stream has to be rewound before Restore
            // can read the same bytes.
            ASSERT_TRUE(s.Seek(0, GStream::SeekStart));
            EXPECT_TRUE(rectOp.Restore(s));
        }
    }
    // A layer that is gone fails both ways without touching the stream.
    RectOp missing(picture.get(), 5, GRect(0, 0, 1, 1), false);
    MemoryStream s;
    EXPECT_FALSE(missing.Backup(s));
    EXPECT_FALSE(missing.Restore(s));
    EXPECT_TRUE(s.Bytes().empty());
}

TEST_F(PicOpBackupTest, GrownLayersGetTheirOldSizeAndDeformationBack)
{
    std::unique_ptr<Picture> picture(
        MakePicture(GPoint(40, 30), {GRect(10, 8, 20, 16), GRect(2, 2, 9, 7)}, 6));
    // The second object is deformed: it has undeformed pixels that the grown pixels replace.
    LayerDeformation d = picture->GetLayer(2)->GetDeformation();
    d.SetCorner(LayerDeformation::BottomRight, d.GetCorner(LayerDeformation::BottomRight) + P2D(2, 3));
    ASSERT_TRUE(picture->SetObjectDeformation(2, d, false));
    ASSERT_TRUE(picture->PushDefaultModalSession());
    // Taken after the corner was moved, so the undone state must include the deformation and its
    // undeformed pixels.
    const std::string before = Snapshot(*picture);
    // Both operations belong to one action, so a single Undo has to bring both layers back.
    ASSERT_TRUE(
        picture->Execute(new TestAction(picture.get(), {[](Picture* p) { return new GrowOp(p, 1, 3); },
                                                        [](Picture* p) { return new GrowOp(p, 2, 1); }})));
    // Growing by 3 on every side turns 10 by 8 into 16 by 14.
    EXPECT_EQ(picture->GetLayer(1)->GetSize(), GPoint(16, 14));
    EXPECT_EQ(picture->GetLayer(2)->GetUndeformedPixels(), nullptr);
    const std::string after = Snapshot(*picture);
    // The second round shows that undo and redo still work after the states have been exchanged
    // once.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(picture->Undo());
        EXPECT_EQ(picture->GetLayer(1)->GetSize(), GPoint(10, 8));
        EXPECT_NE(picture->GetLayer(2)->GetUndeformedPixels(), nullptr);
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same") << round;
        ASSERT_TRUE(picture->Redo());
        EXPECT_EQ(FirstDifference(Snapshot(*picture), after), "same") << round;
    }
}

// The first backup must describe the selection as it was before the user began painting, which is
// in the snapshot. A later backup must describe the selection as it is now. The operation is never
// executed here; the two calls differ by their order alone.
TEST_F(PicOpBackupTest, SelectionBackupUsesTheSnapshotOnlyTheFirstTime)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(20, 20), {}, 1));
    ASSERT_TRUE(picture->SelectRectangleNow(0, GRect(2, 2, 6, 6), 0));
    ASSERT_TRUE(picture->TakeSelectionSnapshot());
    // The user paints more while the snapshot holds the state before.
    ASSERT_TRUE(picture->SelectRectangleNow(1, GRect(10, 10, 15, 15), 0));

    class SnapshotOp : public InvertRectOp
    {
      public:
        using InvertRectOp::InvertRectOp;
        bool UsesSelectionSnapshot() const override { return true; }
    } op(picture.get(), GRect(0, 0, 20, 20));
    MemoryStream first, second, expectFirst, expectSecond;
    ASSERT_TRUE(op.Backup(first));
    ASSERT_TRUE(op.Backup(second));
    // The last argument picks the source: true writes the rectangle from the snapshot, false from
    // the current selection.
    ASSERT_TRUE(picture->WriteSelectionRect(expectFirst, GRect(0, 0, 20, 20), true));
    ASSERT_TRUE(picture->WriteSelectionRect(expectSecond, GRect(0, 0, 20, 20), false));
    EXPECT_EQ(first.Bytes(), expectFirst.Bytes());
    EXPECT_EQ(second.Bytes(), expectSecond.Bytes());
    // Guards the test itself: if snapshot and selection were equal, the two comparisons above
    // could not tell which one was used.
    EXPECT_NE(first.Bytes(), second.Bytes());
    picture->DropSelectionSnapshot();
}

TEST_F(PicOpBackupTest, SelectionOperationsDoNotMarkThePictureChanged)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(20, 20), {}, 1));
    // Starts from an empty area, so whatever is found below comes from the operations run here.
    picture->ClearChangedArea();
    InvertRectOp selection(picture.get(), GRect(2, 2, 5, 5));
    ASSERT_TRUE(selection.Do());
    EXPECT_TRUE(picture->GetChangedArea().IsEmpty());
    PicOpScalePicture scale(picture.get(), GPoint(30, 25), 0);
    ASSERT_TRUE(scale.Do());
    // The marked area covers the new size of 30 by 25, not the old 20 by 20.
    EXPECT_EQ(GRect(picture->GetChangedArea()), GRect(0, 0, 30, 25));
    // Scaling has no computed reverse, unlike moving an object. It needs the backup that an action
    // keeps, so Undo on the bare operation fails.
    EXPECT_FALSE(scale.Undo());
}

// Parts are created by Prepare, not by the constructor. If creation or the preparation of a part
// fails, the list is emptied, so a later Toggle has no half-built set to run.
TEST_F(PicOpBackupTest, CompoundPreparesOnceAndDropsEverythingOnFailure)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(20, 20), {}, 1));
    ListAction failing(picture.get(),
                       [](ListAction& a)
                       {
                           // Added successfully before the callback gives up, so the empty list
                           // checked below means that this part was dropped again.
                           a.AddPicOp(new FillRectOp(a.GetPicture(), 0, GRect(0, 0, 2, 2), 0xff000000u));
                           return false;
                       });
    EXPECT_FALSE(failing.Prepare());
    EXPECT_TRUE(failing.GetSubActions().empty());
    EXPECT_FALSE(failing.Toggle());

    // A part that cannot be prepared fails the whole; the others were still asked.
    int asked = 0;
    ListAction partFails(picture.get(),
                         [&](ListAction& a)
                         {
                             auto* bad = new FixedReportAction(a.GetPicture(), {}, {}, false);
                             bad->prepareResult = false;
                             a.AddSubAction(bad);
                             a.AddPicOp(new FillRectOp(a.GetPicture(), 0, GRect(0, 0, 2, 2), 0xff000000u));
                             ++asked;
                             return true;
                         });
    EXPECT_FALSE(partFails.Prepare());
    EXPECT_TRUE(partFails.GetSubActions().empty());
    // A null part or operation is refused with false and not stored.
    EXPECT_FALSE(partFails.AddSubAction(nullptr));
    EXPECT_FALSE(partFails.AddPicOp(nullptr));

    int created = 0;
    ListAction ok(picture.get(),
                  [&](ListAction& a)
                  {
                      ++created;
                      return a.AddPicOp(new FillRectOp(a.GetPicture(), 0, GRect(0, 0, 2, 2), 0xff000000u));
                  });
    // No parts exist before Prepare, so there is nothing yet that could change the size.
    EXPECT_FALSE(ok.ChangesPictureSize());
    ASSERT_TRUE(ok.Prepare());
    // The second call succeeds without running the callback again; otherwise the parts would be
    // there twice and the fill would run twice.
    ASSERT_TRUE(ok.Prepare());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(asked, 1);
}

// The two parts report different targets and overlapping layer indexes, and the second one also
// changes the size. Reports are gathered from the parts, so they mean something only after
// Prepare.
TEST_F(PicOpBackupTest, CompoundReportsUniteTheParts)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(50, 40), {}, 1));
    ListAction action(picture.get(),
                      [](ListAction& a)
                      {
                          OperationTargetRects r1;
                          r1[otPicture] = ClipRect(5, 5, 10, 10);
                          r1[otOverlay] = ClipRect(0, 0, 50, 40);
                          LayersChanges c1;
                          c1[1] = LayerChanges(ClipRect(5, 5, 10, 10), false);
                          OperationTargetRects r2;
                          r2[otLayer] = ClipRect(1, 1, 3, 3);
                          r2[otSelection] = ClipRect(2, 2, 4, 4);
                          LayersChanges c2;
                          c2[1] = LayerChanges(ClipRect(20, 20, 30, 30), true);
                          c2[0] = LayerChanges(ClipRect(0, 0, 1, 1), false);
                          return a.AddSubAction(new FixedReportAction(a.GetPicture(), r1, c1, false)) &&
                                 a.AddSubAction(new FixedReportAction(a.GetPicture(), r2, c2, true));
                      });
    EXPECT_FALSE(action.ChangesPictureSize());
    ASSERT_TRUE(action.Prepare());
    EXPECT_TRUE(action.ChangesPictureSize());
    const OperationTargetRects rects = action.GetTargetRects();
    // The overlay entry of the first part does not appear in the result, while the picture entry,
    // reported as (5, 5, 10, 10), comes out as the whole 50 by 40 picture.
    EXPECT_EQ(rects.count(otOverlay), 0u);
    EXPECT_EQ(GRect(rects.at(otPicture)), GRect(0, 0, 50, 40));
    EXPECT_EQ(GRect(rects.at(otLayer)), GRect(1, 1, 3, 3));
    EXPECT_EQ(GRect(rects.at(otSelection)), GRect(2, 2, 4, 4));
    const LayersChanges changes = action.GetLayersChanges();
    ASSERT_EQ(changes.size(), 2u);
    // Both parts touch layer 1: (5, 5, 10, 10) and (20, 20, 30, 30) unite to (5, 5, 30, 30), gap
    // included. One part with the pixel flag set is enough to set it for the layer; layer 0 keeps
    // its own false.
    EXPECT_EQ(GRect(changes.at(1).area), GRect(5, 5, 30, 30));
    EXPECT_TRUE(changes.at(1).pixelsChanged);
    EXPECT_FALSE(changes.at(0).pixelsChanged);
}

TEST_F(PicOpBackupTest, DeformationBaseRecordOfALayerWithoutBaseIsAZeroByteAndItsDeformation)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(20, 20), {GRect(2, 2, 8, 8)}, 1));
    PicOpAction fill(new FillRectOp(picture.get(), 1, GRect(0, 0, 2, 2), 0xff000000u));
    // Takes the address of a local action, so the wrapped action stays with the test and must be
    // declared first to outlive this one.
    ActnBackupDeformationBase base(picture.get(), &fill);
    EXPECT_TRUE(base.GetName().IsEmpty());
    EXPECT_TRUE(base.GetLayersChanges().empty());
    ASSERT_TRUE(base.Prepare());
    // One byte says whether there is a base, here zero, and the deformation follows it; no pixels
    // are stored.
    EXPECT_EQ(base.GetMemorySize(), 1 + LayerDeformation::StreamSize);
    // The object moved: its plain deformation follows its rectangle.
    picture->GetLayer(1)->SetPosition(GPoint(5, 6), false);
    ASSERT_TRUE(base.Toggle());
    EXPECT_EQ(picture->GetLayer(1)->GetDeformation().GetBounds(), GRect(5, 6, 11, 12));
    ASSERT_TRUE(base.Toggle());
    // Undo brings the deformation from before back; there was no base, and there is none.
    EXPECT_EQ(picture->GetLayer(1)->GetDeformation().GetBounds(), GRect(2, 2, 8, 8));
    EXPECT_EQ(picture->GetLayer(1)->GetUndeformedPixels(), nullptr);

    // Without a wrapped action there is no layer to record, so both steps fail.
    ActnBackupDeformationBase unwrapped(picture.get(), nullptr);
    EXPECT_FALSE(unwrapped.Prepare());
    EXPECT_FALSE(unwrapped.Toggle());
}
