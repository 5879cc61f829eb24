// The 32-bit map: geometry against ImageMagick, fills, copies, compose against a plain
// reference, rotation by an angle, probes, transfers and rubber bands.
#include "ColorConv.h"
#include "GMemStream.h"
#include "OracleTools.h"
#include "PixMapTestSupport.h"
#include "PixelBlend.h"
#include "ProgressListener.h"
#include "ReportProgress.h"
#include "TestEnv.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pixtest;

namespace
{

// ---------------------------------------------------------------------------------------------
// ImageMagick as oracle, through raw RGBA files.

std::string ToRGBA(const PixMapARGB32& map)
{
    std::string out;
    const auto b = Bytes(map);
    // Pixels lie in memory as blue, green, red, alpha, and the raw format wants red first.
    // 0xFF123456 is stored as 56 34 12 FF and goes out as 12 34 56 FF.
    for (size_t i = 0; i < b.size(); i += 4)
    {
        out += char(b[i + 2]);
        out += char(b[i + 1]);
        out += char(b[i]);
        out += char(b[i + 3]);
    }
    return out;
}

// Writes the map to a raw file, runs the converter with the given arguments and returns the raw
// result. Raw files have no header, so size and depth are passed on the command line. The output
// size is not reported either: callers compare whole strings, where a different pixel count shows
// as a different length.
std::string FromMapToIM(const PixMapARGB32& map, const std::string& args)
{
    const std::string dir = testenv::MakeScratchDir("im");
    EXPECT_TRUE(testenv::WriteFile(dir + "in.raw", ToRGBA(map)));
    const std::string cmd = "convert-im6.q16 -size " + std::to_string(map.GetWidth()) + "x" +
                            std::to_string(map.GetHeight()) + " -depth 8 rgba:" + dir + "in.raw " + args +
                            " -depth 8 rgba:" + dir + "out.raw";
    // Starts as a failure, so the check below passes only once the command has reported success.
    int status = -1;
    testenv::RunCommand(cmd, &status);
    EXPECT_EQ(status, 0) << cmd;
    return testenv::ReadFile(dir + "out.raw");
}

class Oracle : public ::testing::Test
{
  protected:
    void SetUp() override { REQUIRE_TOOLS("convert-im6.q16"); }
};

// Odd sizes, so that middle rows and columns and odd differences come up.
const GPoint kCards[] = {GPoint(7, 5), GPoint(1, 4), GPoint(6, 1), GPoint(9, 9), GPoint(13, 8)};

} // namespace

TEST_F(Oracle, QuarterTurnsAndMirrors)
{
    struct Op
    {
        // The converter arguments and the map call that should give the same picture. The lambdas
        // capture nothing, which lets them convert to plain function pointers.
        const char* args;
        bool (*apply)(PixMapARGB32&);
    };
    // ImageMagick counts positive angles clockwise while Rotate90 turns anticlockwise, so it is
    // paired with -90 and Rotate270 with 90.
    const Op ops[] = {
        {"-rotate -90", [](PixMapARGB32& m) { return m.Rotate90(); }},
        {"-rotate 90", [](PixMapARGB32& m) { return m.Rotate270(); }},
        {"-rotate 180", [](PixMapARGB32& m) { return m.Rotate180(); }},
        {"-flop", [](PixMapARGB32& m) { return m.FlipHorizontal(); }},
        {"-flip", [](PixMapARGB32& m) { return m.FlipVertical(); }},
    };
    for (GPoint size : kCards)
        for (const Op& op : ops)
        {
            PixMapARGB32 map = MakeCard(size.x, size.y);
            // Has to come before the operation, which changes the map in place.
            const std::string expected = FromMapToIM(map, op.args);
            ASSERT_TRUE(op.apply(map));
            EXPECT_EQ(ToRGBA(map), expected) << op.args << " " << size.x << "x" << size.y;
        }
}

TEST_F(Oracle, Crop)
{
    // The whole map, an inner part, a part touching the left and bottom edges, the single last
    // pixel, and a piece of the top row.
    const GRect rects[] = {GRect(0, 0, 13, 8), GRect(2, 1, 9, 6), GRect(0, 3, 5, 8), GRect(12, 7, 13, 8),
                           GRect(4, 0, 13, 1)};
    for (const GRect& r : rects)
    {
        PixMapARGB32 map = MakeCard(13, 8);
        // Built as width x height + left + top: (2, 1, 9, 6) becomes "7x5+2+1".
        const std::string geometry = std::to_string(r.GetWidth()) + "x" + std::to_string(r.GetHeight()) +
                                     "+" + std::to_string(r.left) + "+" + std::to_string(r.top);
        // After a crop ImageMagick remembers the offset on the old page; +repage drops it, so only
        // the cropped pixels count.
        const std::string expected = FromMapToIM(map, "-crop " + geometry + " +repage");
        ASSERT_TRUE(map.Crop(r));
        EXPECT_EQ(map.GetSize(), r.GetSize());
        EXPECT_EQ(ToRGBA(map), expected) << geometry;
    }
}

// The old pixels are copied, not laid over the fill ("-compose Copy"). ImageMagick centres by
// rounding half the difference up, the canvas by truncating it toward zero: the two agree on even
// differences and on odd ones where the canvas shrinks, which are the centred ones compared here.
// Growing by an odd difference is checked against the truncating formula in the next test.
TEST_F(Oracle, ResizeCanvasAnchors)
{
    // The same colour is spelled out again in the -background argument below, so the two must
    // change together. There alpha runs from 0 to 1, and 1 stands for 255.
    const GColor fill(10, 200, 30, 255);
    const struct
    {
        int anchor;
        const char* gravity;
    } anchors[] = {{0, "NorthWest"}, {4, "Center"}, {8, "SouthEast"}};
    const GPoint sizes[] = {GPoint(13, 9), GPoint(9, 11), GPoint(2, 4),   GPoint(6, 1), GPoint(7, 5),
                            GPoint(3, 15), GPoint(11, 4), GPoint(12, 10), GPoint(8, 6), GPoint(4, 2)};
    for (const auto& a : anchors)
        for (GPoint s : sizes)
        {
            // True if either axis grows by an odd amount. From 7 x 5 to 12 x 10 both grow by 5:
            // the canvas moves the picture by 2, ImageMagick by 3. The corner anchors use 0 or the
            // full difference and are compared at every size.
            const bool growsOdd = (s.x > 7 && (s.x - 7) % 2) || (s.y > 5 && (s.y - 5) % 2);
            if (a.anchor == 4 && growsOdd)
                continue;
            PixMapARGB32 map = MakeCard(7, 5);
            const std::string expected = FromMapToIM(
                map, std::string("-background 'rgba(10,200,30,1)' -compose Copy -gravity ") + a.gravity +
                         " -extent " + std::to_string(s.x) + "x" + std::to_string(s.y));
            ASSERT_TRUE(map.ResizeCanvas(s, a.anchor, fill));
            EXPECT_EQ(map.GetSize(), s);
            EXPECT_EQ(ToRGBA(map), expected) << a.gravity << " " << s.x << "x" << s.y;
        }
}

// ---------------------------------------------------------------------------------------------
// Canvas, crop and copies

