// The selection commands beyond the catalogue walk: their captions, the areas they report, what
// they select, how they fail, and a brush or point list that must not be read after the first do.
#include "ActnSelectionPolygon.h"
#include "BrushStroke.h"
#include "GFunctor.h"
#include "GPolygon.h"
#include "LayerBrushDouble.h"
#include "LoaderServiceDouble.h"
#include "MagicWandParams.h"
#include "PictureAction.h"
#include "PictureCommands.h"
#include "UndoTestSupport.h"

#include <climits>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using BV::Picture;
using namespace undotest;

namespace
{

// Both colours are opaque. They differ by 160 in red and in blue, far enough for the wand's
// default tolerance to keep the halves apart.
const uint32_t kLeftColour = 0xff2050c0u;
const uint32_t kRightColour = 0xffc05020u;

// Keeps the selection rectangle that every reported change names (empty when it names none).
class SelectionReports : public GFunctorBase2_void<Picture*, PictureAction*>
{
  public:
    // The vector is only pointed to, so it must stay alive as long as changes can be reported.
    explicit SelectionReports(std::vector<ClipRect>* reports) : m_reports(reports) {}
    void Invoke(Picture*, PictureAction* action) override
    {
        // An action that names no selection area still adds an empty rectangle, so the number of
        // entries equals the number of reported changes.
        const OperationTargetRects rects = action->GetTargetRects();
        const auto it = rects.find(otSelection);
        m_reports->push_back(it == rects.end() ? ClipRect() : it->second);
    }

  private:
    std::vector<ClipRect>* m_reports;
};

class SelectionCommandsTest : public ::testing::Test
{
  protected:
    // Several tests call this again inside their loops to get a new picture with an empty history.
    // The list of reports is not cleared by it, so those tests look only at the last entry.
    void SetUp() override
    {
        UsePixelMemory();
        // A 40 x 30 background, two flat halves; an object of a third colour over the left half
        // (the magic wand must look through it).
        m_picture.reset(new Picture(GPoint(40, 30)));
        PixMapARGB32& background = *m_picture->GetLayer(0)->GetPixels();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                *background.GetPixelPtr(x, y) = x < 20 ? kLeftColour : kRightColour;
        // Position (4, 6) and size 10 x 8 make the object cover (4, 6) to (14, 14). It becomes
        // layer 1, above the background, and overlaps the selection.
        BV::Object* object = new BV::Object(GPoint(4, 6), GPoint(10, 8), m_picture.get());
        object->GetPixels()->Fill(0xff00ff00u);
        ASSERT_TRUE(m_picture->InsertLayer(object, -1));
        // Mode 0 starts a new selection and width 0 gives it hard edges, so its bytes are either 0
        // or 255.
        ASSERT_TRUE(m_picture->SelectRectangleNow(0, m_hardRect, 0));
        m_picture->SetCurrentLayer(0);
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
        // Installed last, so that building the scene adds no reports; the test of failing commands
        // expects the list to be empty.
        m_picture->SetPictureChangedCallback(new SelectionReports(&m_reports));
    }

    // Fetched anew at each use, because a selection kept from before SetUp would belong to a
    // picture that is gone.
    Selection& Sel() { return *m_picture->GetSelection(); }
    std::string Caption() { return m_picture->GetUndoName().GetData(); }

    // Undo and redo twice; the picture must be as before and after each time, and every toggle
    // must report the area of the first do.
    void ExpectUndoRedo(const std::string& before, const std::string& after)
    {
        // Must be called right after the command under test, since the last report is taken as
        // that of the first do. A copy is kept because the list grows with each toggle below.
        ASSERT_FALSE(m_reports.empty());
        const ClipRect first = m_reports.back();
        // The second round shows that the first one did not use up or alter the stored masks.
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(m_picture->Undo());
            EXPECT_EQ(FirstDifference(Snapshot(*m_picture), before), "same") << "undo " << i;
            EXPECT_EQ(m_reports.back(), first) << "undo " << i;
            ASSERT_TRUE(m_picture->Redo());
            EXPECT_EQ(FirstDifference(Snapshot(*m_picture), after), "same") << "redo " << i;
            EXPECT_EQ(m_reports.back(), first) << "redo " << i;
        }
    }

