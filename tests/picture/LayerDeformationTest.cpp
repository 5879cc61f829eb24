/*
 * Checks how a layer's rectangle is carried to four movable corners by a forward and an inverse
 * matrix, and how pixels, bounds and a byte record follow from that. Make builds the starting
 * state from a rectangle; the tests then move corners and look at the valid byte, the matrices or
 * the rendered pixels. Written turns a whole state into bytes, so a refused read can be shown to
 * have changed nothing. Sample is a slow reference that Render must match bit for bit. The fixture
 * sets up pixel memory before each test, which has to happen before a map is built.
 */
#include "LayerDeformation.h"
#include "MemoryStream.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using testenv::MemoryStream;
using testenv::UsePixelMemory;

namespace
{

const double kPi = 3.14159265358979323846;

class LayerDeformationTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

// Every pixel different in all four bytes, alpha included.
uint32_t CardPixel(int x, int y)
{
    // Each term fills one byte lane: (1, 0) gives alpha 254, then 17, 5 and 193, so 0xFE1105C1. On
    // the 370 x 260 card the terms outgrow their lanes and carry into each other, but unsigned
    // arithmetic wraps, so the value stays well defined and repeatable.
    return 0x01000000u * uint32_t(255 - x - 3 * y) + 0x010000u * uint32_t(17 * x + y) +
           0x0100u * uint32_t(x * y + 5) + uint32_t(200 - 7 * x + 11 * y);
}

void FillCard(PixMapARGB32& map)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            *map.GetPixelPtr(x, y) = CardPixel(x, y);
}

LayerDeformation Make(const GRect& rect)
{
    // Init is what sets the width, height, corners and matrices, so a test should not use a
    // deformation before it.
    LayerDeformation d;
    d.Init(rect);
    return d;
}

// A deformation whose doubles use all their bits: perspective, then turned.
LayerDeformation Perspective()
{
    LayerDeformation d = Make(GRect(3, 4, 40, 30));
    // The first argument is the index of the corner that the first point goes to; the others
    // follow in order.
    d.SetCorners(0, P2D(3.25, 4.1), P2D(41.7, 6.3), P2D(38.9, 33.3), P2D(1.3, 29.9));
    d.Rotate(0.3, P2D(20.5, 17.25));
    return d;
}

std::vector<unsigned char> Written(const LayerDeformation& d)
{
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    MemoryStream s;
    EXPECT_TRUE(d.Write(s));
    return s.Bytes();
}

// Builds the number from its bytes, lowest first, so the result does not depend on the host's byte
// order. Eight bytes must be readable at p. For example six zero bytes, then 0x59 and 0x40, give
// 0x4059000000000000, which is 100.0.
double LEDouble(const unsigned char* p)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(p[i]) << (8 * i);
    double v;
    // Copying the bits avoids reading an integer through a double pointer, which the aliasing
    // rules forbid.
    std::memcpy(&v, &u, 8);
    return v;
}

} // namespace

TEST_F(LayerDeformationTest, InitGivesTheRectangleItself)
{
    const LayerDeformation d = Make(GRect(10, 20, 110, 70));
    EXPECT_EQ(d.width, 100.0);
    EXPECT_EQ(d.height, 50.0);
    EXPECT_EQ(d.GetCorner(0), P2D(10, 20));
    EXPECT_EQ(d.GetCorner(1), P2D(110, 20));
    EXPECT_EQ(d.GetCorner(2), P2D(110, 70));
    EXPECT_EQ(d.GetCorner(3), P2D(10, 70));
    EXPECT_EQ(d.valid, 1);
    EXPECT_EQ(d.GetBounds(), GRect(10, 20, 110, 70));
    // MapPoint takes a point relative to the rectangle's own top left and gives a picture point:
    // 10 + 25 = 35 and 20 + 7 = 27.
    const P2D m = d.MapPoint(P2D(25, 7));
    EXPECT_NEAR(m.x, 35, 1e-9);
    EXPECT_NEAR(m.y, 27, 1e-9);
}