TEST(PixMapARGB32, ResizeCanvasPlacesByTruncatedHalfDifference)
{
    const GColor fill(1, 2, 3, 4);
    const uint32_t fillPx = fill.GetARGB();
    struct Case
    {
        GPoint from, to;
        int anchor;
        int ox, oy; // where old (0, 0) lands
    };
    // The anchor is column * 3 + row. Anchor 5 is column 1, row 2, so 2 x 2 in 4 x 4 moves by half
    // of 2 across and by the full 2 down, to (1, 2). Anchor 7 from 3 x 2 to 9 x 2 moves the full 6
    // across and half of 0 down.
    const Case cases[] = {
        {GPoint(2, 2), GPoint(4, 4), 4, 1, 1},   {GPoint(2, 2), GPoint(4, 4), 1, 0, 1},
        {GPoint(2, 2), GPoint(4, 4), 5, 1, 2},   {GPoint(2, 2), GPoint(4, 4), 6, 2, 0},
        {GPoint(3, 3), GPoint(6, 6), 4, 1, 1},   // half of 3 truncates to 1
        {GPoint(5, 5), GPoint(2, 2), 4, -1, -1}, // half of -3 truncates to -1
        {GPoint(5, 5), GPoint(2, 2), 8, -3, -3}, {GPoint(4, 3), GPoint(4, 3), 4, 0, 0},
        {GPoint(3, 2), GPoint(9, 2), 7, 6, 0},
    };
    for (const Case& c : cases)
    {
        PixMapARGB32 map = MakeCard(c.from.x, c.from.y);
        const PixMapARGB32 old(map);
        ASSERT_TRUE(map.ResizeCanvas(c.to, c.anchor, fill));
        ASSERT_EQ(map.GetSize(), c.to);
        for (int y = 0; y < c.to.y; ++y)
            for (int x = 0; x < c.to.x; ++x)
            {
                // Maps a canvas pixel back to the old map. With offset -1 canvas (0, 0) reads old
                // (1, 1), which is how a shrinking canvas cuts from both sides.
                const int sx = x - c.ox, sy = y - c.oy;
                const bool inside = sx >= 0 && sy >= 0 && sx < c.from.x && sy < c.from.y;
                EXPECT_EQ(At(map, x, y), inside ? At(old, sx, sy) : fillPx)
                    << c.anchor << " " << x << "," << y;
            }
    }
}

TEST(PixMapARGB32, ResizeCanvasAndCropFailCleanly)
{
    PixMapARGB32 map = MakeCard(5, 4);
    const auto before = Bytes(map);
    // 65536 * 16384 pixels of 4 bytes are 2^32 bytes, which is 0 in 32-bit arithmetic. A size
    // check made after such a wrap would accept it.
    EXPECT_FALSE(map.ResizeCanvas(GPoint(65536, 16384), 4, GColor()));
    EXPECT_FALSE(map.ResizeCanvas(GPoint(-2, 3), 4, GColor()));
    // A refused resize leaves both the size and the pixels as they were.
    EXPECT_EQ(map.GetSize(), GPoint(5, 4));
    EXPECT_EQ(Bytes(map), before);
    // A crop covering the map changes nothing; one outside it empties the map.
    EXPECT_TRUE(map.Crop(GRect(-5, -5, 50, 50)));
    EXPECT_EQ(Bytes(map), before);
    // A crop that leaves nothing still counts as success, so a caller cannot take true to mean
    // that pixels remain.
    EXPECT_TRUE(map.Crop(GRect(INT_MIN, INT_MIN, -1, -1)));
    EXPECT_EQ(map.GetSize(), GPoint(0, 0));
}

TEST(PixMapARGB32, CopyRectClipsAndShiftsSafely)
{
    const PixMapARGB32 card = MakeCard(8, 6);
    // A source rectangle starting left of the source: the first existing column lands on the
    // destination point.
    {
        PixMapARGB32 map(GPoint(8, 6));
        map.Fill(GColor(0, 0, 0, 0));
        // The source clips to (0, 1, 2, 3), two columns by two rows, and these land at (4, 0)
        // without being shifted by the three clipped columns.
        map.CopyRect(card, GRect(-3, 1, 2, 3), GPoint(4, 0));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool inside = x >= 4 && x < 6 && y < 2;
                EXPECT_EQ(At(map, x, y), inside ? At(card, x - 4, y + 1) : 0u) << x << "," << y;
            }
    }
    // Onto itself in every direction: the same as copying from an unchanged copy.
    const GPoint shifts[] = {GPoint(0, 1), GPoint(0, -1),  GPoint(1, 0),  GPoint(-1, 0),
                             GPoint(2, 3), GPoint(-3, -2), GPoint(3, -1), GPoint(-1, 2)};
    // Source and destination overlap in these shifts. Moving down by one with rows copied top to
    // bottom would read rows already overwritten, so the copy order has to suit the direction.
    for (GPoint d : shifts)
    {
        PixMapARGB32 map(card);
        PixMapARGB32 ref(card);
        const GRect src(1, 1, 7, 5);
        map.CopyRect(map, src, GPoint(1 + d.x, 1 + d.y));
        // The reference reads from the untouched card, so overlap cannot affect it.
        ref.CopyRect(card, src, GPoint(1 + d.x, 1 + d.y));
        EXPECT_EQ(Bytes(map), Bytes(ref)) << d.x << "," << d.y;
    }
    // Wholly outside, and with coordinates at the int limits: nothing happens.
    PixMapARGB32 map(card);
    map.CopyRect(card, GRect(0, 0, 8, 6), GPoint(8, 0));
    map.CopyRect(card, GRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), GPoint(INT_MAX, INT_MAX));
    // A reversed source rectangle counts as empty here; it is not turned round the way FillRect
    // does it.
    map.CopyRect(card, GRect(5, 5, 2, 2), GPoint(0, 0));
    EXPECT_EQ(Bytes(map), Bytes(card));
    // The source clips to the whole card, which then starts at (-2, -1), so the map's first pixel
    // is card pixel (2, 1).
    map.CopyRect(card, GRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), GPoint(-2, -1));
    EXPECT_EQ(At(map, 0, 0), At(card, 2, 1));
}

TEST(PixMapARGB32, AssignCloneAndPixelConstructor)
{
    const PixMapARGB32 card = MakeCard(5, 3);
    // One pixel at first, so Assign has to take over the size as well as the bytes.
    PixMapARGB32 map(GPoint(1, 1));
    EXPECT_FALSE(map.Assign(nullptr));
    ASSERT_TRUE(map.Assign(&card));
    EXPECT_EQ(Bytes(map), Bytes(card));
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<PixMapARGB32> clone(PixMapARGB32::Clone(card));
    EXPECT_EQ(Bytes(*clone), Bytes(card));
    const PixMapARGB32 fromPixels(card.GetBits(), 5, 3);
    EXPECT_EQ(Bytes(fromPixels), Bytes(card));
}

TEST(PixMapARGB32, BlendFromUsesBlendPixelARGB)
{
    const PixMapARGB32 card = MakeCard(6, 5);
    PixMapARGB32 layer(GPoint(3, 3));
    FillRandom(layer, 5);
    PixMapARGB32 map(card);
    // The layer hangs over the top and right edges: its columns 0 and 1 cover map columns 4 and 5,
    // and its rows 1 and 2 cover map rows 0 and 1. BlendFrom takes the transparency before the
    // operation, BlendPixelARGB the other way round.
    map.BlendFrom(layer, GPoint(4, -1), 30, 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const int lx = x - 4, ly = y + 1;
            const bool inside = lx >= 0 && lx < 3 && ly >= 0 && ly < 3;
            const uint32_t expected =
                inside ? BlendPixelARGB(At(card, x, y), At(layer, lx, ly), 3, 30) : At(card, x, y);
            EXPECT_EQ(At(map, x, y), expected) << x << "," << y;
        }
}

// Every mix operation (unknown codes too) and transparency, with layer alphas 0, 127, 128 and 255
// among the random ones, on rows whose length is no multiple of four: the row loops must give
// BlendPixelARGB's bytes everywhere.
TEST(PixMapARGB32, BlendFromGivesBlendPixelARGBForEveryOperation)
{
    PixMapARGB32 below(GPoint(23, 6));
    FillRandom(below, 11);
    PixMapARGB32 layer(GPoint(19, 5));
    FillRandom(layer, 12);
    const uint32_t alphas[] = {0x00, 0x7F, 0x80, 0xFF, 0x01};
    // Replaces only the alpha, in every third column, so the colours stay random and the other
    // pixels keep their random alphas.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 19; x += 3)
            *layer.GetPixelPtr(x, y) = (At(layer, x, y) & 0xFFFFFFu) | alphas[(x + y) % 5] << 24;
    // Ties of the lighten and darken tests: in one column the layer's channels are those of the
    // pixel below in another order, so the brightest channels are equal and the colours differ.
    for (int y = 0; y < 5; ++y)
    {
        // The layer is placed at (2, 1), so its pixel (5, y) lies over pixel (7, y + 1) of the map
        // below.
        const uint32_t c = At(below, 7, y + 1);
        // Turns the three channels by one place and keeps their values: 0x112233 becomes 0x331122.
        // The maximum is the same, so the outcome shows which side wins a tie.
        const uint32_t turned = (c >> 8 & 0xFFFFu) | (c & 0xFFu) << 16;
        *layer.GetPixelPtr(5, y) = (At(layer, 5, y) & 0xFF000000u) | turned;
    }
    // -5 and 140 lie outside 0 to 100; BlendFrom must treat them as BlendPixelARGB does.
    const int transparencies[] = {0, 1, 30, 50, 99, 100, -5, 140};
    for (int op = -1; op <= 19; ++op)
        for (const int t : transparencies)
        {
            // A fresh copy for each combination, because BlendFrom writes its result into the map
            // it blends over.
            PixMapARGB32 map(below);
            map.BlendFrom(layer, GPoint(2, 1), t, static_cast<signed char>(op));
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 23; ++x)
                {
                    const int lx = x - 2, ly = y - 1;
                    const bool inside = lx >= 0 && lx < 19 && ly >= 0 && ly < 5;
                    const uint32_t expected = inside ? BlendPixelARGB(At(below, x, y), At(layer, lx, ly),
                                                                      static_cast<signed char>(op), t)
                                                     : At(below, x, y);
                    ASSERT_EQ(At(map, x, y), expected)
                        << "op " << op << " t " << t << " at " << x << "," << y;
                }
        }
}

