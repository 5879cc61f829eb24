// The deformation overlay's grip zones on the frame (0, 0) - (100, 50) at zoom 1: the codes each zone
// answers in each kind, the shapes their drags give, the reference point's snapping and the marker.
#include "DeformationOvOb.h"
#include "OverlayTestView.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

LayerDeformation Frame(const GRect& r = GRect(0, 0, 100, 50))
{
    LayerDeformation d;
    d.Init(r);
    return d;
}

class DeformationOvObTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        overlay.SetView(&view);
        overlay.SetDeformation(Frame());
    }
    // Presses at the point (window = picture at zoom 1), drags to the target and answers the last code.
    unsigned char DragFromTo(const GPoint& from, const GPoint& to, unsigned char flags = 0)
    {
        overlay.HitTest(from, from, false);
        LayerDeformation out;
        return overlay.Drag(to, to, true, flags, out);
    }
    unsigned char CodeAt(const GPoint& p)
    {
        LayerDeformation out;
        return overlay.Drag(p, p, false, 0, out);
    }
    void ExpectCorners(std::initializer_list<P2D> corners)
    {
        int i = 0;
        for (const P2D& c : corners)
        {
            EXPECT_NEAR(overlay.GetCorner(i).x, c.x, 1e-9) << "corner " << i;
            EXPECT_NEAR(overlay.GetCorner(i).y, c.y, 1e-9) << "corner " << i;
            ++i;
        }
    }

    OverlayTestView view;
    DeformationOvOb overlay;
};

struct GripCase
{
    unsigned char kind;
    GPoint at;
    unsigned char code;
};