    // Ten pixels wide and eight high, entirely inside the left half. The coordinates expected
    // throughout these tests are worked out from it.
    const GRect m_hardRect = GRect(10, 8, 20, 16);
    std::unique_ptr<Picture> m_picture;
    std::vector<ClipRect> m_reports;
};

TEST_F(SelectionCommandsTest, EachCommandIsNamedByItsCaption)
{
    struct Case
    {
        const char* caption;
        std::function<bool(Picture&)> run;
    };
    // The loader, brush, stroke and lasso are declared before the cases because they have to
    // outlive the calls that use them.
    LoaderServiceDouble loader(GRect(1, 1, 5, 5));
    LayerBrushDouble brush(1);
    BrushStroke stroke;
    stroke.push_back(BrushStrokePoint(GPoint(3, 3), true));
    stroke.push_back(BrushStrokePoint(GPoint(9, 3), false));
    GPolygon lasso;
    // Captions are compared exactly, including the blank at the end of "Inverse Selection ".
    // Growing has two of them: an amount above 0 is named "Grow", while 0 and less are named
    // "Reduce".
    const std::vector<Case> cases = {
        {"Select all", [](Picture& p) { return PictureCommands::SelectAll(p); }},
        {"Remove Selection", [](Picture& p) { return PictureCommands::ClearSelection(p); }},
        {"Inverse Selection ", [](Picture& p) { return PictureCommands::InvertSelection(p); }},
        {"Vignette around mask", [](Picture& p) { return PictureCommands::VignetteSelection(p, 2); }},
        {"Grow Selection", [](Picture& p) { return PictureCommands::GrowSelection(p, 1); }},
        {"Reduce selection", [](Picture& p) { return PictureCommands::GrowSelection(p, 0); }},
        {"Reduce selection", [](Picture& p) { return PictureCommands::GrowSelection(p, -3); }},
        {"Load mask", [](Picture& p) { return PictureCommands::LoadSelection(p, GFileName("/m.hnm")); }},
        {"Rectangle mask",
         [](Picture& p) { return PictureCommands::SelectRectangle(p, 1, GRect(1, 1, 4, 4), 0); }},
        {"Round mask", [](Picture& p) { return PictureCommands::SelectEllipse(p, 1, GRect(1, 1, 9, 9), 0); }},
        {"Magic wand", [](Picture& p) { return PictureCommands::SelectFloodFill(p, 0, GPoint(30, 5), {}); }},
        {"Create mask from object", [](Picture& p) { return PictureCommands::SelectionFromLayer(p, 1); }},
        {"Mask with brush",
         [&](Picture& p) { return PictureCommands::PaintSelection(p, 0, stroke, &brush, 2); }},
        {"Lasso mask",
         [&](Picture& p)
         {
             // The points are filled in just before the action runs, because running it closes the
             // list by adding a point.
             lasso = {GPoint(1, 1), GPoint(8, 1), GPoint(1, 8)};
             return p.Execute(new ActnSelectionPolygon(&p, 1, &lasso));
         }},
    };
    // The commands run one after another on the same picture without being undone, so the name
    // read is that of the newest step.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        ASSERT_TRUE(c.run(*m_picture));
        EXPECT_EQ(Caption(), c.caption);
    }
}