// ---------------------------------------------------------------------------------------------
// Fills and probes

TEST(PixMapARGB32, FillExchangesRedAndBlueWhereFillRectDoesNot)
{
    PixMapARGB32 a = MakeCard(4, 3), b = MakeCard(4, 3);
    const GColor red(255, 0, 0, 255);
    a.Fill(red);
    b.FillRect(GRect(0, 0, 4, 3), red);
    for (int i = 0; i < 12; ++i)
    {
        // Memory order is blue, green, red, alpha. Fill puts the 255 of a red colour in byte 0,
        // the blue lane, and FillRect puts it in byte 2, the red lane. Swapping one call for the
        // other therefore changes the colour on screen.
        EXPECT_EQ(std::vector<uint8_t>(a.GetBits() + 4 * i, a.GetBits() + 4 * i + 4),
                  (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(std::vector<uint8_t>(b.GetBits() + 4 * i, b.GetBits() + 4 * i + 4),
                  (std::vector<uint8_t>{0, 0, 255, 255}));
    }
    // A colour packed 0x00RRGGBB, built through the red-in-the-low-byte constructor as the callers
    // do, comes out as chosen; colours with equal red and blue are not affected.
    a.Fill(GColor(0x00123456u));
    // The constructor takes 0x56 as red and 0x12 as blue, and Fill exchanges them again, so the
    // pixel reads 0x123456. The two exchanges cancel, and changing only one of them would break
    // the callers.
    EXPECT_EQ(At(a, 0, 0) & 0xFFFFFF, 0x123456u);
    const GColor grey(90, 7, 90, 128);
    a.Fill(grey);
    b.FillRect(GRect(0, 0, 4, 3), grey);
    EXPECT_EQ(Bytes(a), Bytes(b));
}

TEST(PixMapARGB32, FillRectNormalisesAndClips)
{
    const GColor c(1, 2, 3, 4);
    // Reversed, over the top left corner, over the bottom right corner, one full row with int
    // extremes, and one of zero width that must change nothing.
    const GRect rects[] = {GRect(3, 2, 1, 0), GRect(-5, -5, 2, 1), GRect(4, 3, 100, 100),
                           GRect(INT_MIN, 1, INT_MAX, 2), GRect(2, 2, 2, 5)};
    for (const GRect& r : rects)
    {
        PixMapARGB32 map = MakeCard(6, 4);
        const PixMapARGB32 old(map);
        map.FillRect(r, c);
        // Only the normalising is redone here. Clipping needs no code, since the loops visit only
        // pixels of the map.
        const GRect n = r.Normalized();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const bool inside = x >= n.left && x < n.right && y >= n.top && y < n.bottom;
                EXPECT_EQ(At(map, x, y), inside ? c.GetARGB() : At(old, x, y));
            }
    }
}

TEST(PixMapARGB32, Probes)
{
    PixMapARGB32 map = MakeCard(4, 4);
    const uint32_t p = At(map, 2, 1);
    const GColor c = map.GetColorAt(GPoint(2, 1));
    EXPECT_EQ(c.GetARGB(), p);
    EXPECT_EQ(map.GetAlphaAt(GPoint(2, 1)), int(p >> 24));
    // Outside the map the two probes differ: the alpha is 0, yet the colour comes back as opaque
    // black. Code that needs to tell inside from outside cannot rely on the alpha of GetColorAt.
    EXPECT_EQ(map.GetAlphaAt(GPoint(4, 0)), 0);
    EXPECT_EQ(map.GetColorAt(GPoint(-1, 0)).GetARGB(), 0xFF000000u);
    EXPECT_EQ(map.GetColorAt(GPoint(0, 4)).GetARGB(), 0xFF000000u);
    // Rectangles that share no pixel with the map give opaque black, so an average over zero
    // pixels is not divided.
    EXPECT_EQ(map.GetAverageColor(GRect(4, 4, 9, 9)).GetARGB(), 0xFF000000u);
    EXPECT_EQ(map.GetAverageColor(GRect(-9, 0, -1, 4)).GetARGB(), 0xFF000000u);

    // Clears the card to transparent black, so the two pixels set next are the only ones that
    // differ from 0.
    map.FillRect(GRect(0, 0, 4, 4), GColor(0, 0, 0, 0));
    map.FillRect(GRect(0, 0, 1, 1), GColor(10, 21, 255, 0));
    map.FillRect(GRect(1, 0, 2, 1), GColor(13, 20, 0, 7));
    // Over the two pixels inside; the rest of the rectangle lies outside the map.
    const GColor avg = map.GetAverageColor(GRect(-3, -3, 2, 1));
    // Red is (10 + 13) / 2 = 11, green (21 + 20) / 2 = 20 and blue 255 / 2 = 127, all truncated.
    // Both pixels weigh the same despite alphas of 0 and 7, and the result is opaque.
    EXPECT_EQ(avg.GetARGB(), GColor(11, 20, 127, 255).GetARGB());

    // Three tables of 256 in a row: red from 0, green from 256, blue from 512.
    int counts[768];
    map.GetHistogram(counts);
    // 16 pixels less the two with red 10 and 13. Blue is 0 in one of those two as well, which is
    // why its zero count below is 15. Pixels of alpha 0 are counted like the others.
    EXPECT_EQ(counts[0], 14);
    EXPECT_EQ(counts[10], 1);
    EXPECT_EQ(counts[13], 1);
    EXPECT_EQ(counts[256 + 21], 1);
    EXPECT_EQ(counts[256 + 20], 1);
    EXPECT_EQ(counts[512 + 255], 1);
    EXPECT_EQ(counts[512 + 0], 15);
}

TEST(PixMapARGB32, RectTransfers)
{
    const PixMapARGB32 card = MakeCard(6, 5);
    std::vector<uint8_t> buf(4096);
    GMemStream out(buf.data(), int(buf.size()), GStream::AccessReadWrite);
    const GRect r(1, 2, 4, 5);
    ASSERT_TRUE(card.WriteRect(out, r));
    // Three rows of three pixels at 4 bytes each, with neither header nor padding.
    EXPECT_EQ(out.Tell(), 3 * 3 * 4);
    for (int y = 0; y < 3; ++y)
        EXPECT_TRUE(std::equal(buf.begin() + y * 12, buf.begin() + y * 12 + 12,
                               reinterpret_cast<const uint8_t*>(card.GetPixelPtr(1, 2 + y))));
    PixMapARGB32 map(GPoint(6, 5));
    map.Fill(GColor(0, 0, 0, 0));
    // Holds exactly the 36 bytes of the rectangle, so a read of more than that would run out of
    // data.
    GMemStream in(buf.data(), 36, GStream::AccessRead);
    ASSERT_TRUE(map.ReadRect(in, r));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(map, x, y), x >= 1 && x < 4 && y >= 2 ? At(card, x, y) : 0u);

    // Rectangles not wholly inside transfer nothing.
    for (const GRect& bad : {GRect(-1, 0, 2, 2), GRect(0, 0, 7, 1), GRect(3, 3, 2, 4), GRect(0, 4, 1, 6)})
    {
        // Each rectangle gets a new stream at position 0, and a position still at 0 afterwards
        // shows that the refusal comes before the first byte moves.
        GMemStream s(buf.data(), int(buf.size()), GStream::AccessReadWrite);
        EXPECT_FALSE(card.WriteRect(s, bad));
        EXPECT_EQ(s.Tell(), 0);
        EXPECT_FALSE(map.ReadRect(s, bad));
        EXPECT_EQ(s.Tell(), 0);
    }
    // A short stream: the rows that came stay, the rest are untouched, and the result is false.
    PixMapARGB32 part(GPoint(6, 5));
    part.Fill(GColor(0, 0, 0, 0));
    // 17 bytes are one full row of 12 and 5 bytes of the next. The checks look at the first row,
    // which must have arrived, and at the third, which must be untouched.
    GMemStream shortIn(buf.data(), 12 + 5, GStream::AccessRead);
    EXPECT_FALSE(part.ReadRect(shortIn, r));
    EXPECT_EQ(At(part, 1, 2), At(card, 1, 2));
    EXPECT_EQ(At(part, 1, 4), 0u);
    std::vector<uint8_t> small(20);
    // Room for one row and 8 bytes of the second, so the write has to report failure.
    GMemStream shortOut(small.data(), 20, GStream::AccessWrite);
    EXPECT_FALSE(card.WriteRect(shortOut, r));
}

