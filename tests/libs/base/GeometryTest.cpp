/*
 * Checks the geometry value types with integer and floating-point coordinates: rectangle
 * operations, byte-exact stream forms, angles, infinite lines and 3x3 matrices. Case tables hold
 * inputs beside hand-computed results, and a loop runs the call and names the failing case. Stream
 * checks go through small memory buffers, first comparing bytes, then reading back, then cutting
 * the stream short. Exact comparison is used where results must match to the bit, and a tolerance
 * where trigonometry or division may round. Coordinates follow the screen, with y growing
 * downwards, which decides the sense of angles and rotations.
 */
#include "GLine2D.h"
#include "GMatrix3x3.h"
#include "GMemStream.h"
#include "GPoint.h"
#include "GPolygon.h"
#include "GRect.h"
#include "P2D.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Readable failure messages for the value types.
void PrintTo(const GRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
// GoogleTest finds these overloads by argument-dependent lookup, so they must stand in the global
// namespace beside the types. Inside the unnamed namespace below they would not be found, and
// failures would print raw bytes.
void PrintTo(const GPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
void PrintTo(const P2D& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace
{

constexpr double kPi = std::numbers::pi;

// What a writer puts on a stream that has room to spare; empty when the writer reports failure.
Bytes Written(const std::function<bool(GStream&)>& write)
{
    unsigned char buffer[128];
    // A non-zero fill makes a byte that the writer skipped stand out, where a zero could pass for
    // real data.
    std::memset(buffer, 0xCC, sizeof buffer);
    GMemStream stream(buffer, sizeof buffer, GStream::AccessWrite);
    // An empty result matches none of the expected forms, so a failed write also fails the
    // comparison.
    if (!write(stream))
        return {};
    // Cutting at the stream position makes the number of bytes written part of the comparison.
    return Bytes(buffer, buffer + stream.Tell());
}

Bytes LE64(double v)
{
    // Copying the bit pattern into an integer and shifting it out gives the low byte first on a
    // host of either byte order.
    uint64_t u;
    std::memcpy(&u, &v, 8);
    Bytes b;
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<unsigned char>(u >> (8 * i)));
    return b;
}

// The tolerance is absolute and applies to each axis alone, so it suits values of moderate size.
void ExpectNear(const P2D& actual, const P2D& expected, double eps = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, eps) << "x";
    EXPECT_NEAR(actual.y, expected.y, eps) << "y";
}

} // namespace

// --- GRect ---------------------------------------------------------------------------------------

TEST(GRect, Union)
{
    struct Case
    {
        GRect a, b, expected;
    };
    // Union takes the smaller left and top and the larger right and bottom, then checks each axis.
    // For {20, 0, 8, 10} and {10, 0, 5, 10} the left is min(20, 10) = 10 and the right max(8, 5) =
    // 8. As 8 is not above 10, both x values become 0 while y keeps 0 to 10.
    const Case cases[] = {
        // An empty first rectangle still counts with its coordinates.
        {{0, 0, 0, 0}, {10, 10, 20, 20}, {0, 0, 20, 20}},
        {{5, 5, 5, 5}, {10, 10, 20, 20}, {5, 5, 20, 20}},
        // An empty second rectangle leaves the first unchanged.
        {{10, 10, 20, 20}, {5, 5, 5, 9}, {10, 10, 20, 20}},
        {{10, 10, 20, 20}, {0, 3, 9, 3}, {10, 10, 20, 20}},
        {{0, 0, 10, 10}, {20, -5, 30, 30}, {0, -5, 30, 30}},
        // Inverted rectangles (not empty): a right not above the left zeroes both, only on that axis.
        {{20, 0, 8, 10}, {10, 0, 5, 10}, {0, 0, 0, 10}},
        {{0, 20, 10, 8}, {0, 10, 10, 5}, {0, 0, 10, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Union(c.b), c.expected)
            << ::testing::PrintToString(c.a) << " | " << ::testing::PrintToString(c.b);
}

TEST(GRect, Intersect)
{
    struct Case
    {
        GRect a, b, expected;
    };
    // Intersect takes the larger left and top and the smaller right and bottom. For the first pair
    // x runs from max(0, 5) = 5 to min(10, 15) = 10, but y would run from 20 to 10, so only y
    // becomes 0, 0. A caller should test the result with IsEmpty and not expect four zeros.
    const Case cases[] = {
        // Only the axis without overlap is zeroed.
        {{0, 0, 10, 10}, {5, 20, 15, 30}, {5, 0, 10, 0}},
        {{0, 0, 10, 10}, {20, 5, 30, 8}, {0, 5, 0, 8}},
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        // Touching edges do not overlap.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 10}},
        // An empty other gives all zero; an empty first rectangle is not tested.
        {{0, 0, 10, 10}, {3, 3, 3, 8}, {0, 0, 0, 0}},
        {{2, 2, 2, 8}, {0, 0, 10, 10}, {0, 2, 0, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Intersect(c.b), c.expected)
            << ::testing::PrintToString(c.a) << " & " << ::testing::PrintToString(c.b);
}

TEST(GRect, ContainsPointAndRect)
{
    const GRect r(0, 0, 10, 10);
    struct PointCase
    {
        GPoint p;
        bool inside;
    };
    // The left and top edges belong to the rectangle, the right and bottom edges do not: 0 and 9
    // are inside, 10 is outside.
    const PointCase points[] = {{{0, 0}, true},   {{9, 9}, true},   {{10, 5}, false},
                                {{5, 10}, false}, {{-1, 5}, false}, {{5, -1}, false}};
    for (const PointCase& c : points)
        EXPECT_EQ(r.Contains(c.p), c.inside) << ::testing::PrintToString(c.p);

    struct RectCase
    {
        GRect other;
        bool inside;
    };
    // For rectangles the far edges may coincide, so a rectangle contains itself. Of the empty ones
    // only the all-zero rectangle counts as contained. This agrees with Intersect, which returns
    // all zero for an empty other, a result that equals the other only when that is all zero too.
    const RectCase rects[] = {
        {{2, 2, 8, 8}, true},    {{0, 0, 10, 10}, true},
        {{5, 5, 15, 15}, false}, {{5, 5, 5, 10}, false}, // empty, not (0, 0, 0, 0)
        {{0, 0, 0, 0}, true},
    };
    for (const RectCase& c : rects)
        EXPECT_EQ(r.Contains(c.other), c.inside) << ::testing::PrintToString(c.other);
}

TEST(GRect, EmptinessAndNormalizing)
{
    struct Case
    {
        GRect r;
        bool empty;
        GRect normalized;
    };
    // Empty means that the two coordinates of at least one axis are equal, not that the size is
    // below 1. Normalizing swaps each axis on its own: {3, 0, 1, 5} has only its x values
    // exchanged.
    const Case cases[] = {
        {{3, 0, 1, 5}, false, {1, 0, 3, 5}}, // inverted but not empty
        {{1, 5, 3, 0}, false, {1, 0, 3, 5}}, {{1, 1, 1, 5}, true, {1, 1, 1, 5}},
        {{1, 2, 5, 2}, true, {1, 2, 5, 2}},  {{0, 0, 0, 0}, true, {0, 0, 0, 0}},
        {{0, 0, 1, 1}, false, {0, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.r.IsEmpty(), c.empty) << ::testing::PrintToString(c.r);
        EXPECT_EQ(c.r.Normalized(), c.normalized) << ::testing::PrintToString(c.r);
        // The cases are const, so the in-place form works on a copy and must agree with the form
        // that returns a value.
        GRect inPlace = c.r;
        inPlace.Normalize();
        EXPECT_EQ(inPlace, c.normalized);
    }
}

TEST(GRect, ConstructionSizeAndMoving)
{
    EXPECT_EQ(GRect::FromPosAndSize({2, 3}, {4, 5}), GRect(2, 3, 6, 8));
    EXPECT_EQ(GRect::FromSize({4, 5}), GRect(0, 0, 4, 5));
    EXPECT_EQ(GRect::FromPoint({2, 3}), GRect(2, 3, 2, 3));
    EXPECT_EQ(GRect(GPoint(7, 8), GPoint(1, 2)), GRect(7, 8, 1, 2)); // not normalised
    // Fractions are cut towards zero, not rounded down: -1.9 becomes -1 and -0.5 becomes 0.
    EXPECT_EQ(GRect(P2D(1.9, -1.9), P2D(2.5, -0.5)), GRect(1, -1, 2, 0));
    // NaN becomes 0 and values beyond int stop at its limits. A plain cast would be undefined
    // behaviour for such values.
    EXPECT_EQ(GRect(P2D(std::nan(""), 1e300), P2D(-1e300, 3.99)), GRect(0, INT_MAX, INT_MIN, 3));
    EXPECT_EQ(GRect(2, 3, 6, 11).GetSize(), GPoint(4, 8));

    const GRect r(1, 2, 3, 4);
    EXPECT_EQ(r + GPoint(10, 20), GRect(11, 22, 13, 24));
    EXPECT_EQ(r - GPoint(1, 2), GRect(0, 0, 2, 2));
    GRect moved = r;
    moved += GPoint(-1, 5);
    EXPECT_EQ(moved, GRect(0, 7, 2, 9));
    // Subtracting the same offset must restore the original rectangle exactly.
    moved -= GPoint(-1, 5);
    EXPECT_EQ(moved, r);

    // The amount goes on each of the four sides, so width and height grow by twice as much: 1 - 2
    // = -1 on the left and 3 + 2 = 5 on the right. A negative amount shrinks the rectangle.
    EXPECT_EQ(r.Inflated(2), GRect(-1, 0, 5, 6));
    EXPECT_EQ(GRect(0, 0, 10, 10).Inflated(-3), GRect(3, 3, 7, 7));
    GRect inflated = r;
    inflated.Inflate(1);
    EXPECT_EQ(inflated, GRect(0, 1, 4, 5));

    GRect corner = r;
    // Only the far corner moves. The top left stays, so the size changes with it.
    corner.SetBottomRight({9, 8});
    EXPECT_EQ(corner, GRect(1, 2, 9, 8));

    // An edge is a rectangle without thickness that lies on the coordinate itself. The right edge
    // sits at x = 3, a column that Contains already counts as outside.
    EXPECT_EQ(r.LeftEdge(), GRect(1, 2, 1, 4));
    EXPECT_EQ(r.TopEdge(), GRect(1, 2, 3, 2));
    EXPECT_EQ(r.RightEdge(), GRect(3, 2, 3, 4));
    EXPECT_EQ(r.BottomEdge(), GRect(1, 4, 3, 4));
    for (const GRect& edge : {r.LeftEdge(), r.TopEdge(), r.RightEdge(), r.BottomEdge()})
        EXPECT_TRUE(edge.IsEmpty());

    EXPECT_NE(r, GRect(1, 2, 3, 5));
}

// --- Stream forms ----------------------------------------------------------------------------------

TEST(Geometry, StreamFormsByteForByte)
{
    struct Case
    {
        const char* name;
        std::function<bool(GStream&)> write;
        Bytes expected;
    };
    const GPoint p(1, 2);
    // The four different bytes of the second value reveal the byte order, and -2 shows the two's
    // complement form.
    const GPoint q(-2, 0x01020304);
    const GRect r(1, -1, 0x100, 0x7FFFFFFF);
    const P2D d(1.0, -2.5);
    Bytes p2dBytes = LE64(1.0);
    const Bytes minus = LE64(-2.5);
    p2dBytes.insert(p2dBytes.end(), minus.begin(), minus.end());

    // The big-endian form puts the high byte first, while Write and WriteRaw both put the low byte
    // first. These layouts are fixed here byte by byte, so a change of field order or width shows
    // up even if reader and writer still agree with each other. The lambdas hold references to the
    // locals above and must not outlive this test.
    const Case cases[] = {
        {"GPoint::WriteBE", [&](GStream& s) { return p.WriteBE(s); }, {0, 0, 0, 1, 0, 0, 0, 2}},
        {"GPoint::WriteBE negative",
         [&](GStream& s) { return q.WriteBE(s); },
         {0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4}},
        {"GPoint::Write", [&](GStream& s) { return q.Write(s); }, {0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}},
        {"GPoint::WriteRaw", [&](GStream& s) { return q.WriteRaw(s); }, {0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}},
        {"GRect::WriteBE",
         [&](GStream& s) { return r.WriteBE(s); },
         {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"GRect::WriteRaw",
         [&](GStream& s) { return r.WriteRaw(s); },
         {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"P2D::Write", [&](GStream& s) { return d.Write(s); }, p2dBytes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.write), c.expected) << c.name;

    // 1.0 is 3F F0 00 00 00 00 00 00 as an IEEE double: the low byte comes first.
    EXPECT_EQ(LE64(1.0), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(GPoint::GetStreamSize(), 8);

    // Different numbers in all nine places make swapped elements visible. The stream order must be
    // the order of the array m.
    const GMatrix3x3 m(1, 2, 3, 4, 5, 6, 7, 8, -0.5);
    Bytes matrixBytes;
    for (double v : m.m)
    {
        const Bytes b = LE64(v);
        matrixBytes.insert(matrixBytes.end(), b.begin(), b.end());
    }
    EXPECT_EQ(Written([&](GStream& s) { return m.Write(s); }), matrixBytes);
}

TEST(Geometry, StreamFormsRoundTrip)
{
    unsigned char buffer[256];
    GMemStream out(buffer, sizeof buffer, GStream::AccessWrite);
    const GPoint p(-7, 123456789);
    const GRect r(-5, -6, 70000, 80000);
    // -0.1 has no exact binary form, yet the comparison below can be exact because the stream
    // carries the bits and not a text.
    const P2D d(-0.1, 1e-300);
    const GMatrix3x3 m(0.1, -2, 3e10, 4, 5, 6, 7, 8, 9);
    ASSERT_TRUE(p.WriteBE(out));
    ASSERT_TRUE(p.Write(out));
    ASSERT_TRUE(p.WriteRaw(out));
    ASSERT_TRUE(r.WriteBE(out));
    ASSERT_TRUE(r.WriteRaw(out));
    ASSERT_TRUE(d.Write(out));
    ASSERT_TRUE(m.Write(out));
    // Three points of 8 bytes, two rectangles of 16, one P2D of 16 and one matrix of 72 make 144
    // bytes, which fit the buffer.
    ASSERT_EQ(out.Tell(), 8 * 3 + 16 * 2 + 16 + 72);

    // The reader sees only the bytes written, so reading too much fails instead of picking up
    // leftovers of the buffer. The records carry no tag or length, so the reads must follow the
    // order of the writes exactly.
    GMemStream in(buffer, out.Tell(), GStream::AccessRead);
    GPoint p1, p2, p3;
    GRect r1, r2;
    P2D d1;
    GMatrix3x3 m1;
    EXPECT_TRUE(p1.ReadBE(in));
    EXPECT_TRUE(p2.Read(in));
    EXPECT_TRUE(p3.ReadRaw(in));
    EXPECT_TRUE(r1.ReadBE(in));
    EXPECT_TRUE(r2.ReadRaw(in));
    EXPECT_TRUE(d1.Read(in));
    EXPECT_TRUE(m1.Read(in));
    EXPECT_EQ(p1, p);
    EXPECT_EQ(p2, p);
    EXPECT_EQ(p3, p);
    EXPECT_EQ(r1, r);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(d1, d);
    EXPECT_EQ(m1, m);
}

// A record cut short fails and leaves the value as it was; a full stream refuses a write.
TEST(Geometry, ShortStreamsFailAndChangeNothing)
{
    // The bytes count up from 1, so a field filled from them by mistake would differ from the
    // starting values.
    unsigned char bytes[72];
    for (int i = 0; i < 72; ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);

    struct Case
    {
        const char* name;
        int available;
        std::function<bool(GStream&)> read;
        std::function<bool(GStream&)> write;
        std::function<bool()> unchanged;
    };
    // Cases of the same type share one object. A read that changed it would also upset the cases
    // that follow.
    GPoint p(5, 6);
    GRect r(1, 2, 3, 4);
    P2D d(0.5, 0.25);
    GMatrix3x3 m;
    // Several lengths stop one byte short of the full record. The raw forms stop at a field
    // boundary, 4 of 8 and 12 of 16 bytes, where complete fields are available and still must not
    // be stored.
    const Case cases[] = {
        {"GPoint::ReadBE", 7, [&](GStream& s) { return p.ReadBE(s); },
         [&](GStream& s) { return p.WriteBE(s); }, [&] { return p == GPoint(5, 6); }},
        {"GPoint::Read", 7, [&](GStream& s) { return p.Read(s); }, [&](GStream& s) { return p.Write(s); },
         [&] { return p == GPoint(5, 6); }},
        {"GPoint::ReadRaw", 4, [&](GStream& s) { return p.ReadRaw(s); },
         [&](GStream& s) { return p.WriteRaw(s); }, [&] { return p == GPoint(5, 6); }},
        {"GRect::ReadBE", 15, [&](GStream& s) { return r.ReadBE(s); },
         [&](GStream& s) { return r.WriteBE(s); }, [&] { return r == GRect(1, 2, 3, 4); }},
        {"GRect::ReadRaw", 12, [&](GStream& s) { return r.ReadRaw(s); },
         [&](GStream& s) { return r.WriteRaw(s); }, [&] { return r == GRect(1, 2, 3, 4); }},
        {"P2D::Read", 15, [&](GStream& s) { return d.Read(s); }, [&](GStream& s) { return d.Write(s); },
         [&] { return d == P2D(0.5, 0.25); }},
        {"GMatrix3x3::Read", 71, [&](GStream& s) { return m.Read(s); },
         [&](GStream& s) { return m.Write(s); }, [&] { return m == GMatrix3x3(); }},
    };
    for (const Case& c : cases)
    {
        GMemStream in(bytes, c.available, GStream::AccessRead);
        EXPECT_FALSE(c.read(in)) << c.name;
        EXPECT_TRUE(c.unchanged()) << c.name;

        // 71 bytes are enough for the largest length in the table. Only the refusal is checked,
        // not what a failed write may have left in the buffer.
        unsigned char small[71];
        GMemStream out(small, c.available, GStream::AccessWrite);
        EXPECT_FALSE(c.write(out)) << c.name;
    }
}

// --- GPoint, P2D, angles -----------------------------------------------------------------------------

TEST(GPoint, TextAndArithmetic)
{
    const GString text = GPoint(3, -4).ToText();
    // The length counts the seven characters without a terminating zero.
    EXPECT_EQ(text.GetLength(), 7);
    EXPECT_STREQ(text.GetData(), "(3, -4)");
    EXPECT_EQ(GPoint(1, 2) + GPoint(3, -5), GPoint(4, -3));
    EXPECT_EQ(GPoint(1, 2) - GPoint(3, -5), GPoint(-2, 7));
    EXPECT_EQ(GPoint(INT_MAX, 0) + GPoint(1, 0), GPoint(INT_MIN, 0)); // wraps, no overflow
    EXPECT_EQ(GPoint(), GPoint(0, 0));

    GPolygon polygon;
    polygon.push_back({1, 2});
    polygon.push_back({3, 4});
    // Built empty and then assigned, so that the assignment operator is used and not the copy
    // constructor.
    GPolygon copy;
    copy = polygon;
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1], GPoint(3, 4));
}

TEST(P2D, RotatedAndLength)
{
    // With y pointing down, a positive angle turns counterclockwise on the screen: right becomes
    // up. GMatrix3x3::Rotate turns the other way for the same angle, so the two cannot be
    // exchanged without changing the sign.
    ExpectNear(P2D(1, 0).Rotated(kPi / 2), P2D(0, -1));
    ExpectNear(P2D(0, 1).Rotated(kPi / 2), P2D(1, 0));
    ExpectNear(P2D(2, 3).Rotated(0), P2D(2, 3));
    ExpectNear(P2D(1, 1).Rotated(kPi), P2D(-1, -1));
    EXPECT_DOUBLE_EQ(P2D(3, 4).Length(), 5);
    EXPECT_DOUBLE_EQ(P2D(-3, -4).Length(), 5);
    EXPECT_EQ(P2D(GPoint(-2, 7)), P2D(-2.0, 7.0));
}

TEST(GetLineAngle, CompassAngles)
{
    struct Case
    {
        P2D from, to;
        double expected;
    };
    // Angles run clockwise on the screen from 0 at up: right is pi / 2, down is pi and left is 3
    // pi / 2. The step (1, 1) leads right and down, halfway between the two, hence 3 pi / 4.
    const Case cases[] = {
        {{0, 0}, {1, 0}, kPi / 2},
        {{0, 0}, {-1, 0}, 3 * kPi / 2},
        {{0, 0}, {1, 1}, 3 * kPi / 4},
        {{0, 0}, {1, -1}, kPi / 4},
        // A vertical line gets its angle like its neighbours: down is pi, up is 0.
        {{0, 0}, {0, 5}, kPi},
        {{2, 3}, {2, 8}, kPi},
        {{0, 0}, {0, -5}, 0},
        {{4, 4}, {4, 4}, 0}, // no length, no direction
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetLineAngle(c.from, c.to), c.expected, 1e-12)
            << ::testing::PrintToString(c.from) << " -> " << ::testing::PrintToString(c.to);

    // No jump at the vertical: its neighbours on either side are close to it.
    EXPECT_NEAR(GetLineAngle({0, 0}, {1e-9, 5}), GetLineAngle({0, 0}, {0, 5}), 1e-6);
    // A sideways step of 1e-9 over a length of 5 tilts the line by about 2e-10 radians, far less
    // than the 1e-6 allowed.
    EXPECT_NEAR(GetLineAngle({0, 0}, {-1e-9, 5}), GetLineAngle({0, 0}, {0, 5}), 1e-6);
    EXPECT_NEAR(GetLineAngle({0, 0}, {1e-9, -5}), GetLineAngle({0, 0}, {0, -5}), 1e-6);
}

// --- GLine2D -----------------------------------------------------------------------------------------

TEST(GLine2D, Intersect)
{
    struct Case
    {
        GLine2D a, b;
        int result;
        P2D point; // expected point for result 0
    };
    // Equal end points are reported as SameEnds in either order, although such lines are parallel
    // as well. In the crossing at {2.5, 4} the first line rises by 2 per unit of x, so from (1, 1)
    // it reaches y = 4 after 1.5 units.
    const Case cases[] = {
        {{0, 0, 2, 2}, {0, 2, 2, 0}, GLine2D::Crossing, {1, 1}},
        {{0, 0, 1, 1}, {1, 1, 0, 0}, GLine2D::SameEnds, {}},
        {{0, 0, 1, 1}, {0, 0, 1, 1}, GLine2D::SameEnds, {}},
        {{0, 0, 1, 1}, {0, 1, 1, 2}, GLine2D::Parallel, {}},
        // The lines are infinite: the crossing may lie outside both segments.
        {{0, 0, 1, 0}, {5, 1, 5, 2}, GLine2D::Crossing, {5, 0}},
        {{1, 1, 3, 5}, {0, 4, 4, 4}, GLine2D::Crossing, {2.5, 4}},
        // A segment without length is parallel to everything.
        {{1, 1, 1, 1}, {0, 0, 3, 4}, GLine2D::Parallel, {}},
    };
    for (const Case& c : cases)
    {
        // Coordinates that no case produces, so a point written without a crossing is noticed.
        P2D point(-99, -99);
        EXPECT_EQ(c.a.Intersect(c.b, point), c.result);
        if (c.result == GLine2D::Crossing)
            ExpectNear(point, c.point);
        else
            EXPECT_EQ(point, P2D(-99, -99)) << "no point is written without a crossing";
    }
}

TEST(GLine2D, ProjectDistanceDirection)
{
    const GLine2D horizontal(0, 0, 10, 0);
    ExpectNear(horizontal.Project({3, 4}), P2D(3, 0));
    EXPECT_NEAR(horizontal.Distance({3, 4}), 4, 1e-12);
    ExpectNear(horizontal.Project({-7, -2}), P2D(-7, 0)); // beyond the segment's start

    const GLine2D diagonal(0, 0, 2, 2);
    // The projection factor is (2 * 2 + 0 * 2) / 8 = 0.5, half way along the segment, which gives
    // (1, 1). The distance is the length from there to (2, 0), the square root of 2.
    ExpectNear(diagonal.Project({2, 0}), P2D(1, 1));
    EXPECT_NEAR(diagonal.Distance({2, 0}), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(diagonal.Distance({5, 5}), 0, 1e-12);

    const GLine2D line(1, 2, 4, 6);
    // The normal is (-dy, dx) with the length of the segment, here 5, and is not scaled to 1.
    // Direction is scaled: 3 / 5 and 4 / 5.
    EXPECT_EQ(line.Normal(), P2D(-4, 3));
    EXPECT_DOUBLE_EQ(line.Length(), 5);
    ExpectNear(line.Direction(), P2D(0.6, 0.8));

    // Without length there is no line to project onto and no direction.
    const GLine2D point(1, 1, 1, 1);
    // The result is the origin and not the line's own point (1, 1), so a caller that may meet such
    // a line has to check its length first.
    EXPECT_EQ(point.Project({5, 5}), P2D(0, 0));
    EXPECT_EQ(point.Direction(), P2D(0, 0));
}

// --- GMatrix3x3 --------------------------------------------------------------------------------------

TEST(GMatrix3x3, DeterminantAndInverse)
{
    EXPECT_EQ(GMatrix3x3(), GMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_DOUBLE_EQ(GMatrix3x3().Determinant(), 1);
    EXPECT_DOUBLE_EQ(GMatrix3x3(2, 0, 0, 0, 3, 0, 0, 0, 4).Determinant(), 24);

    GMatrix3x3 m(1, 2, 3, 0, 1, 4, 5, 6, 0);
    // Along the first row this is 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = -24 + 40 - 15 = 1. A
    // determinant of 1 gives the inverse whole numbers.
    EXPECT_DOUBLE_EQ(m.Determinant(), 1);
    ASSERT_TRUE(m.Invert());
    const double inverse[9] = {-24, 18, 5, 20, -15, -4, -5, 4, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], inverse[i], 1e-12) << "m" << i;

    // A perspective matrix times its inverse maps points back.
    GMatrix3x3 forward(1.5, 0.2, 10, -0.3, 0.9, 5, 0.001, 0.002, 1);
    // Invert works in place, so the forward matrix needs its own copy to be used afterwards.
    GMatrix3x3 backward = forward;
    ASSERT_TRUE(backward.Invert());
    ExpectNear(backward.Transform(forward.Transform({37, -12})), P2D(37, -12), 1e-9);

    struct Singular
    {
        const char* name;
        GMatrix3x3 m;
    };
    // In the first matrix the second row is twice the first. The last has a NaN determinant, which
    // compares unequal to 0, so a mere test for zero would let it through.
    const Singular singular[] = {
        {"dependent rows", {1, 2, 3, 2, 4, 6, 1, 1, 1}},
        {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"zero column", {1, 0, 3, 4, 0, 6, 7, 0, 9}},
        {"not finite", {std::nan(""), 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const Singular& s : singular)
    {
        GMatrix3x3 copy = s.m;
        EXPECT_FALSE(copy.Invert()) << s.name;
        // Compared as bytes because NaN never equals itself, and == would fail on an untouched
        // matrix.
        EXPECT_EQ(std::memcmp(copy.m, s.m.m, sizeof copy.m), 0) << s.name << ": changed";
    }
}

TEST(GMatrix3x3, TransformAndComposition)
{
    // w = 0 divides by nothing.
    const GMatrix3x3 flat(1, 2, 3, 4, 5, 6, 0, 0, 0);
    // The bottom row makes w = 0, so the sums are returned undivided: 2 + 6 + 3 = 11 and 8 + 15 +
    // 6 = 29.
    EXPECT_EQ(flat.Transform({2, 3}), P2D(11, 29));
    // w = 2 halves.
    EXPECT_EQ(GMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 2).Transform({4, 6}), P2D(2, 3));

    GMatrix3x3 t;
    t.Translate(5, 7);
    EXPECT_EQ(t.Transform({1, 1}), P2D(6, 8));

    GMatrix3x3 st = t;
    // Scale multiplies from the left, so it acts after what the matrix already does: (1 + 5) * 2 =
    // 12 and (1 + 7) * 3 = 24.
    st.Scale(2, 3); // S * T: translate first, then scale
    EXPECT_EQ(st.Transform({1, 1}), P2D(12, 24));

    GMatrix3x3 ts = t;
    GMatrix3x3 s;
    s.Scale(2, 3);
    // Multiply puts its argument on the right, so the argument acts first: 1 * 2 + 5 = 7 and 1 * 3
    // + 7 = 10. Mixing up the two sides gives a different picture without any error.
    ts.Multiply(s); // T * S: scale first, then translate
    EXPECT_EQ(ts.Transform({1, 1}), P2D(7, 10));

    // A positive angle turns clockwise on the screen (y down): right becomes down.
    GMatrix3x3 r;
    r.Rotate(kPi / 2);
    ExpectNear(r.Transform({1, 0}), P2D(0, 1));
    ExpectNear(r.Transform({0, 1}), P2D(-1, 0));

    // Rotate multiplies from the left too: translate, then turn about the origin.
    GMatrix3x3 tr = t;
    tr.Rotate(kPi / 2);
    // The origin first moves to (5, 7), and the quarter turn takes (x, y) to (-y, x), which gives
    // (-7, 5).
    ExpectNear(tr.Transform({0, 0}), P2D(-7, 5));

    GMatrix3x3 id;
    id.Multiply(GMatrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(id, GMatrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9));
    GMatrix3x3 back = t;
    back.SetIdentity();
    EXPECT_EQ(back, GMatrix3x3());
}

TEST(GMatrix3x3, SetRectToQuad)
{
    struct Case
    {
        const char* name;
        GRect rect;
        P2D tl, tr, bl, br;
    };
    // The corners are passed row by row, with bottom left before bottom right, and not around the
    // outline. In the first four cases the fourth corner equals tr + bl - tl, so an affine matrix
    // is enough. In the perspective cases it does not: 90 + 0 - 10 = 80 against 120, so the bottom
    // row of the matrix has to take part.
    const Case cases[] = {
        {"identity", {0, 0, 100, 50}, {0, 0}, {100, 0}, {0, 50}, {100, 50}},
        {"scaled by 2", {0, 0, 100, 50}, {0, 0}, {200, 0}, {0, 100}, {200, 100}},
        {"offset rectangle", {10, 20, 110, 70}, {-3, 4}, {97, 4}, {-3, 54}, {97, 54}},
        {"parallelogram", {0, 0, 40, 30}, {10, 10}, {50, 20}, {0, 40}, {40, 50}},
        {"perspective", {0, 0, 100, 50}, {10, 5}, {90, 0}, {0, 60}, {120, 70}},
        {"perspective, offset", {-20, 30, 80, 230}, {5, 5}, {300, 40}, {-10, 200}, {250, 260}},
    };
    for (const Case& c : cases)
    {
        GMatrix3x3 m;
        m.SetRectToQuad(c.rect, c.tl, c.tr, c.bl, c.br);
        const GRect& r = c.rect;
        SCOPED_TRACE(c.name);
        // Four corner pairs settle the mapping completely, so checking the corners is enough to
        // identify it.
        ExpectNear(m.Transform({double(r.left), double(r.top)}), c.tl);
        ExpectNear(m.Transform({double(r.right), double(r.top)}), c.tr);
        ExpectNear(m.Transform({double(r.left), double(r.bottom)}), c.bl);
        ExpectNear(m.Transform({double(r.right), double(r.bottom)}), c.br);
    }

    GMatrix3x3 identity;
    identity.SetRectToQuad({0, 0, 100, 50}, {0, 0}, {100, 0}, {0, 50}, {100, 50});
    // Looks at the elements themselves, because Transform divides by w and would hide a factor
    // common to the whole matrix.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(identity.m[i], GMatrix3x3().m[i], 1e-15) << "m" << i;

    GMatrix3x3 doubled;
    doubled.SetRectToQuad({0, 0, 100, 50}, {0, 0}, {200, 0}, {0, 100}, {200, 100});
    // A point inside the rectangle, to show that the space between the corners is scaled evenly.
    ExpectNear(doubled.Transform({30, 20}), P2D(60, 40));

    // A rectangle of width 0 scales x by 1 instead of dividing by 0.
    GMatrix3x3 thin;
    thin.SetRectToQuad({5, 0, 5, 50}, {0, 0}, {100, 0}, {0, 50}, {100, 50});
    for (double v : thin.m)
        EXPECT_TRUE(std::isfinite(v));
    // With a scale of 1 the x value 6 lies 6 - 5 = 1 unit from the left edge, which stands for the
    // full width and lands on x = 100. The height is normal, so 25 of 50 stays at 25.
    ExpectNear(thin.Transform({6, 25}), P2D(100, 25));
}