TEST_F(SelectionCommandsTest, ShapesReportTheirGrownRectangleOrThePicture)
{
    struct Case
    {
        const char* name;
        std::function<bool(Picture&)> run;
        GRect reported;
    };
    const GRect picture(0, 0, 40, 30);
    LoaderServiceDouble loader(GRect(1, 1, 5, 5));
    // For the first ellipse the margin is 5 + 2 = 7, which turns (10, 8, 20, 14) into (3, 1, 27,
    // 21). For the second it is 3, giving (27, 17, 41, 32), cut to (27, 17, 40, 30). The reversed
    // rectangle is put in order first and then grown by 2. A new shape also removes the old
    // selection, so it reports the whole picture.
    const std::vector<Case> cases = {
        // Adding and subtracting: the rectangle grown by the soft edge and 2, inside the picture.
        {"ellipse add",
         [](Picture& p) { return PictureCommands::SelectEllipse(p, 1, GRect(10, 8, 20, 14), 5); },
         GRect(3, 1, 27, 21)},
        {"ellipse subtract at the edge",
         [](Picture& p) { return PictureCommands::SelectEllipse(p, 2, GRect(30, 20, 38, 29), 1); },
         GRect(27, 17, 40, 30)},
        {"ellipse reversed rectangle",
         [](Picture& p) { return PictureCommands::SelectEllipse(p, 1, GRect(20, 14, 10, 8), 0); },
         GRect(8, 6, 22, 16)},
        {"ellipse new",
         [](Picture& p) { return PictureCommands::SelectEllipse(p, 0, GRect(10, 8, 20, 14), 5); }, picture},
        {"rectangle add",
         [](Picture& p) { return PictureCommands::SelectRectangle(p, 1, GRect(2, 2, 6, 6), 5); },
         GRect(0, 0, 13, 13)},
        // A negative width draws a hard shape, as 0 does.
        {"rectangle add, negative width",
         [](Picture& p) { return PictureCommands::SelectRectangle(p, 1, GRect(22, 20, 30, 26), -5); },
         GRect(20, 18, 32, 28)},
        {"select all", [](Picture& p) { return PictureCommands::SelectAll(p); }, picture},
        {"invert", [](Picture& p) { return PictureCommands::InvertSelection(p); }, picture},
        {"grow", [](Picture& p) { return PictureCommands::GrowSelection(p, 2); }, picture},
        {"vignette", [](Picture& p) { return PictureCommands::VignetteSelection(p, 2); }, picture},
        {"load", [](Picture& p) { return PictureCommands::LoadSelection(p, GFileName("/m.hnm")); }, picture},
        {"wand", [](Picture& p) { return PictureCommands::SelectFloodFill(p, 1, GPoint(30, 5), {}); },
         picture},
        {"from object", [](Picture& p) { return PictureCommands::SelectionFromLayer(p, 1); }, picture},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared so that the count below shows exactly one report for one command.
        m_reports.clear();
        ASSERT_TRUE(c.run(*m_picture));
        ASSERT_EQ(m_reports.size(), 1u);
        EXPECT_EQ(m_reports[0], c.reported);
        // Undo has to name the same area, or a part of the display would keep the old mask. It
        // also brings back the first selection for the next case.
        ASSERT_TRUE(m_picture->Undo());
        EXPECT_EQ(m_reports.back(), c.reported);
    }
}