// ---------------------------------------------------------------------------------------------
// Automatic contrast and levels

namespace
{

// The stretch by hand: cut points from the histogram, then the integer map of each byte.
void StretchReference(PixMapARGB32& map, bool perChannel)
{
    const int n = map.GetWidth() * map.GetHeight();
    // Two percent of the pixels, rounded down. Up to this many at each end of the histogram may be
    // stretched out of range.
    const int cut = n / 50;
    int lows[3], highs[3]; // blue, green, red
    for (int ch = 0; ch < 3; ++ch)
    {
        std::vector<int> h(256, 0);
        for (int i = 0; i < n; ++i)
            ++h[map.GetBits()[4 * i + ch]];
        int run = 0, v = 0;
        // Stops at the first level where the pixels counted so far reach the cut. For 1200 pixels
        // the cut is 24, so the low point is the level that holds the 24th darkest pixel. With a
        // cut of 0 the loop ends at once, at level 0.
        for (v = 0; v < 256 && (run += h[v]) < cut; ++v)
        {
        }
        lows[ch] = v;
        run = 0;
        // The same count from the bright end downwards.
        for (v = 255; v >= 0 && (run += h[v]) < cut; --v)
        {
        }
        highs[ch] = v;
    }
    for (int ch = 0; ch < 3; ++ch)
    {
        // Contrast uses one range for all three channels, from the lowest low to the highest high,
        // so they stay in step. Levels stretches each channel over its own range and can shift the
        // colour balance.
        int low = perChannel ? lows[ch] : std::min({lows[0], lows[1], lows[2]});
        const int high = perChannel ? highs[ch] : std::max({highs[0], highs[1], highs[2]});
        int scale = 256;
        // A range of one level cannot be divided by. Low 0 with scale 256, which is 1.0 after the
        // shift by 8, leaves the channel unchanged.
        if (low == high)
            low = 0;
        else
            scale = 65536 / (high - low);
        for (int i = 0; i < n; ++i)
        {
            uint8_t& b = map.GetBits()[4 * i + ch];
            // For low 60 and high 109 the scale is 65536 / 49 = 1337, and byte 109 gives 49 * 1337
            // >> 8 = 255. Bytes beyond the cut points fall below 0 or above 255 and need the
            // clamp. For the full range the scale is 257, which maps each byte to itself.
            b = uint8_t(std::clamp(((b - low) * scale) >> 8, 0, 255));
        }
    }
}

} // namespace

TEST(PixMapARGB32, AutoContrastAndLevels)
{
    PixMapARGB32 map(GPoint(40, 30));
    Lcg rng(3);
    for (int i = 0; i < 1200; ++i)
    {
        // Narrow, different ranges per channel, so both stretches change the bytes.
        uint8_t* p = map.GetBits() + 4 * i;
        p[0] = uint8_t(60 + rng.Next() % 50);
        p[1] = uint8_t(90 + rng.Next() % 80);
        p[2] = uint8_t(20 + rng.Next() % 40);
        p[3] = uint8_t(rng.Next());
    }
    for (bool perChannel : {false, true})
    {
        PixMapARGB32 a(map), ref(map);
        EXPECT_TRUE(perChannel ? a.AutoLevels() : a.AutoContrast());
        StretchReference(ref, perChannel);
        EXPECT_EQ(Bytes(a), Bytes(ref)) << perChannel;
        // Makes sure the stretch did something; otherwise a reference and a method that both do
        // nothing would agree.
        EXPECT_NE(Bytes(a), Bytes(map));
        for (int i = 0; i < 1200; ++i)
            ASSERT_EQ(a.GetBits()[4 * i + 3], map.GetBits()[4 * i + 3]);
    }
    // Fewer than 50 pixels: the cut is 0, the range 0..255, nothing changes.
    PixMapARGB32 small = MakeCard(7, 7);
    const auto before = Bytes(small);
    EXPECT_TRUE(small.AutoContrast());
    EXPECT_TRUE(small.AutoLevels());
    EXPECT_EQ(Bytes(small), before);
}

// ---------------------------------------------------------------------------------------------
// Compose against a plain reference written from the definitions.

namespace
{

// Gives one composed pixel. The order matters: first the operation on the colour channels, then
// the mask mixes the base back in, and last the transparency mixes in the base again, this time
// with alpha.
uint32_t ReferenceCompose(uint32_t basePx, uint32_t effectPx, int m, int t, int op)
{
    auto ch = [](uint32_t p, int shift) { return int(p >> shift & 0xFF); };
    const int Rb = ch(basePx, 16), Gb = ch(basePx, 8), Bb = ch(basePx, 0), Ab = ch(basePx, 24);
    const int Re = ch(effectPx, 16), Ge = ch(effectPx, 8), Be = ch(effectPx, 0), Ae = ch(effectPx, 24);
    int R, G, B, A;
    // A zero mask keeps the base pixel, alpha included. It needs its own branch because the mask
    // mixing further down leaves alpha alone.
    if (m == 0)
    {
        R = Rb, G = Gb, B = Bb, A = Ab;
    }
    else
    {
        // Whatever the operation, alpha is the effect's. Only the transparency step moves it
        // toward the base.
        A = Ae;
        auto each = [&](auto f)
        {
            R = f(Rb, Re);
            G = f(Gb, Ge);
            B = f(Bb, Be);
        };
        const int maxE = std::max({Re, Ge, Be}), maxB = std::max({Rb, Gb, Bb});
        switch (op)
        {
        case 1:
            each([](int b, int e) { return std::min(b + e, 255); });
            break;
        case 2:
            each([](int b, int e) { return std::max(b - e, 0); });
            break;
        case 3:
            each([](int b, int e) { return b * e / 255; });
            break;
        case 4:
            // Plain integer division, so the result is small: 100 / 3 = 33. A zero divisor keeps
            // the base channel.
            each([](int b, int e) { return e == 0 ? b : b / e; });
            break;
        case 5:
            each([](int b, int e) { return std::abs(b - e); });
            break;
        case 6:
            // Compares the brightest channels and then takes a whole pixel, not a maximum per
            // channel. The comparison is strict, so on a tie the base stays, in this case and the
            // next.
            if (maxE > maxB)
                R = Re, G = Ge, B = Be;
            else
                R = Rb, G = Gb, B = Bb;
            break;
        case 7:
            if (maxE < maxB)
                R = Re, G = Ge, B = Be;
            else
                R = Rb, G = Gb, B = Bb;
            break;
        case 8:
        case 9:
        case 10:
        case 11:
        {
            // Byte channels become floats by multiplying with k, whereas operation 11 below
            // divides by 255. The two can differ in the last bit, and since the result is
            // truncated that could change a byte.
            const float k = 1.0f / 255.0f;
            HSBFloat hb = RGBToHSB(Rb * k, Gb * k, Bb * k);
            const HSBFloat he = RGBToHSB(Re * k, Ge * k, Be * k);
            if (op == 8)
                hb.hue = he.hue, hb.saturation = he.saturation;
            else if (op == 9)
                hb.hue = he.hue;
            else if (op == 10)
                hb.saturation = he.saturation;
            else
                hb.brightness = float(maxE) / 255.0f;
            const RGBFloat c = HSBToRGB(hb);
            // Truncated, not rounded, so a value just under a whole number loses one.
            R = int(c.red * 255.0f), G = int(c.green * 255.0f), B = int(c.blue * 255.0f);
            break;
        }
        case 12:
            // The inverted effect alone; the base has no part in it.
            R = 255 - Re, G = 255 - Ge, B = 255 - Be;
            break;
        case 13:
            each([](int b, int e) { return b & e; });
            break;
        case 14:
            each([](int b, int e) { return b | e; });
            break;
        case 15:
            each([](int b, int e) { return b ^ e; });
            break;
        case 16:
            // This and the next two take one channel from the effect and the other two from the
            // base: red, then green, then blue.
            R = Re, G = Gb, B = Bb;
            break;
        case 17:
            R = Rb, G = Ge, B = Bb;
            break;
        case 18:
            R = Rb, G = Gb, B = Be;
            break;
        default:
            // Code 0 and every unknown code: the effect's colour replaces the base's.
            R = Re, G = Ge, B = Be;
            break;
        }
        if (m < 255)
        {
            // The weight of the base in 256ths. For m = 128 it is 127 * 256 / 255 = 127, so base
            // 200 and result 100 give 100 + (100 * 127 >> 8) = 149. Alpha is not mixed here.
            const int X = ((255 - m) * 256) / 255;
            R += ((Rb - R) * X) >> 8;
            G += ((Gb - G) * X) >> 8;
            B += ((Bb - B) * X) >> 8;
        }
    }
    // The base's share in 256ths: t = 37 gives 94 and leaves 162 for the result. Result 200 over
    // base 100 is then (162 * 200 + 94 * 100) >> 8 = 163. For t from 0 to 100 each product is at
    // most 256 * 255 = 65280 and fits the 16 bits.
    const int f = (t * 256) / 100;
    auto mix = [f](int res, int base)
    { return uint32_t((uint16_t((256 - f) * res) + uint16_t(f * base)) >> 8); };
    return mix(A, Ab) << 24 | mix(R, Rb) << 16 | mix(G, Gb) << 8 | mix(B, Bb);
}

} // namespace