TEST_F(LayerDeformationTest, CornerIndexesWrapAround)
{
    LayerDeformation d = Make(GRect(0, 0, 8, 6));
    // Indexes count modulo 4 with a result that is never negative: -1 becomes 3, where C++'s own %
    // would leave -1.
    EXPECT_EQ(d.GetCorner(-1), d.GetCorner(3));
    EXPECT_EQ(d.GetCorner(5), d.GetCorner(1));
    EXPECT_EQ(d.GetCorner(4), d.GetCorner(0));
    // Far-off indexes still name a corner, never memory beside the four.
    EXPECT_EQ(d.GetCorner(-5), d.GetCorner(3));
    // The smallest int is a multiple of 4, so it names corner 0. It has no positive counterpart,
    // so negating it to wrap the index would overflow.
    EXPECT_EQ(d.GetCorner(std::numeric_limits<int>::min()), d.GetCorner(0));
    // Setting from index 3 on runs 3, 0, 1.
    d.SetCorners(3, P2D(-1, 7), P2D(-1, -1), P2D(9, -1));
    // Only three points are passed, so index 2 is not reached and keeps (8, 6) from Init.
    EXPECT_EQ(d.corners[3], P2D(-1, 7));
    EXPECT_EQ(d.corners[0], P2D(-1, -1));
    EXPECT_EQ(d.corners[1], P2D(9, -1));
    EXPECT_EQ(d.corners[2], P2D(8, 6));
    EXPECT_EQ(d.valid, 1);
}

// Valid means that the outline turns the same way at all four corners, in either direction, and
// that the matrices can carry it. The cross products of successive edges show it: the 10 x 5
// rectangle gives 50 four times, the three corners on a line give a 0, and the dart gives 20, -60,
// 20 and 100, with mixed signs.
TEST_F(LayerDeformationTest, ConvexityTable)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Every ordered comparison with a NaN is false, so a check that only looks for a wrong sign
    // would let such a corner through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        P2D c[4];
        int valid;
    } cases[] = {
        {"rectangle", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, 1},
        {"perspective trapezoid", {{2, 0}, {8, 0}, {10, 5}, {0, 5}}, 1},
        {"turned square", {{5, 0}, {10, 5}, {5, 10}, {0, 5}}, 1},
        {"mirrored (counter-clockwise) order", {{10, 0}, {0, 0}, {0, 5}, {10, 5}}, 1},
        {"three corners on a line", {{0, 0}, {5, 0}, {10, 0}, {0, 5}}, 0},
        {"two equal corners", {{0, 0}, {10, 0}, {10, 0}, {0, 5}}, 0},
        {"corner dragged inside (dart)", {{0, 0}, {10, 0}, {2, 2}, {0, 10}}, 0},
        {"corner dragged across the opposite edge (bow tie)", {{0, 0}, {10, 0}, {0, 5}, {10, 5}}, 0},
        {"all corners equal", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, 0},
        {"corner not a number", {{0, 0}, {10, 0}, {10, nan}, {0, 5}}, 0},
        {"corner at infinity", {{0, 0}, {inf, 0}, {10, 5}, {0, 5}}, 0},
        {"far but finite", {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}}, 1},
        {"far perspective", {{0, 0}, {10, 0}, {1e7, 1e7}, {0, 5}}, 1},
        // Convex, but beyond what the matrix can carry: it would land the rectangle elsewhere.
        {"beyond the matrix's precision", {{0, 0}, {10, 0}, {1e15, 1e15}, {0, 5}}, 0},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh valid state, because an invalid one keeps matrices from
        // earlier corners.
        LayerDeformation d = Make(GRect(0, 0, 10, 5));
        d.SetCorners(0, c.c[0], c.c[1], c.c[2], c.c[3]);
        EXPECT_EQ(d.valid, c.valid) << c.name;
    }
}

TEST_F(LayerDeformationTest, InvalidKeepsMatricesAndValidAgainRecomputes)
{
    LayerDeformation d = Make(GRect(0, 0, 20, 10));
    d.SetCorner(1, P2D(24, -3));
    // Copies, not references, since they must hold the old values while the corners change below.
    const GMatrix3x3 forward = d.forward, inverse = d.inverse;
    ASSERT_EQ(d.valid, 1);

    // Corner 1 dragged onto corner 2.
    d.SetCorner(1, d.GetCorner(2));
    EXPECT_EQ(d.valid, 0);
    EXPECT_EQ(d.forward, forward);
    EXPECT_EQ(d.inverse, inverse);

    d.SetCorner(1, P2D(30, 2));
    EXPECT_EQ(d.valid, 1);
    EXPECT_NE(d.forward, forward);
    // The new matrices map the rectangle's corners onto the corners, and invert each other.
    const P2D p = d.MapPoint(P2D(20, 0));
    EXPECT_NEAR(p.x, 30, 1e-9);
    EXPECT_NEAR(p.y, 2, 1e-9);
    // The point goes through forward and back through inverse. Rounding in the two steps rules out
    // an exact comparison.
    const P2D q = d.inverse.Transform(d.MapPoint(P2D(7, 3)));
    EXPECT_NEAR(q.x, 7, 1e-9);
    EXPECT_NEAR(q.y, 3, 1e-9);
}