TEST_F(SelectionCommandsTest, EachCommandChangesTheMaskAsItsNameSays)
{
    struct Case
    {
        const char* name;
        std::function<bool(Picture&)> run;
        std::function<void(Selection&)> check;
    };
    // Each check samples points whose value differs between a right and a wrong result, using the
    // hard rectangle from (10, 8) to (20, 16).
    const std::vector<Case> cases = {
        {"select all", [](Picture& p) { return PictureCommands::SelectAll(p); },
         [](Selection& s)
         {
             EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 40, 30));
             EXPECT_EQ(s.GetValueAt(GPoint(0, 0)), 255);
             EXPECT_EQ(s.GetValueAt(GPoint(39, 29)), 255);
         }},
        {"clear", [](Picture& p) { return PictureCommands::ClearSelection(p); },
         [](Selection& s)
         {
             EXPECT_TRUE(s.IsEmpty());
             EXPECT_EQ(s.GetValueAt(GPoint(12, 10)), 0);
         }},
        {"invert", [](Picture& p) { return PictureCommands::InvertSelection(p); },
         [](Selection& s)
         {
             EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 40, 30));
             EXPECT_EQ(s.GetValueAt(GPoint(12, 10)), 0);
             // One pixel to the left of the old rectangle, so it was unselected before.
             EXPECT_EQ(s.GetValueAt(GPoint(9, 10)), 255);
         }},
        {"grow", [](Picture& p) { return PictureCommands::GrowSelection(p, 2); },
         [](Selection& s) { EXPECT_EQ(s.GetBoundingRect(), GRect(8, 6, 22, 18)); }},
        {"shrink", [](Picture& p) { return PictureCommands::GrowSelection(p, -2); },
         [](Selection& s) { EXPECT_EQ(s.GetBoundingRect(), GRect(12, 10, 18, 14)); }},
        {"vignette", [](Picture& p) { return PictureCommands::VignetteSelection(p, 3); },
         [](Selection& s)
         {
             // The hard edges soften both ways.
             EXPECT_GT(s.GetValueAt(GPoint(9, 12)), 0);
             // (9, 12) lies just outside the left edge and must gain some selection; (10, 8) is a
             // corner inside and must lose some.
             EXPECT_LT(s.GetValueAt(GPoint(10, 8)), 255);
             EXPECT_TRUE(s.GetBoundingRect().Contains(GRect(9, 7, 21, 17)));
         }},
        {"ellipse subtract",
         [](Picture& p) { return PictureCommands::SelectEllipse(p, 2, GRect(10, 8, 20, 16), 0); },
         [](Selection& s)
         {
             // The ellipse fills the same rectangle as the selection, so its centre is removed
             // while the corners remain.
             EXPECT_EQ(s.GetValueAt(GPoint(15, 12)), 0);
             EXPECT_EQ(s.GetValueAt(GPoint(10, 8)), 255); // the corner lies outside the ellipse
         }},
        {"object's alpha", [](Picture& p) { return PictureCommands::SelectionFromLayer(p, 1); },
         [](Selection& s)
         {
             // The bounds are those of the object, (4, 6) plus its size 10 x 8, and its opaque
             // pixels give full selection.
             EXPECT_EQ(s.GetBoundingRect(), GRect(4, 6, 14, 14));
             EXPECT_EQ(s.GetValueAt(GPoint(4, 6)), 255);
             EXPECT_EQ(s.GetValueAt(GPoint(15, 12)), 0); // the old selection is gone
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new picture for each case, since the expected values hold only for the first
        // selection.
        SetUp();
        const std::string before = Snapshot(*m_picture);
        ASSERT_TRUE(c.run(*m_picture));
        // The mask is checked before the toggling starts, and the snapshot taken after it is what
        // redo must reproduce.
        c.check(Sel());
        ExpectUndoRedo(before, Snapshot(*m_picture));
    }
}