TEST_F(DeformationOvObTest, ZonesAnswerTheirCodesByKind)
{
    const GripCase cases[] = {
        // Scale: corners 0 and 2 on the falling diagonal, 1 and 3 on the rising one.
        {0, GPoint(0, 0), 2},
        {0, GPoint(100, 0), 3},
        {0, GPoint(100, 50), 2},
        {0, GPoint(0, 50), 3},
        {0, GPoint(50, 0), 1},
        {0, GPoint(50, 50), 1},
        {0, GPoint(0, 25), 0},
        {0, GPoint(100, 25), 0},
        {0, GPoint(50, 25), 14},
        {0, GPoint(115, 25), 15},
        {0, GPoint(50, 61), 15},
        // Grabbing reaches 10 pixels on either side of a corner (exclusive at the far side).
        {0, GPoint(-10, -10), 2},
        {0, GPoint(110, 60), 15},
        // Rotate with the centre as reference point: compass directions, edges not hit.
        {1, GPoint(100, 0), 5},
        {1, GPoint(0, 50), 9},
        {1, GPoint(0, 0), 11},
        {1, GPoint(100, 50), 7},
        {1, GPoint(50, 25), 13},
        {1, GPoint(50, 2), 14},
        // Skew: corners free; edges along their own direction.
        {2, GPoint(0, 0), 12},
        {2, GPoint(50, 0), 0},
        {2, GPoint(100, 25), 1},
        // Distort and perspective: corners and edges free.
        {3, GPoint(100, 50), 12},
        {3, GPoint(50, 50), 12},
        {4, GPoint(0, 25), 12},
    };
    for (const GripCase& c : cases)
    {
        overlay.SetKind(c.kind);
        EXPECT_EQ(CodeAt(c.at), c.code) << "kind " << int(c.kind) << " at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(DeformationOvObTest, SlightlyTurnedFrameKeepsItsCodes)
{
    for (double degrees : {4.0, -4.0})
    {
        LayerDeformation turned = Frame();
        turned.Rotate(degrees * kPi / 180, P2D(50, 25));
        overlay.SetDeformation(turned);
        const unsigned char cornerCodes[4] = {2, 3, 2, 3};
        const unsigned char edgeCodes[4] = {1, 0, 1, 0};
        for (int i = 0; i < 4; ++i)
        {
            const P2D c = overlay.GetCornerInView(i), n = overlay.GetCornerInView(i + 1);
            EXPECT_EQ(CodeAt(GPoint(int(c.x), int(c.y))), cornerCodes[i]) << degrees << " corner " << i;
            const P2D m = (c + n) * 0.5;
            EXPECT_EQ(CodeAt(GPoint(int(m.x), int(m.y))), edgeCodes[i]) << degrees << " edge " << i;
        }
    }
}

TEST_F(DeformationOvObTest, CornerStraightBelowTheReferencePointTurnsSouth)
{
    // A diamond whose corner 2 lies straight below its centre.
    LayerDeformation diamond = Frame(GRect(0, 0, 40, 40));
    diamond.SetCorners(0, P2D(20, 0), P2D(40, 20), P2D(20, 40), P2D(0, 20));
    overlay.SetDeformation(diamond);
    overlay.SetKind(DeformationOvOb::KindRotate);
    EXPECT_EQ(CodeAt(GPoint(20, 40)), 8);
    EXPECT_EQ(CodeAt(GPoint(20, 0)), 4);
    EXPECT_EQ(CodeAt(GPoint(40, 20)), 6);
    EXPECT_EQ(CodeAt(GPoint(0, 20)), 10);
}

TEST_F(DeformationOvObTest, ScaleDragsOfCornersAndEdges)
{
    EXPECT_EQ(DragFromTo(GPoint(100, 50), GPoint(150, 80)), 2);
    ExpectCorners({P2D(0, 0), P2D(150, 0), P2D(150, 80), P2D(0, 80)});

    overlay.SetDeformation(Frame());
    DragFromTo(GPoint(100, 50), GPoint(150, 80), 0x01);
    ExpectCorners({P2D(0, 0), P2D(152, 0), P2D(152, 76), P2D(0, 76)});

    overlay.SetDeformation(Frame());
    DragFromTo(GPoint(100, 25), GPoint(130, 25));
    ExpectCorners({P2D(0, 0), P2D(130, 0), P2D(130, 50), P2D(0, 50)});

    overlay.SetDeformation(Frame());
    DragFromTo(GPoint(100, 25), GPoint(150, 25), 0x01);
    ExpectCorners({P2D(0, -12.5), P2D(150, -12.5), P2D(150, 62.5), P2D(0, 62.5)});

    // The top edge pulled with Shift past the bottom one mirrors the frame (r = -0.08).
    overlay.SetDeformation(Frame());
    DragFromTo(GPoint(50, 0), GPoint(50, 54), 0x01);
    ExpectCorners({P2D(46, 54), P2D(54, 54), P2D(54, 50), P2D(46, 50)});
    EXPECT_EQ(overlay.GetDragMode(), DeformationOvOb::DragGrip);
}

TEST_F(DeformationOvObTest, InsideMovesTheWholeFrame)
{
    EXPECT_EQ(DragFromTo(GPoint(50, 25), GPoint(57, 20)), 14);
    ExpectCorners({P2D(7, -5), P2D(107, -5), P2D(107, 45), P2D(7, 45)});
    EXPECT_EQ(overlay.GetDragMode(), DeformationOvOb::DragMove);
    EXPECT_EQ(overlay.GetStartDeformation().GetCorner(0).x, 0);
}

TEST_F(DeformationOvObTest, RotateDragTurnsByThePointersQuarterTurnWithoutJumpBelowTheCentre)
{
    overlay.SetKind(DeformationOvOb::KindRotate);
    const LayerDeformation start = overlay.GetDeformation();
    // Corner 2 from (100, 50) around the centre (50, 25): a quarter turn of the pointer.
    overlay.HitTest(GPoint(100, 50), GPoint(100, 50), false);
    LayerDeformation out;
    overlay.Drag(GPoint(25, 75), GPoint(25, 75), true, 0, out);
    LayerDeformation expected = start;
    expected.Rotate(kPi / 2, P2D(50, 25));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(out.GetCorner(i).x, expected.GetCorner(i).x, 1e-9);
        EXPECT_NEAR(out.GetCorner(i).y, expected.GetCorner(i).y, 1e-9);
    }
    // Passing straight below the centre: the turn changes by a small step, not by a half turn.
    overlay.Drag(GPoint(51, 200), GPoint(51, 200), true, 0, out);
    const P2D a = out.GetCorner(0);
    overlay.Drag(GPoint(50, 200), GPoint(50, 200), true, 0, out);
    const P2D b = out.GetCorner(0);
    overlay.Drag(GPoint(49, 200), GPoint(49, 200), true, 0, out);
    const P2D c = out.GetCorner(0);
    EXPECT_LT((b - a).Length(), 1.0);
    EXPECT_LT((c - b).Length(), 1.0);
}

TEST_F(DeformationOvObTest, DistortPastTheDiagonalIsInvalidAndRestoredAtRelease)
{
    overlay.SetKind(DeformationOvOb::KindDistort);
    EXPECT_EQ(DragFromTo(GPoint(0, 0), GPoint(80, 40)), 16);
    EXPECT_FALSE(overlay.GetDeformation().IsValid());
    overlay.RestoreIfInvalid();
    ExpectCorners({P2D(0, 0), P2D(100, 0), P2D(100, 50), P2D(0, 50)});
    // A valid distortion stays.
    EXPECT_EQ(DragFromTo(GPoint(0, 0), GPoint(-5, 3)), 12);
    overlay.RestoreIfInvalid();
    ExpectCorners({P2D(-5, 3), P2D(100, 0), P2D(100, 50), P2D(0, 50)});
}

TEST_F(DeformationOvObTest, SkewAndPerspectiveSlideTheNearerEdge)
{
    overlay.SetKind(DeformationOvOb::KindSkew);
    // Corner 1 pulled right along the top edge: the top edge slides.
    DragFromTo(GPoint(100, 0), GPoint(120, 2));
    ExpectCorners({P2D(20, 0), P2D(120, 0), P2D(100, 50), P2D(0, 50)});
    overlay.SetDeformation(Frame());
    overlay.SetKind(DeformationOvOb::KindPerspective);
    DragFromTo(GPoint(100, 0), GPoint(120, 2));
    ExpectCorners({P2D(-20, 0), P2D(120, 0), P2D(100, 50), P2D(0, 50)});
}

TEST_F(DeformationOvObTest, ReferencePointSnapsToCandidatesInReach)
{
    overlay.SetKind(DeformationOvOb::KindRotate);
    struct Drop
    {
        GPoint at;
        unsigned char mode;
    };
    for (const Drop& drop : {Drop{GPoint(105, 50), 6}, Drop{GPoint(70, 40), 0}, Drop{GPoint(100, 27), 5}})
    {
        overlay.SetRefPoint(1, P2D());
        EXPECT_EQ(DragFromTo(GPoint(50, 25), drop.at), 13);
        EXPECT_EQ(overlay.GetDragMode(), DeformationOvOb::DragRefPoint);
        EXPECT_EQ(overlay.GetRefPointMode(), drop.mode) << drop.at.x << "," << drop.at.y;
    }
    // Mode 0 keeps the drop position.
    EXPECT_EQ(overlay.GetRefPointMode(), 5);
    overlay.SetRefPoint(1, P2D());
    DragFromTo(GPoint(50, 25), GPoint(70, 40));
    EXPECT_EQ(overlay.GetRefPoint(), P2D(70, 40));
    // The centre beats corners and edge middles that are also in reach.
    overlay.SetDeformation(Frame(GRect(0, 0, 16, 16)));
    overlay.SetRefPoint(1, P2D());
    DragFromTo(GPoint(8, 8), GPoint(8, 4));
    EXPECT_EQ(overlay.GetRefPointMode(), 1);
    // The deformation itself does not move.
    ExpectCorners({P2D(0, 0), P2D(16, 0), P2D(16, 16), P2D(0, 16)});
}

TEST_F(DeformationOvObTest, RotateKindAddsTheMarkerAndRedraws)
{
    overlay.SetVisible(true);
    const GRect scaleBounds = overlay.GetBounds();
    view.invalidated.clear();
    overlay.SetKind(DeformationOvOb::KindSkew);
    EXPECT_TRUE(view.invalidated.empty());
    overlay.SetKind(DeformationOvOb::KindScale);
    overlay.SetKind(DeformationOvOb::KindRotate);
    EXPECT_FALSE(view.invalidated.empty());
    EXPECT_EQ(overlay.GetBounds(), scaleBounds);

    // The marker: 53 inverted pixels around the centre; grips are orange squares.
    testenv::UsePixelMemory();
    PixMapARGB32 map(GPoint(160, 100));
    map.Fill(GColor(0u));
    const OverlayDrawContext context{GPoint(-20, -20), &map, GRect(0, 0, 160, 100)};
    overlay.Draw(context);
    int inverted = 0;
    for (int y = 25 + 20 - 9; y < 25 + 20 + 9; ++y)
        for (int x = 50 + 20 - 9; x < 50 + 20 + 9; ++x)
            inverted += *map.GetPixelPtr(x, y) == 0xFFFFFFFFu;
    EXPECT_EQ(inverted, 53);
    EXPECT_EQ(*map.GetPixelPtr(100 + 20 + 3, 0 + 20 - 3), 0xFFFF8000u);
    EXPECT_EQ(*map.GetPixelPtr(100 + 20 + 4, 0 + 20), 0u);
    // Edges are inverted lines; in rotate they carry no middle grip.
    EXPECT_EQ(*map.GetPixelPtr(30 + 20, 0 + 20), 0xFFFFFFFFu);
    EXPECT_EQ(*map.GetPixelPtr(50 + 20, 0 + 20), 0xFFFFFFFFu);
    overlay.SetKind(DeformationOvOb::KindScale);
    map.Fill(GColor(0u));
    overlay.Draw(context);
    EXPECT_EQ(*map.GetPixelPtr(50 + 20, 0 + 20), 0xFFFF8000u);
    EXPECT_EQ(*map.GetPixelPtr(50 + 20, 25 + 20), 0u);
}

} // namespace