TEST_F(LayerDeformationTest, TranslateMovesEveryCorner)
{
    LayerDeformation d = Make(GRect(1, 2, 11, 7));
    const LayerDeformation before = d;
    // 3.5 is exact in binary and so are the sums, which lets the corners be compared without a
    // tolerance. The MapPoint check below shows that the matrices moved too: the origin lands at 1
    // + 3.5 = 4.5.
    d.Translate(P2D(3.5, 0));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(d.corners[i].x, before.corners[i].x + 3.5);
        EXPECT_EQ(d.corners[i].y, before.corners[i].y);
    }
    EXPECT_EQ(d.valid, 1);
    EXPECT_NEAR(d.MapPoint(P2D(0, 0)).x, 4.5, 1e-12);
}

TEST_F(LayerDeformationTest, FlipHorizontalMirrorsTheRenderedLayer)
{
    PixMapARGB32 source(GPoint(5, 3));
    FillCard(source);
    LayerDeformation d = Make(GRect(10, 20, 15, 23));
    d.FlipHorizontal();
    // Same corner positions as a set, left and right exchanged.
    EXPECT_EQ(d.corners[0], P2D(15, 20));
    // Each x becomes 10 + 15 - x, so corner 0 keeps its index but now lies on the right. The
    // outline runs the other way round, which still counts as valid.
    EXPECT_EQ(d.corners[1], P2D(10, 20));
    EXPECT_EQ(d.corners[2], P2D(10, 23));
    EXPECT_EQ(d.corners[3], P2D(15, 23));
    ASSERT_EQ(d.valid, 1);
    ASSERT_EQ(d.GetBounds(), GRect(10, 20, 15, 23));

    // The point (X, Y) comes from the source's (4 - (X - 10) + 1, ...): the mirror, moved by one
    // column, since the picture points of the target stand for the pixels' left edges.
    PixMapARGB32 target(GPoint(5, 3));
    d.Render(target, source, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            // Column 0 stands for picture x 10, which the flip takes to source x 15 - 10 = 5, just
            // outside the five columns, and so reads as 0. Column 1 takes source column 4, and
            // column 4 takes source column 1.
            const int sx = 5 - x;
            EXPECT_EQ(*target.GetPixelPtr(x, y), sx < 5 ? CardPixel(sx, y) : 0u) << x << "," << y;
        }

    LayerDeformation v = Make(GRect(0, 0, 4, 6));
    v.FlipVertical();
    EXPECT_EQ(v.corners[0], P2D(0, 6));
    EXPECT_EQ(v.corners[3], P2D(0, 0));
}

TEST_F(LayerDeformationTest, RotateTurnsClockwiseAboutTheCentre)
{
    LayerDeformation d = Make(GRect(0, 0, 10, 10));
    // A quarter turn takes the offset (dx, dy) from the centre to (-dy, dx): corner 0 has (-5,
    // -5), which becomes (5, -5), so it lands at (10, 0). The cosine of the rounded kPi / 2 is not
    // quite zero, hence the tolerances.
    d.Rotate(kPi / 2, P2D(5, 5));
    // On screen (y down) the top-left corner goes to the top right.
    EXPECT_NEAR(d.corners[0].x, 10, 1e-9);
    EXPECT_NEAR(d.corners[0].y, 0, 1e-9);
    EXPECT_NEAR(d.corners[1].x, 10, 1e-9);
    EXPECT_NEAR(d.corners[1].y, 10, 1e-9);
    EXPECT_NEAR(d.corners[3].x, 0, 1e-9);
    EXPECT_NEAR(d.corners[3].y, 0, 1e-9);
    EXPECT_EQ(d.valid, 1);
    const P2D q = d.inverse.Transform(d.MapPoint(P2D(2, 9)));
    EXPECT_NEAR(q.x, 2, 1e-9);
    EXPECT_NEAR(q.y, 9, 1e-9);

    // Rotation keeps the valid byte as it is, even an invalid one.
    LayerDeformation bad = Make(GRect(0, 0, 10, 10));
    bad.SetCorner(1, bad.GetCorner(0));
    ASSERT_EQ(bad.valid, 0);
    bad.Rotate(0.5, P2D(0, 0));
    EXPECT_EQ(bad.valid, 0);
}