TEST_F(SelectionCommandsTest, MagicWandFillsTheBackgroundAreaAroundThePoint)
{
    struct Case
    {
        const char* name;
        unsigned char mode;
        GPoint point;
        // Whether the old rectangle is still selected afterwards, which is so for the adding
        // modes.
        bool keepsOld;
        GRect bounds;
    };
    // Adding at (30, 3) fills the right half, (20, 0) to (40, 30); together with the old rectangle
    // the bounds become (10, 0, 40, 30). Column 40 is the first one outside the picture: a new
    // selection there ends up empty, and adding from outside leaves the old one as it was.
    const std::vector<Case> cases = {
        // The object over the left half does not stop the fill: it runs over the background.
        {"new", 0, GPoint(5, 8), false, GRect(0, 0, 20, 30)},
        {"add", 1, GPoint(30, 3), true, GRect(10, 0, 40, 30)},
        // The colour fill has no subtracting form.
        {"subtract adds", 2, GPoint(30, 3), true, GRect(10, 0, 40, 30)},
        {"new, outside the picture", 0, GPoint(40, 3), false, GRect(0, 0, 0, 0)},
        {"add, outside the picture", 1, GPoint(-1, 3), true, GRect(10, 8, 20, 16)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string before = Snapshot(*m_picture);
        // The command succeeds and is recorded even when the point lies outside and nothing is
        // filled.
        ASSERT_TRUE(PictureCommands::SelectFloodFill(*m_picture, c.mode, c.point, MagicWandParams()));
        EXPECT_EQ(Sel().GetBoundingRect(), c.bounds);
        // (15, 20) is in the left half but below the old rectangle, so it is selected only if the
        // fill started in that half.
        EXPECT_EQ(Sel().GetValueAt(GPoint(15, 20)), c.point.x >= 0 && c.point.x < 20 ? 255 : 0);
        // (12, 10) is in the left half, under the object and in the old rectangle. It is therefore
        // selected either by the fill or because the old selection was kept.
        EXPECT_EQ(Sel().GetValueAt(GPoint(12, 10)),
                  c.keepsOld || (c.point.x >= 0 && c.point.x < 20) ? 255 : 0);
        ExpectUndoRedo(before, Snapshot(*m_picture));
    }
}

TEST_F(SelectionCommandsTest, LoadedMaskComesFromTheServiceOnceAndUndoesWithoutIt)
{
    // The double's rectangle lies apart from the old selection, so a mask that was added instead
    // of replaced would show in the bounds.
    LoaderServiceDouble loader(GRect(25, 2, 35, 9));
    const std::string before = Snapshot(*m_picture);
    ASSERT_TRUE(PictureCommands::LoadSelection(*m_picture, GFileName("/masks/sky.hnm")));
    EXPECT_EQ(loader.loads, 1);
    EXPECT_EQ(loader.lastFile, "/masks/sky.hnm");
    EXPECT_EQ(Sel().GetBoundingRect(), GRect(25, 2, 35, 9));
    // This point was selected before the load, so 0 means that the loaded mask took the place of
    // the old one.
    EXPECT_EQ(Sel().GetValueAt(GPoint(12, 10)), 0);
    ExpectUndoRedo(before, Snapshot(*m_picture));
    // Undo and redo bring the masks back from the backup, never from the file.
    EXPECT_EQ(loader.loads, 1);
}

TEST_F(SelectionCommandsTest, FailedCommandsLeaveThePictureAndTheHistoryAlone)
{
    struct Case
    {
        const char* name;
        std::function<bool(Picture&)> run;
    };
    const std::vector<Case> cases = {
        {"mask of the background", [](Picture& p) { return PictureCommands::SelectionFromLayer(p, 0); }},
        {"mask of no object", [](Picture& p) { return PictureCommands::SelectionFromLayer(p, 2); }},
        {"mask of a negative index", [](Picture& p) { return PictureCommands::SelectionFromLayer(p, -1); }},
        {"load without a loader service",
         [](Picture& p) { return PictureCommands::LoadSelection(p, GFileName("/masks/sky.hnm")); }},
        {"load that breaks off",
         [](Picture& p)
         {
             // The second argument makes the load break off. The loader exists only inside this
             // call, so the mask must be unharmed once it is gone.
             LoaderServiceDouble failing(GRect(0, 0, 30, 30), true);
             return PictureCommands::LoadSelection(p, GFileName("/masks/sky.hnm"));
         }},
    };
    // The case without a loader service means something only if no earlier test left one
    // installed.
    ASSERT_EQ(Core::GetLoaderSrv(), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The picture is not rebuilt between the cases: a failed command must leave the selection,
        // the history and the reports untouched, so the next case can start from the same state.
        const std::string before = Snapshot(*m_picture);
        EXPECT_FALSE(c.run(*m_picture));
        EXPECT_EQ(FirstDifference(Snapshot(*m_picture), before), "same");
        EXPECT_FALSE(m_picture->CanUndo());
        EXPECT_TRUE(m_reports.empty());
    }
}

TEST_F(SelectionCommandsTest, LassoClosesTheCallersListAndNeverReadsItAgain)
{
    struct Case
    {
        unsigned char mode;
        int inside;  // byte at (14, 12), inside both the triangle and the old rectangle
        int oldOnly; // byte at (19, 9), in the old rectangle, outside the triangle
    };
    // Mode 0 replaces, 1 adds and 2 subtracts. The triangle's upper edge is at about y = 9.9 where
    // x = 19, so (19, 9) lies just above it: replacing clears that byte, while the other two modes
    // keep it.
    for (const Case c : {Case{0, 255, 0}, Case{1, 255, 255}, Case{2, 0, 255}})
    {
        SCOPED_TRACE(int(c.mode));
        SetUp();
        // The list is held by a pointer so that it can be destroyed before undo and redo run.
        auto points = std::make_unique<GPolygon>();
        *points = {GPoint(6, 6), GPoint(26, 12), GPoint(6, 20)};
        // The same triangle on a copy of the selection, straight through the selection.
        std::unique_ptr<Selection> expected(Sel().Clone());
        // A separate copy is used so that the caller's list still has three points when the
        // command receives it.
        GPolygon copy = *points;
        ASSERT_TRUE(expected->SelectPolygon(c.mode, copy));

        const std::string before = Snapshot(*m_picture);
        ASSERT_TRUE(m_picture->Execute(new ActnSelectionPolygon(m_picture.get(), c.mode, points.get())));
        // Running the action appended the first point to the caller's own list, so three corners
        // became four entries.
        ASSERT_EQ(points->size(), 4u);
        EXPECT_EQ(points->back(), points->front());
        EXPECT_EQ(Sel().GetValueAt(GPoint(14, 12)), c.inside);
        EXPECT_EQ(Sel().GetValueAt(GPoint(19, 9)), c.oldOnly);
        EXPECT_EQ(Sel().GetBoundingRect(), expected->GetBoundingRect());
        // Compares the mask as one byte for each pixel, 1200 in all, with rows that follow each
        // other without padding.
        EXPECT_EQ(std::memcmp(Sel().GetBits(), expected->GetBits(), 40 * 30), 0);
        // A lasso reports the whole picture in the adding and subtracting modes too, unlike the
        // rectangle and the ellipse.
        EXPECT_EQ(m_reports.back(), GRect(0, 0, 40, 30));
        const std::string after = Snapshot(*m_picture);
        // The list goes away; undo and redo restore from the backup.
        points.reset();
        ExpectUndoRedo(before, after);
    }
}

// A selection stroke: its rectangle comes from the brush once, at the first do; a brush that is
// then changed or destroyed changes nothing that undo and redo report or restore.
TEST_F(SelectionCommandsTest, PaintedStrokeKeepsTheRectangleOfItsFirstDo)
{
    // Runs once with a changed brush and once with a destroyed one; the second would use freed
    // memory if the recorded step still asked the brush.
    for (const bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "brush destroyed" : "brush changed");
        SetUp();
        auto brush = std::make_unique<LayerBrushDouble>(3);
        BrushStroke stroke;
        // A point marked true begins a new segment, so the four points form two separate lines and
        // nothing is painted between them.
        stroke.push_back(BrushStrokePoint(GPoint(2, 3), true));
        stroke.push_back(BrushStrokePoint(GPoint(12, 5), false));
        stroke.push_back(BrushStrokePoint(GPoint(30, 25), true));
        stroke.push_back(BrushStrokePoint(GPoint(33, 26), false));
        const GRect first = LayerBrushDouble::SegmentRect(GPoint(2, 3), GPoint(12, 5), 3);
        const GRect second = LayerBrushDouble::SegmentRect(GPoint(30, 25), GPoint(33, 26), 3);
        const std::string before = Snapshot(*m_picture);

        // What the tool does: snapshot, the mask painted along the stroke, the step recorded.
        ASSERT_TRUE(m_picture->TakeSelectionSnapshot());
        // The mask is painted directly, not by the command, so the snapshot is the only record of
        // the state before the stroke.
        Sel().FillRect(first, 255);
        Sel().FillRect(second, 255);
        ASSERT_TRUE(PictureCommands::PaintSelection(*m_picture, 0, stroke, brush.get(), 2));
        m_picture->DropSelectionSnapshot();
        const std::string after = Snapshot(*m_picture);

        // Measured with the tip of the time and cut to the picture (the first segment pokes out).
        const GRect expected = first.Union(second).Intersect(GRect(0, 0, 40, 30));
        // Pins the worked values, so that a change in the brush double cannot shift both sides of
        // the next comparison unnoticed. The right edge 37 comes from the second segment: x = 33,
        // the tip of 3, and 1 because the edge is exclusive.
        ASSERT_EQ(expected, GRect(0, 0, 37, 30));
        EXPECT_EQ(m_reports.back(), expected);
        EXPECT_EQ(Sel().GetBoundingRect(), GRect(0, 0, 37, 30));
        const int calls = brush->GetCalls();
        // Without this the later comparison of call counts would also hold for a command that had
        // not asked the brush at all.
        EXPECT_GT(calls, 0);

        // A tip of 20 would give a far larger rectangle, so a second measurement would show in the
        // reports.
        if (destroy)
            brush.reset();
        else
            brush->SetTip(20);
        ExpectUndoRedo(before, after);
        // After the destroyed round the pointer is null and there is no count left to compare.
        if (brush)
        {
            EXPECT_EQ(brush->GetCalls(), calls);
        }
    }
}

} // namespace