TEST(Compose, EveryOperationMatchesTheReference)
{
    const int w = 67, h = 9; // rows of odd length, past any vector width
    PixMapARGB32 base(GPoint(w, h)), effect(GPoint(w, h));
    FillRandom(base, 11);
    FillRandom(effect, 12);
    // Equal maxima, zero channels (division) and extremes show up too.
    for (int x = 0; x < w; x += 5)
        *effect.GetPixelPtr(x, 1) = *base.GetPixelPtr(x, 1);
    // Clears green and sets alpha to 0x80 in every third pixel of row 2, so division by zero is
    // met in one channel while the other two divide normally.
    for (int x = 0; x < w; x += 3)
        *effect.GetPixelPtr(x, 2) = 0x80000000u | (*effect.GetPixelPtr(x, 2) & 0x00FF00FFu);
    // Row 3 of the effect is opaque white and row 4 of the base is transparent black, the extremes
    // for the sums, differences and bit operations.
    effect.FillRect(GRect(0, 3, w, 4), GColor(255, 255, 255, 255));
    base.FillRect(GRect(0, 4, w, 5), GColor(0, 0, 0, 0));
    PixChannel mask(GPoint(w, h));
    // A third of the mask is 0, a third 255 and the rest varied, mixed along every row. Code that
    // handles several pixels at once therefore meets all three kinds together.
    for (int i = 0; i < w * h; ++i)
        mask.GetBits()[i] = uint8_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : (i * 37) & 0xFF);

    for (int op = -1; op <= 19; ++op)
        for (int t : {0, 37, 100})
            for (bool withMask : {false, true})
            {
                // Cleared first, so a pixel that Compose leaves out shows up as 0.
                PixMapARGB32 out(GPoint(w, h));
                out.Fill(GColor(0, 0, 0, 0));
                out.Compose(base, effect, withMask ? &mask : nullptr, t, static_cast<signed char>(op), 0, 0,
                            w, h);
                // Counts the wrong pixels and reports once per combination; 21 codes, 3
                // transparencies and 2 mask settings make 126 of them.
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        const int m = withMask ? mask.GetBits()[y * w + x] : 255;
                        // Codes outside 0 to 18 must act as plain replacement.
                        const int refOp = op < 0 || op > 18 ? 0 : op;
                        wrong +=
                            At(out, x, y) != ReferenceCompose(At(base, x, y), At(effect, x, y), m, t, refOp);
                    }
                EXPECT_EQ(wrong, 0) << "op " << op << " t " << t << " mask " << withMask;
            }
}

// The colour modes run in single precision; every pixel must come out as the scalar conversions
// give it, greys and hues at the ends of the circle included.
TEST(Compose, ColourModesMatchOnManyPixels)
{
    const int w = 509, h = 97;
    PixMapARGB32 base(GPoint(w, h)), effect(GPoint(w, h));
    FillRandom(base, 41);
    FillRandom(effect, 42);
    for (int x = 0; x < w; ++x)
    {
        // Wraps after 255, so the 509 columns run through every byte value at least once.
        const uint8_t v = uint8_t(x);
        // A grey has no hue of its own, so these rows show what the conversions settle on when
        // maximum and minimum are equal, once for the base and once for the effect.
        base.FillRect(GRect(x, 0, x + 1, 1), GColor(v, v, v, 255));                  // greys
        effect.FillRect(GRect(x, 1, x + 1, 2), GColor(v, v, v, 9));                  // greys
        base.FillRect(GRect(x, 2, x + 1, 3), GColor(255, uint8_t(x % 3), v, 255));   // hue near 360
        effect.FillRect(GRect(x, 3, x + 1, 4), GColor(255, v, uint8_t(x % 2), 255)); // hue near 0
        base.FillRect(GRect(x, 4, x + 1, 5), GColor(0, 0, 0, 0));                    // black
    }
    // The codes that pass through hue, saturation and brightness. No mask and no transparency are
    // used, so a difference can only come from the conversions.
    for (int op = 8; op <= 11; ++op)
    {
        PixMapARGB32 out(GPoint(w, h));
        out.Compose(base, effect, nullptr, 0, static_cast<signed char>(op), 0, 0, w, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += At(out, x, y) != ReferenceCompose(At(base, x, y), At(effect, x, y), 255, 0, op);
        EXPECT_EQ(wrong, 0) << op;
    }
}

TEST(Compose, TransparencyHundredAndMaskZeroKeepTheBase)
{
    PixMapARGB32 base(GPoint(20, 4)), effect(GPoint(20, 4));
    FillRandom(base, 1);
    FillRandom(effect, 2);
    // The second way to suppress the effect: the transparency is 0 here and the mask alone must
    // bring back the base, alpha included.
    PixChannel zero(GPoint(20, 4));
    std::fill_n(zero.GetBits(), 80, 0);
    for (int op = 0; op <= 18; ++op)
    {
        PixMapARGB32 out(GPoint(20, 4));
        out.Compose(base, effect, nullptr, 100, static_cast<signed char>(op), 0, 0, 20, 4);
        EXPECT_EQ(Bytes(out), Bytes(base)) << op;
        PixMapARGB32 out2(GPoint(20, 4));
        out2.Compose(base, effect, &zero, 0, static_cast<signed char>(op), 0, 0, 20, 4);
        EXPECT_EQ(Bytes(out2), Bytes(base)) << op;
    }
    // Division by an effect channel of 0 keeps the base channel.
    base.FillRect(GRect(0, 0, 1, 1), GColor(200, 100, 50, 255));
    effect.FillRect(GRect(0, 0, 1, 1), GColor(0, 3, 0, 255));
    PixMapARGB32 out(GPoint(20, 4));
    out.Compose(base, effect, nullptr, 0, PixMapARGB32::MixDivision, 0, 0, 1, 1);
    // Red and blue have a zero divisor and keep 200 and 50, while green is 100 / 3 = 33.
    EXPECT_EQ(At(out, 0, 0), GColor(200, 33, 50, 255).GetARGB());
}

TEST(Compose, RectangleClipsAndMapsMayAlias)
{
    const int w = 30, h = 7;
    PixMapARGB32 base(GPoint(w, h)), effect(GPoint(w, h));
    FillRandom(base, 21);
    FillRandom(effect, 22);
    // Only the clipped rectangle is written.
    PixMapARGB32 out(GPoint(w, h));
    out.Fill(GColor(0, 0, 0, 0));
    // Clips to (0, 2, 12, 7). The four numbers are left, top, right and bottom, not a width and
    // height.
    out.Compose(base, effect, nullptr, 40, PixMapARGB32::MixAddition, -5, 2, 12, 100);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool inside = x < 12 && y >= 2;
            EXPECT_EQ(At(out, x, y),
                      inside ? ReferenceCompose(At(base, x, y), At(effect, x, y), 255, 40, 1) : 0u);
        }
    // Rectangles outside or reversed write nothing.
    const auto kept = Bytes(out);
    // Beyond the right edge, beyond the top left corner, and reversed. A reversed rectangle is not
    // normalised, so it covers nothing.
    out.Compose(base, effect, nullptr, 0, 0, w, 0, w + 5, h);
    out.Compose(base, effect, nullptr, 0, 0, -9, -9, -1, -1);
    out.Compose(base, effect, nullptr, 0, 0, 10, 5, 3, 2);
    EXPECT_EQ(Bytes(out), kept);

    // Into the base itself and into the effect itself, as layers do.
    for (int op : {0, 3, 9, 13})
        for (int t : {0, 50})
        {
            PixMapARGB32 ref(GPoint(w, h));
            ref.Compose(base, effect, nullptr, t, static_cast<signed char>(op), 0, 0, w, h);
            PixMapARGB32 intoBase(base);
            // The output is also the base. With transparency 50 the base is needed again after the
            // operation, so it must be read before the result overwrites it.
            intoBase.Compose(intoBase, effect, nullptr, t, static_cast<signed char>(op), 0, 0, w, h);
            EXPECT_EQ(Bytes(intoBase), Bytes(ref)) << op << " " << t;
            PixMapARGB32 intoEffect(effect);
            // The same with the output as the effect, compared against a run into a separate map.
            intoEffect.Compose(base, intoEffect, nullptr, t, static_cast<signed char>(op), 0, 0, w, h);
            EXPECT_EQ(Bytes(intoEffect), Bytes(ref)) << op << " " << t;
        }
}