TEST_F(LayerDeformationTest, StreamFormIs225BytesAndRoundTripsByteForByte)
{
    const LayerDeformation d = Perspective();
    const std::vector<unsigned char> bytes = Written(d);
    // The record is 2 + 8 + 9 + 9 = 28 doubles of 8 bytes, 224 in all, and then the valid byte.
    // Corner i starts at 16 + 16 * i, so the y of corner 3 is at 72.
    ASSERT_EQ(bytes.size(), 225u);
    ASSERT_EQ(int(LayerDeformation::StreamSize), 225);
    // Field order: width, height, corners, forward, inverse, valid.
    EXPECT_EQ(LEDouble(&bytes[0]), d.width);
    EXPECT_EQ(LEDouble(&bytes[8]), d.height);
    EXPECT_EQ(LEDouble(&bytes[16]), d.corners[0].x);
    EXPECT_EQ(LEDouble(&bytes[24]), d.corners[0].y);
    EXPECT_EQ(LEDouble(&bytes[72]), d.corners[3].y);
    EXPECT_EQ(LEDouble(&bytes[80]), d.forward.m[0]);
    EXPECT_EQ(LEDouble(&bytes[144]), d.forward.m[8]);
    EXPECT_EQ(LEDouble(&bytes[152]), d.inverse.m[0]);
    EXPECT_EQ(LEDouble(&bytes[216]), d.inverse.m[8]);
    EXPECT_EQ(bytes[224], d.valid);

    MemoryStream in(bytes);
    LayerDeformation r;
    ASSERT_TRUE(r.Read(in));
    EXPECT_TRUE(r.IsEqual(d));
    EXPECT_FALSE(r.IsDifferent(d));
    // The matrices and the valid byte are compared on their own, so the test does not depend on
    // which fields IsEqual looks at.
    EXPECT_EQ(r.forward, d.forward);
    EXPECT_EQ(r.inverse, d.inverse);
    EXPECT_EQ(r.valid, d.valid);
    EXPECT_EQ(Written(r), bytes);

    // An invalid deformation round-trips as well, valid byte and stale matrices included.
    LayerDeformation bad = d;
    bad.SetCorner(0, bad.GetCorner(1));
    ASSERT_EQ(bad.valid, 0);
    const std::vector<unsigned char> badBytes = Written(bad);
    MemoryStream badIn(badBytes);
    LayerDeformation rb;
    ASSERT_TRUE(rb.Read(badIn));
    EXPECT_EQ(rb.valid, 0);
    EXPECT_EQ(Written(rb), badBytes);
}

TEST_F(LayerDeformationTest, ShortOrDamagedRecordsAreRefusedAndChangeNothing)
{
    const std::vector<unsigned char> bytes = Written(Perspective());
    const LayerDeformation original = Make(GRect(1, 1, 5, 5));
    // Every proper prefix is tried, from no bytes to 224, so the cut falls inside each field once.
    // Read must therefore fill the object only after the whole record has been accepted.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        MemoryStream in(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(n)));
        LayerDeformation d = original;
        EXPECT_FALSE(d.Read(in)) << n;
        EXPECT_EQ(Written(d), Written(original)) << n;
    }

    std::vector<unsigned char> badValid = bytes;
    // Only 0 and 1 are accepted as the valid byte; the rest of the record is intact, so the
    // refusal can come from this byte alone.
    badValid[224] = 2;
    MemoryStream in1(badValid);
    LayerDeformation d1 = original;
    EXPECT_FALSE(d1.Read(in1));
    EXPECT_EQ(Written(d1), Written(original));

    // A record that claims to be valid with a matrix that is not a number.
    std::vector<unsigned char> nanMatrix = bytes;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Offset 152 holds the first entry of the inverse. The bytes are copied in the host's order,
    // which agrees with the record on a little-endian machine.
    std::memcpy(&nanMatrix[152], &nan, 8);
    MemoryStream in2(nanMatrix);
    LayerDeformation d2 = original;
    EXPECT_FALSE(d2.Read(in2));
    EXPECT_EQ(Written(d2), Written(original));
}