namespace
{

// Widths, amounts and shapes far outside what the panels offer: each command ends quickly with a
// clear result, and what it did is undone.
TEST_F(SelectionCommandsTest, ExtremeArgumentsEndAndUndo)
{
    struct Case
    {
        const char* name;
        std::function<bool(Picture&)> run;
    };
    // These values break plain int arithmetic: INT_MAX plus a margin overflows, INT_MIN has no
    // positive counterpart, and a rectangle from INT_MIN to INT_MAX has a width that does not fit
    // an int. One rectangle is reversed horizontally as well.
    const std::vector<Case> cases = {
        {"vignette INT_MAX", [](Picture& p) { return PictureCommands::VignetteSelection(p, INT_MAX); }},
        {"vignette INT_MIN", [](Picture& p) { return PictureCommands::VignetteSelection(p, INT_MIN); }},
        {"grow INT_MAX", [](Picture& p) { return PictureCommands::GrowSelection(p, INT_MAX); }},
        {"grow INT_MIN", [](Picture& p) { return PictureCommands::GrowSelection(p, INT_MIN); }},
        {"ellipse INT_MAX width",
         [](Picture& p) { return PictureCommands::SelectEllipse(p, 1, GRect(5, 5, 15, 15), INT_MAX); }},
        {"ellipse INT_MIN width",
         [](Picture& p) { return PictureCommands::SelectEllipse(p, 1, GRect(5, 5, 15, 15), INT_MIN); }},
        {"ellipse huge rectangle", [](Picture& p)
         { return PictureCommands::SelectEllipse(p, 2, GRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 4); }},
        {"rectangle huge rectangle", [](Picture& p)
         { return PictureCommands::SelectRectangle(p, 1, GRect(INT_MAX, INT_MIN, INT_MIN, INT_MAX), 4); }},
        {"wand far away",
         [](Picture& p) { return PictureCommands::SelectFloodFill(p, 0, GPoint(INT_MIN, INT_MAX), {}); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string before = Snapshot(*m_picture);
        // Success and refusal are both accepted. A command that ran must be undoable, and one that
        // refused must have changed nothing, so the same comparison serves both.
        if (c.run(*m_picture))
        {
            ASSERT_TRUE(m_picture->Undo());
        }
        EXPECT_EQ(FirstDifference(Snapshot(*m_picture), before), "same");
    }
}

} // namespace