TEST(Compose, SmallerMapsAndMaskAreNotOverrun)
{
    PixMapARGB32 base(GPoint(10, 10)), effect(GPoint(6, 8)), out(GPoint(10, 10));
    FillRandom(base, 31);
    FillRandom(effect, 32);
    out.Fill(GColor(0, 0, 0, 0));
    PixChannel mask(GPoint(4, 3));
    std::fill_n(mask.GetBits(), 12, 255);
    // The rectangle asks for 10 x 10, but the effect has only 6 x 8 pixels and the mask 4 x 3.
    out.Compose(base, effect, &mask, 0, 0, 0, 0, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            uint32_t expected = 0;
            if (x < 6 && y < 8)
                expected = x < 4 && y < 3 ? At(effect, x, y) : At(base, x, y);
            EXPECT_EQ(At(out, x, y), expected) << x << "," << y;
        }
    // Transparencies outside 0..100 act as the nearest end.
    PixMapARGB32 a(GPoint(10, 10)), b(GPoint(10, 10));
    // Base and effect are the same map, so every valid share f gives the base back: (256 - f) * v
    // + f * v = 256 * v. An unclamped 250 would make f 640, and the 16-bit products would wrap.
    a.Compose(base, base, nullptr, 250, 0, 0, 0, 10, 10);
    EXPECT_EQ(Bytes(a), Bytes(base));
    b.Compose(base, base, nullptr, -30, 0, 0, 0, 10, 10);
    EXPECT_EQ(Bytes(b), Bytes(base));
}

// ---------------------------------------------------------------------------------------------
// Rotation by an angle

TEST(Rotate, ZeroAngleLeavesTheMap)
{
    PixMapARGB32 map = MakeCard(9, 4);
    const auto before = Bytes(map);
    // The arguments are crop to fit, the angle in radians, the start and end of the progress
    // range, the background and an optional mask. A zero angle succeeds in both modes without
    // resampling.
    EXPECT_TRUE(map.Rotate(false, 0.0, 0, 100, GColor(), nullptr));
    EXPECT_TRUE(map.Rotate(true, 0.0, 0, 100, GColor(), nullptr));
    EXPECT_EQ(Bytes(map), before);
    // An angle that is not finite is refused, and the map stays as it was.
    EXPECT_FALSE(map.Rotate(false, std::nan(""), 0, 100, GColor(), nullptr));
    EXPECT_FALSE(map.Rotate(false, INFINITY, 0, 100, GColor(), nullptr));
    EXPECT_EQ(Bytes(map), before);
}

TEST(Rotate, OutputCoversTheTurnedMap)
{
    for (double deg : {7.0, -7.0, 30.0, 45.0, 100.0, 200.0, -135.0})
    {
        const double a = deg * M_PI / 180;
        PixMapARGB32 map(GPoint(40, 25));
        map.Fill(GColor(255, 255, 255, 255));
        const GColor bg(0, 0, 0, 0);
        ASSERT_TRUE(map.Rotate(false, a, 0, 100, bg, nullptr));
        // The size is that of the turned corners' box.
        const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        // For 30 degrees the box is 40 * 0.866 + 25 * 0.5 = 47.1 wide and 40 * 0.5 + 25 * 0.866 =
        // 41.7 high. The tolerance of 2 leaves room for rounding to whole pixels.
        EXPECT_NEAR(map.GetWidth(), 40 * c + 25 * s, 2.0) << deg;
        EXPECT_NEAR(map.GetHeight(), 40 * s + 25 * c, 2.0) << deg;
        // No source pixel is cut off: the turned area is all there, in full white away from the
        // faded edges, and the corners of the output are background. Samples sit on whole source
        // coordinates, so the turned area is (w - 1) x (h - 1).
        long white = 0, touched = 0;
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
            {
                const uint32_t p = At(map, x, y);
                // Full white counts pixels wholly inside the turned map, the other counter also
                // takes the faded edge. The first must exceed 800, and the second must lie within
                // 46 of 39 * 24 = 936.
                white += p == 0xFFFFFFFFu;
                touched += p != 0;
            }
        EXPECT_GT(white, 40 * 25 * 80 / 100) << deg;
        EXPECT_NEAR(touched, 39 * 24, 39 * 24 / 20) << deg;
        EXPECT_EQ(At(map, 0, 0), 0u) << deg;
        // The middle of the output is the middle of the source.
        EXPECT_EQ(At(map, map.GetWidth() / 2, map.GetHeight() / 2), 0xFFFFFFFFu) << deg;
    }
}

// Within the straightening range no background shows inside the output; only a pixel of the
// outermost rim, where the crop touches the turned edges, may fade.
TEST(Rotate, CropToFitShowsNoBackground)
{
    // Angles in both directions, 45 degrees as the steepest, and 370, which must act like 10.
    for (double deg : {3.0, 7.0, 33.0, 45.0, -20.0, -44.5, 370.0})
        for (GPoint size : {GPoint(60, 30), GPoint(31, 47)})
        {
            const double a = deg * M_PI / 180;
            PixMapARGB32 map(size);
            map.Fill(GColor(255, 255, 255, 255));
            ASSERT_TRUE(map.Rotate(true, a, 0, 100, GColor(0, 0, 0, 0), nullptr));
            double hx, hy;
            // Gives half extents, so the expected size is twice that, cut to whole pixels and
            // never below 1.
            GetRotationCropSize(size.x, size.y, a, &hx, &hy);
            EXPECT_EQ(map.GetWidth(), std::max(1, int(2 * hx))) << deg;
            EXPECT_EQ(map.GetHeight(), std::max(1, int(2 * hy))) << deg;
            // The source's aspect ratio.
            EXPECT_NEAR(hy / hx, double(size.y) / size.x, 1e-9) << deg;
            int rimBackground = 0;
            for (int y = 0; y < map.GetHeight(); ++y)
                for (int x = 0; x < map.GetWidth(); ++x)
                {
                    const bool rim = x == 0 || y == 0 || x == map.GetWidth() - 1 || y == map.GetHeight() - 1;
                    // Rim pixels may fade and up to two may be pure background. Inside, one pixel
                    // that is not full white ends the test, because opaque white and transparent
                    // black differ in every byte, so any background mixed in is visible.
                    if (rim)
                        rimBackground += At(map, x, y) == 0;
                    else
                        ASSERT_EQ(At(map, x, y), 0xFFFFFFFFu) << deg << " at " << x << "," << y;
                }
            EXPECT_LE(rimBackground, 2) << deg;
        }
}