TEST_F(LayerDeformationTest, RenderOfTheIdentityReproducesThePixels)
{
    PixMapARGB32 source(GPoint(7, 5));
    FillCard(source);
    // The target's pixel (0, 0) stands for the top left of the bounds, so the position cancels
    // out, for negative coordinates as well.
    for (const GRect& r : {GRect(0, 0, 7, 5), GRect(10, 20, 17, 25), GRect(-30, -4, -23, 1)})
    {
        const LayerDeformation d = Make(r);
        ASSERT_EQ(d.GetBounds(), r);
        PixMapARGB32 target(GPoint(7, 5));
        // A known colour beforehand exposes pixels that Render fails to write.
        target.FillRect(GRect(0, 0, 7, 5), GColor(1, 2, 3, 4));
        d.Render(target, source, 0);
        EXPECT_EQ(std::memcmp(target.GetBits(), source.GetBits(), 7 * 5 * 4), 0);
    }
}

TEST_F(LayerDeformationTest, RenderModes)
{
    PixMapARGB32 source(GPoint(4, 4));
    FillCard(source);
    LayerDeformation d = Make(GRect(0, 0, 4, 4));

    // Unknown modes leave the target alone.
    PixMapARGB32 target(GPoint(4, 4));
    target.FillRect(GRect(0, 0, 4, 4), GColor(9, 8, 7, 6));
    std::vector<unsigned char> before(target.GetBits(), target.GetBits() + 64);
    d.Render(target, source, 2);
    d.Render(target, source, -1);
    EXPECT_EQ(std::vector<unsigned char>(target.GetBits(), target.GetBits() + 64), before);

    // An invalid deformation clears to transparent black, whatever the mode.
    d.SetCorner(2, d.GetCorner(0));
    ASSERT_EQ(d.valid, 0);
    // Mode 7 would leave a valid deformation's target alone, so the clearing shows that validity
    // is decided before the mode.
    d.Render(target, source, 7);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(target.GetBits()[i], 0) << i;
}

TEST_F(LayerDeformationTest, BilinearWeighsFourNeighboursAndReadsZeroOutside)
{
    // Two pixels moved right by half a pixel: the target's picture points fall between them.
    const uint32_t a = 0xC8643210u, b = 0x3CF0A07Fu;
    const uint32_t px[2] = {a, b};
    PixMapARGB32 source(px, 2, 1);
    LayerDeformation d = Make(GRect(0, 0, 2, 1));
    d.Translate(P2D(0.5, 0));
    const GRect bounds = d.GetBounds();
    ASSERT_EQ(bounds, GRect(0, 0, 2, 1));
    PixMapARGB32 target(GPoint(2, 1));
    d.Render(target, source, 1);
    for (int lane = 0; lane < 4; ++lane)
    {
        // In lane 0 the bytes are 16 and 127: the first pixel gets 16 * 0.5 = 8, the second 143 *
        // 0.5 = 71.5, which is cut to 71, not rounded.
        const int ca = (a >> (8 * lane)) & 0xff, cb = (b >> (8 * lane)) & 0xff;
        // (0, 0) maps to u = -0.5: half of pixel 0, half of nothing. (1, 0) maps to u = 0.5.
        EXPECT_EQ(target.GetBits()[lane], static_cast<unsigned char>(int(ca * 0.5))) << lane;
        EXPECT_EQ(target.GetBits()[4 + lane], static_cast<unsigned char>(int((ca + cb) * 0.5))) << lane;
    }

    // Nearest rounds the same points to the closer pixel (u = -0.5 rounds up to 0).
    d.Render(target, source, 0);
    EXPECT_EQ(*target.GetPixelPtr(0, 0), a);
    EXPECT_EQ(*target.GetPixelPtr(1, 0), b);
}

