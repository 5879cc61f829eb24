/*
 * Checks the area a brush stroke can touch, as the rectangle GetBounds computes from the stroke's
 * points, the brush's reach and an effect's margin. The tests build a brush with MakeBrush, append
 * points whose flag marks the start of a new stroke, and compare the result with Around, which
 * works out the same area by plain arithmetic. Further tests go to the extremes: zero length,
 * coordinates at the ends of int, and a negative margin. A final test covers rectangle shapes and
 * who deletes them.
 */
#include "BrushStroke.h"
#include "Brush.h"
#include "Effect.h"
#include "ShapeRect.h"

#include <climits>
#include <gtest/gtest.h>

namespace
{

// An effect that only has a margin.
class MarginEffect : public Effect
{
  public:
    // The margin is passed through unchecked, so tests can hand in INT_MAX or a negative value.
    explicit MarginEffect(int margin) : m_margin(margin) {}
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return 1; }
    GString GetDisplayName() override { return "margin"; }
    int GetInflate() override { return m_margin; }
    int Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override { return 0; }
    void UpdatePanel() override {}
    bool IsNeutral() override { return true; }
    void ProgressEnd() override {}

  private:
    int m_margin;
};

// A brush whose tip is tip x tip pixels (no rotation), with dots and orbits reaching out.
Brush MakeBrush(int tip, int dotRadius, int orbitRadius)
{
    Brush b;
    b.SetSize(tip);
    b.SetDotRadius(dotRadius);
    b.SetOrbitRadius(orbitRadius);
    return b;
}

// The tip squares around both centres, widened by l on every side: right and bottom one past.
GRect Around(int x0, int y0, int x1, int y1, int tip, int l)
{
    // Halving rounds down: tip 9 covers x - 4 to x + 4, while tip 10 covers x - 5 to x + 4, one
    // pixel more on the left.
    const int w = tip / 2;
    return GRect(std::min(x0, x1) - w - l, std::min(y0, y1) - w - l, std::max(x0, x1) - w + tip + l,
                 std::max(y0, y1) - w + tip + l);
}

} // namespace

TEST(BrushStroke, FewerThanTwoPointsGiveTheEmptyRectangle)
{
    Brush brush = MakeBrush(9, 2, 1);
    BrushStroke stroke;
    EXPECT_TRUE(stroke.GetBounds(brush).IsEmpty());
    // A single point forms no segment, so the bounds stay empty although the brush has a tip of 9.
    stroke.push_back(BrushStrokePoint(GPoint(50, 60), true));
    EXPECT_TRUE(stroke.GetBounds(brush).IsEmpty());
    EXPECT_TRUE(stroke.GetBounds(brush, nullptr).IsEmpty());
}

TEST(BrushStroke, BoundsUniteTheTipSquaresWidenedByDotsOrbitsAndMargin)
{
    struct Case
    {
        int tip, dotRadius, orbitRadius, margin;
    } cases[] = {{1, 0, 0, 0}, {9, 0, 0, 0}, {10, 3, 0, 0}, {9, 3, 4, 0}, {9, 3, 4, 6}, {20, 0, 0, 11}};
    for (const Case& c : cases)
    {
        Brush brush = MakeBrush(c.tip, c.dotRadius, c.orbitRadius);
        // Around takes the tip side as given, so the working tip must really have the requested
        // size.
        ASSERT_EQ(brush.GetTipSize(), c.tip);
        MarginEffect effect(c.margin);
        BrushStroke stroke;
        stroke.push_back(BrushStrokePoint(GPoint(100, 40), true));
        stroke.push_back(BrushStrokePoint(GPoint(130, 35), false));
        stroke.push_back(BrushStrokePoint(GPoint(90, 80), false));
        // A second stroke far from the first: the bounds span both.
        stroke.push_back(BrushStrokePoint(GPoint(400, 300), true));
        stroke.push_back(BrushStrokePoint(GPoint(410, 305), false));
        // The extra 1 applies even when both radii are 0. For tip 9, radii 3 and 4 and margin 6, l
        // is 8 and the widening 14: left is 90 - 4 - 14 = 72 and right is 410 - 4 + 9 + 14 = 429.
        const int l = c.dotRadius + c.orbitRadius + 1;
        EXPECT_EQ(stroke.GetBounds(brush, &effect), Around(90, 35, 410, 305, c.tip, l + c.margin)) << c.tip;
        EXPECT_EQ(stroke.GetBounds(brush, nullptr), Around(90, 35, 410, 305, c.tip, l));
        // Ends on a new stroke: the brush has no last position afterwards.
        EXPECT_TRUE(brush.IsStrokeStart());
    }
}

TEST(BrushStroke, ZeroLengthSegmentCoversOneDab)
{
    Brush brush = MakeBrush(5, 1, 0);
    BrushStroke stroke;
    stroke.push_back(BrushStrokePoint(GPoint(-7, 3), true));
    stroke.push_back(BrushStrokePoint(GPoint(-7, 3), false));
    // Tip 5 gives a half width of 2, and dot radius 1 plus the extra pixel widens by 2: the result
    // is (-11, -1, -2, 8), 9 pixels each way.
    EXPECT_EQ(stroke.GetBounds(brush), GRect(-7 - 2 - 2, 3 - 2 - 2, -7 - 2 + 5 + 2, 3 - 2 + 5 + 2));
}

TEST(BrushStroke, FarOffPointsGiveACutRectangleNeverAWrappedOne)
{
    Brush brush = MakeBrush(30, 5, 5);
    // With this margin and points next to the int limits, plain int sums would overflow, so the
    // expected rectangle is held at INT_MIN and INT_MAX.
    MarginEffect effect(INT_MAX);
    BrushStroke stroke;
    stroke.push_back(BrushStrokePoint(GPoint(INT_MAX - 3, INT_MIN + 2), true));
    stroke.push_back(BrushStrokePoint(GPoint(INT_MIN + 1, INT_MAX), false));
    const GRect b = stroke.GetBounds(brush, &effect);
    EXPECT_EQ(b, GRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
}

TEST(BrushStroke, ANegativeMarginDoesNotShrinkTheArea)
{
    Brush brush = MakeBrush(1, 0, 0);
    MarginEffect effect(-50);
    // Tip 1 widened by the one extra pixel gives -1 to 2. Counting the -50 would turn the
    // rectangle inside out.
    EXPECT_EQ(brush.GetSegmentRect(GPoint(0, 0), GPoint(0, 0), &effect), GRect(-1, -1, 2, 2));
}

TEST(Shape, PointsAndOwnership)
{
    Shape s;
    EXPECT_EQ(s.point, GPoint(0, 0));
    const ShapeRect r(GPoint(3, 4), GPoint(30, 12));
    EXPECT_EQ(r.point, GPoint(3, 4));
    EXPECT_EQ(r.second, GPoint(30, 12));
    // Reading through the base type must give the same start point, so ShapeRect may not keep a
    // separate one.
    const Shape& base = r;
    EXPECT_EQ(base.point, GPoint(3, 4));

    // The vector deletes its shapes; the list of vectors does not own them.
    ShapeRectVector* rects = new ShapeRectVector;
    rects->push_back(new ShapeRect(GPoint(1, 1), GPoint(2, 2)));
    ShapeRectVectors all;
    all.push_back(rects);
    EXPECT_TRUE(rects->IsOwning());
    // Clearing the list leaves rects alive. If the list owned its entries, the delete below would
    // be a second one.
    all.clear();
    delete rects;
}