TEST(Rotate, CropSizeOfSpecialAngles)
{
    double hx, hy;
    // After a quarter turn the map is 20 wide and 40 high. The largest rectangle of shape 2 : 1
    // within it is 20 x 10, hence half extents of 10 and 5.
    GetRotationCropSize(40, 20, M_PI / 2, &hx, &hy);
    EXPECT_DOUBLE_EQ(hx, 10);
    EXPECT_DOUBLE_EQ(hy, 5);
    GetRotationCropSize(40, 20, M_PI, &hx, &hy);
    // After a half turn the map covers its old area again, so nothing is cut: half of 40 x 20.
    EXPECT_DOUBLE_EQ(hx, 20);
    EXPECT_DOUBLE_EQ(hy, 10);
    // Reduced by whole turns.
    double hx2, hy2;
    GetRotationCropSize(40, 20, 0.3, &hx, &hy);
    // Compared with a tolerance, because adding and removing a whole turn does not give back
    // exactly 0.3 in floating point.
    GetRotationCropSize(40, 20, 0.3 + 2 * M_PI, &hx2, &hy2);
    EXPECT_NEAR(hx, hx2, 1e-9);
    EXPECT_NEAR(hy, hy2, 1e-9);
}

TEST(Rotate, TurnsClockwiseOnTheScreen)
{
    // A wide bar with a marked right end: turned by +30 degrees (clockwise with y down) the
    // mark goes down, i.e. below the centre.
    PixMapARGB32 map(GPoint(41, 5));
    map.Fill(GColor(0, 0, 0, 255));
    map.FillRect(GRect(36, 0, 41, 5), GColor(255, 0, 0, 255));
    ASSERT_TRUE(map.Rotate(false, M_PI / 6, 0, 100, GColor(0, 0, 0, 0), nullptr));
    long sumY = 0, count = 0;
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            if ((At(map, x, y) & 0xFF0000u) == 0xFF0000u)
                sumY += y, ++count;
    ASSERT_GT(count, 0);
    // The mark is centred about 18 pixels right of the middle, and the sine of 30 degrees is 0.5,
    // so it should end about 9 rows below the centre. A turn the other way would put it above.
    EXPECT_GT(double(sumY) / count, map.GetHeight() / 2.0 + 5);
}

TEST(Rotate, MaskTurnsAlong)
{
    PixMapARGB32 map(GPoint(30, 20));
    map.Fill(GColor(255, 255, 255, 255));
    PixChannel mask(GPoint(30, 20));
    std::fill_n(mask.GetBits(), 600, 255);
    // The mask is changed in place along with the map and must have the map's size on entry here,
    // 30 x 20, with 600 bytes of 255.
    ASSERT_TRUE(map.Rotate(false, 0.4, 0, 100, GColor(0, 0, 0, 0), &mask));
    ASSERT_EQ(mask.GetSize(), map.GetSize());
    // Where the picture is full white the mask is full; where it is background, the mask is 0.
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            const uint32_t p = At(map, x, y);
            const int m = mask.GetBits()[y * map.GetWidth() + x];
            if (p == 0xFFFFFFFFu)
            {
                EXPECT_EQ(m, 255);
            }
            if (p == 0)
            {
                EXPECT_EQ(m, 0);
            }
            // The map is opaque white on a transparent background and the mask is 255 on 0, so
            // both fade by the same share. The alpha of each pixel must therefore equal its mask
            // byte, on the edges as well.
            EXPECT_EQ(m, int(p >> 24)) << x << "," << y;
        }
}

TEST(Rotate, ProgressRunsOverItsRange)
{
    // The display is a plain function, so the lambda cannot capture; a static vector is what it
    // can reach. It outlives the test body, hence the clearing before use.
    static std::vector<int> shown;
    shown.clear();
    SetProgressDisplay(
        [](int v, int m)
        {
            EXPECT_EQ(m, 100);
            shown.push_back(v);
        });
    PixMapARGB32 map = MakeCard(50, 50);
    ASSERT_TRUE(map.Rotate(false, 0.2, 40, 60, GColor(), nullptr));
    // Removes the display before the checks, so later progress reports do not end up in this
    // vector.
    SetProgressDisplay(nullptr);
    ASSERT_FALSE(shown.empty());
    // The first value is the start of the range, and the values never go back. The last is 58 or
    // 59: the end of the range itself is not shown by Rotate.
    EXPECT_EQ(shown.front(), 40);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_LT(shown.back(), 60);
    EXPECT_GE(shown.back(), 58);
}

// ---------------------------------------------------------------------------------------------
// Rubber bands

namespace
{

// Lists the pixels that differ and checks that each is the exact complement, alpha bits included.
// A complement never equals its source, so no inverted pixel is overlooked. The points come out
// row by row, so a short list can be compared directly.
std::vector<GPoint> Inverted(const PixMapARGB32& before, const PixMapARGB32& after)
{
    std::vector<GPoint> pts;
    for (int y = 0; y < before.GetHeight(); ++y)
        for (int x = 0; x < before.GetWidth(); ++x)
            if (At(before, x, y) != At(after, x, y))
            {
                EXPECT_EQ(At(after, x, y), ~At(before, x, y));
                pts.emplace_back(x, y);
            }
    return pts;
}

bool HasPoint(const std::vector<GPoint>& pts, int x, int y)
{
    return std::find(pts.begin(), pts.end(), GPoint(x, y)) != pts.end();
}

} // namespace

TEST(RubberBand, LineExcludesItsEndAndUndoesItself)
{
    const PixMapARGB32 card = MakeCard(8, 6);
    PixMapARGB32 map(card);
    map.DrawLine(0, 0, 3, 0);
    // The end point (3, 0) is left out, so three pixels change for a distance of three.
    EXPECT_EQ(Inverted(card, map), (std::vector<GPoint>{GPoint(0, 0), GPoint(1, 0), GPoint(2, 0)}));
    // Drawing the same line again inverts the same pixels back, which is how a rubber band is
    // removed without saving what was beneath.
    map.DrawLine(0, 0, 3, 0);
    EXPECT_EQ(Bytes(map), Bytes(card));
    // With start and end equal and the end excluded, nothing is left to draw.
    map.DrawLine(GPoint(2, 2), GPoint(2, 2));
    EXPECT_EQ(Bytes(map), Bytes(card));
    // A steep line going up and left, one pixel per row.
    map.DrawLine(5, 5, 3, 0);
    const auto pts = Inverted(card, map);
    // Rows 5 down to 1, one pixel each; row 0 belongs to the excluded end.
    EXPECT_EQ(pts.size(), 5u);
    EXPECT_TRUE(HasPoint(pts, 5, 5));
    EXPECT_FALSE(HasPoint(pts, 3, 0));
}