// The render against a plain one: every target pixel sampled where the inverse matrix's own
// transform puts it, nearest or bilinear; the pixels must agree to the last bit.
uint32_t Sample(const PixMapARGB32& source, const P2D& s, int mode)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    // The range is tested on doubles, before the conversion, because converting a double that does
    // not fit an int is undefined.
    const auto at = [&](double x, double y) -> uint32_t
    { return x < 0 || y < 0 || x >= sw || y >= sh ? 0 : *source.GetPixelPtr(int(x), int(y)); };
    if (mode == 0)
        return at(std::floor(s.x + 0.5), std::floor(s.y + 0.5));
    const double x0 = std::floor(s.x), y0 = std::floor(s.y);
    // x0 = -1 is let in because its right neighbour is column 0 and still adds colour. The negated
    // form also turns away a NaN.
    if (!(x0 >= -1 && x0 < sw && y0 >= -1 && y0 < sh))
        return 0;
    const double fu = s.x - x0, fv = s.y - y0;
    const uint32_t p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const double c00 = (p00 >> shift) & 0xff, c10 = (p10 >> shift) & 0xff;
        const double c01 = (p01 >> shift) & 0xff, c11 = (p11 >> shift) & 0xff;
        // Blends along each row by fu, then between the rows by fv. The result must equal Render's
        // to the last bit, so rearranging the terms, even in a way that is equal on paper, can
        // change the rounding and fail the test.
        const double v = (c00 + (c10 - c00) * fu) * (1 - fv) + fv * (c01 + fu * (c11 - c01));
        out |= uint32_t(std::clamp(int(v), 0, 255)) << shift;
    }
    return out;
}

TEST_F(LayerDeformationTest, RenderSamplesWhereTheInverseTransformPutsEachPixel)
{
    PixMapARGB32 source(GPoint(370, 260));
    FillCard(source);
    std::vector<LayerDeformation> shapes;
    LayerDeformation scaled = Make(GRect(5, 7, 375, 267));
    scaled.SetCorners(0, P2D(5, 7), P2D(613.3, 7), P2D(613.3, 499.9), P2D(5, 499.9));
    shapes.push_back(scaled);
    LayerDeformation turned = Make(GRect(-3, 2, 367, 262));
    turned.Rotate(0.7, P2D(155.5, 150));
    shapes.push_back(turned);
    LayerDeformation perspective = Make(GRect(30, 40, 400, 300));
    perspective.SetCorners(0, P2D(32.5, 41), P2D(417, 63), P2D(389, 333), P2D(13, 299));
    perspective.Rotate(0.3, P2D(205, 172.5));
    shapes.push_back(perspective);
    LayerDeformation mirrored = perspective;
    mirrored.FlipHorizontal();
    shapes.push_back(mirrored);
    for (size_t k = 0; k < shapes.size(); ++k)
    {
        const LayerDeformation& d = shapes[k];
        ASSERT_EQ(d.valid, 1) << k;
        const GRect b = d.GetBounds();
        for (int mode : {0, 1})
        {
            PixMapARGB32 target(b.GetSize());
            d.Render(target, source, mode);
            // Differences are counted so that a failure gives one message for each shape and mode,
            // not one for each pixel.
            int differing = 0;
            for (int y = 0; y < target.GetHeight(); ++y)
                for (int x = 0; x < target.GetWidth(); ++x)
                {
                    const P2D s = d.inverse.Transform(P2D(double(b.left) + x, double(b.top) + y));
                    differing += *target.GetPixelPtr(x, y) != Sample(source, s, mode);
                }
            EXPECT_EQ(differing, 0) << "shape " << k << ", mode " << mode;
        }
    }
}

TEST_F(LayerDeformationTest, FarCornersGiveBoundsCutToTheIntRange)
{
    LayerDeformation d = Make(GRect(0, 0, 10, 10));
    // The corners lie far outside the int range, yet the outline is a plain rectangle and stays
    // valid. Only the top, -5, fits an int and comes through unchanged.
    d.SetCorners(0, P2D(-1e12, -5), P2D(1e12, -5), P2D(1e12, 1e15), P2D(-1e12, 1e15));
    ASSERT_EQ(d.valid, 1);
    const GRect b = d.GetBounds();
    EXPECT_EQ(b.left, std::numeric_limits<int>::min());
    EXPECT_EQ(b.top, -5);
    EXPECT_EQ(b.right, std::numeric_limits<int>::max());
    EXPECT_EQ(b.bottom, std::numeric_limits<int>::max());

    // Beyond 16.16 fixed point and beyond 32 bits: a small target is still drawn soundly.
    PixMapARGB32 source(GPoint(10, 10));
    FillCard(source);
    PixMapARGB32 target(GPoint(3, 3));
    // No pixels are expected here; the calls only have to finish with coordinates of this size.
    d.Render(target, source, 1);
    d.Render(target, source, 0);
}