TEST(RubberBand, LinesFarOutsideAndOnLargeMaps)
{
    // Clipped walking gives the very pixels the unclipped walk gives.
    const PixMapARGB32 card = MakeCard(20, 20);
    struct L
    {
        int x0, y0, x1, y1;
    };
    const L lines[] = {
        {-1000, -500, 1000, 500}, {1000, 9, -1000, 12}, {5, -3000, 7, 3000}, {-7, 25, 30, -10}};
    for (const L& l : lines)
    {
        PixMapARGB32 map(card);
        map.DrawLine(l.x0, l.y0, l.x1, l.y1);
        // The same line by the unclipped 16.16 walk.
        PixMapARGB32 ref(card);
        const long dx = l.x1 - l.x0, dy = l.y1 - l.y0;
        // Walks along the longer axis, one pixel per step, so the line has no gaps. On a tie it
        // walks along x.
        if (std::labs(dx) >= std::labs(dy))
        {
            // The change in y per column, in 65536ths. For (-1000, -500) to (1000, 500) it is
            // 32768, half a row per column.
            const long step = dy * 65536 / dx;
            // The added 32768 is one half, so the shift by 16 rounds to the nearest row. When x
            // runs backwards the step is subtracted, because it was computed per column to the
            // right.
            long acc = long(l.y0) * 65536 + 32768;
            for (long x = l.x0; x != l.x1; x += dx > 0 ? 1 : -1, acc += dx > 0 ? step : -step)
                ref.InvertPixel(int(x), int(acc >> 16));
        }
        else
        {
            const long step = dx * 65536 / dy;
            long acc = long(l.x0) * 65536 + 32768;
            for (long y = l.y0; y != l.y1; y += dy > 0 ? 1 : -1, acc += dy > 0 ? step : -step)
                ref.InvertPixel(int(acc >> 16), int(y));
        }
        EXPECT_EQ(Bytes(map), Bytes(ref)) << l.x0 << "," << l.y0;
        // Every line in the list crosses the card, so a DrawLine that clipped everything away
        // would be caught here.
        EXPECT_NE(Bytes(map), Bytes(card));
    }
    // Beyond 32767 rows a 32-bit 16.16 accumulator overflows; the line must still land right.
    Memory();
    PixMapARGB32 tall(GPoint(2, 40000));
    tall.Fill(GColor(0, 0, 0, 0));
    // 39990 * 65536 is about 2.62 billion, above the signed 32-bit limit of about 2.15 billion.
    tall.DrawLine(0, 39990, 0, 39995);
    for (int y = 39985; y < 40000; ++y)
        EXPECT_EQ(At(tall, 0, y), y >= 39990 && y < 39995 ? 0xFFFFFFFFu : 0u) << y;
    PixMapARGB32 wide(GPoint(40000, 2));
    wide.Fill(GColor(0, 0, 0, 0));
    // The same for a large x. The row changes once on the way: at x = 39009 the accumulator is
    // 32768 + 9 * 6553 = 91745, which is row 1.
    wide.DrawLine(39000, 0, 39010, 1);
    EXPECT_EQ(At(wide, 39000, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(wide, 39009, 1), 0xFFFFFFFFu);
}

TEST(RubberBand, RectangleCornersOnce)
{
    const PixMapARGB32 card = MakeCard(10, 8);
    PixMapARGB32 map(card);
    map.DrawRect(GRect(7, 6, 2, 1)); // reversed: normalised to (2, 1) - (7, 6)
    const auto pts = Inverted(card, map);
    // Columns 2 to 6 and rows 1 to 5 are five pixels each, and the four corners belong to two
    // edges but are counted once: 16. A corner inverted twice would be back to its old value and
    // leave a hole.
    EXPECT_EQ(pts.size(), size_t(2 * 5 + 2 * 5 - 4));
    for (GPoint p : pts)
        EXPECT_TRUE(p.x == 2 || p.x == 6 || p.y == 1 || p.y == 5);
    EXPECT_TRUE(HasPoint(pts, 2, 1) && HasPoint(pts, 6, 1) && HasPoint(pts, 6, 5) && HasPoint(pts, 2, 5));
    map.DrawRect(GRect(2, 1, 7, 6));
    EXPECT_EQ(Bytes(map), Bytes(card));
    // One pixel wide: the left edge; one high: the top edge; empty: nothing.
    map.DrawRect(GRect(4, 2, 5, 6));
    EXPECT_EQ(Inverted(card, map).size(), 4u);
    // Each shape is drawn a second time before the next, so every count starts from the clean
    // card.
    map.DrawRect(GRect(4, 2, 5, 6));
    map.DrawRect(GRect(1, 3, 6, 4));
    EXPECT_EQ(Inverted(card, map).size(), 5u);
    map.DrawRect(GRect(1, 3, 6, 4));
    map.DrawRect(GRect(3, 3, 3, 9));
    EXPECT_EQ(Bytes(map), Bytes(card));
}

TEST(RubberBand, EllipseIsSymmetricInsideItsBoxAndUndoesItself)
{
    const PixMapARGB32 card = MakeCard(40, 30);
    PixMapARGB32 map(card);
    const GRect box(5, 4, 35, 26);
    map.DrawEllipse(box);
    const auto pts = Inverted(card, map);
    ASSERT_GT(pts.size(), 40u);
    // The symmetry axes run through pixel (20, 15), so the curve spans x 6 to 34 and y 5 to 25.
    // That stays within the box, whose right and bottom edges are exclusive.
    const int cx = 20, cy = 15;
    for (GPoint p : pts)
    {
        EXPECT_TRUE(box.Contains(p)) << p.x << "," << p.y;
        EXPECT_TRUE(HasPoint(pts, 2 * cx - p.x, p.y)) << p.x << "," << p.y;
        EXPECT_TRUE(HasPoint(pts, p.x, 2 * cy - p.y)) << p.x << "," << p.y;
        // Near the curve (x/rx)^2 + (y/ry)^2 = 1 with rx = 14, ry = 10.
        const double e = std::pow((p.x - cx) / 14.0, 2) + std::pow((p.y - cy) / 10.0, 2);
        // At the top, half a pixel outwards already makes the value (10.5 / 10)^2 = 1.10, so a
        // tolerance of 0.2 allows about one pixel.
        EXPECT_NEAR(e, 1.0, 0.2) << p.x << "," << p.y;
    }
    // The topmost and bottommost points.
    EXPECT_TRUE(HasPoint(pts, cx, cy - 10));
    EXPECT_TRUE(HasPoint(pts, cx, cy + 10));
    map.DrawEllipse(box);
    EXPECT_EQ(Bytes(map), Bytes(card));
    // Boxes with coordinates whose squares overflow 64-bit terms only touch the map near it.
    PixMapARGB32 big(card);
    // Drawn twice in a row: the card comes back only if both passes invert the same pixels.
    big.DrawEllipse(GRect(-1000000, 10, 1000040, 20));
    big.DrawEllipse(GRect(-1000000, 10, 1000040, 20));
    EXPECT_EQ(Bytes(big), Bytes(card));
}

// ---------------------------------------------------------------------------------------------
// ProgressListener

TEST(ProgressListenerTest, MapsStepsIntoItsRange)
{
    static std::vector<std::pair<int, int>> shown;
    shown.clear();
    SetProgressDisplay([](int v, int m) { shown.emplace_back(v, m); });
    ProgressListener listener;
    // The range is held in a point: x is the start, y the end. Step 5 of 10 then shows 50 + 5 * 50
    // / 10 = 75.
    listener.SetRange(GPoint(50, 100));
    listener.progressBegin(10);
    EXPECT_TRUE(listener.progressStep(5));
    EXPECT_EQ(shown.back(), std::make_pair(75, 100));
    const size_t n = shown.size();
    // The argument is the position reached, not an increment, so a second 5 stays at 75.
    EXPECT_TRUE(listener.progressStep(5)); // unchanged: not shown again
    EXPECT_EQ(shown.size(), n);
    // A range that ends at 100 is the last part of the whole job, and finishing it resets the
    // display to 0 of 1.
    listener.progressEnd();
    EXPECT_EQ(shown.back(), std::make_pair(0, 1));

    // A range that does not end at 100 leaves the display at the end.
    shown.clear();
    ProgressListener first;
    first.SetRange(GPoint(0, 50));
    first.progressBegin(4);
    first.progressStep(4);
    first.progressEnd();
    // Step 4 of 4 shows the end of the range, 50. This is the only entry, so neither progressBegin
    // nor progressEnd shows anything here, and a following listener can carry on from 50.
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{50, 100}}));
    // A total of 0 shows nothing and does not divide by zero.
    first.progressBegin(0);
    // The step still returns true, so a caller that stops on false is not stopped by an empty
    // total.
    EXPECT_TRUE(first.progressStep(3));
    SetProgressDisplay(nullptr);
}
