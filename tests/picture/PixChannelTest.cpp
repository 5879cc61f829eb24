/*
 * Checks a one-byte-per-pixel channel against results worked out by hand or computed by a plain
 * model. A typical test builds a channel of numbered bytes, applies one operation and compares the
 * whole byte vector, so stray writes show up as well as wrong values. Blur and the wider Grow
 * cases run on random bytes, and a direct evaluation of the window supplies the expected result.
 * Channels take their storage from a memory service held in static state, which the fixture sets
 * up again before each test.
 */
#include "PixChannel.h"
#include "ChannelTestSupport.h"
#include "GEx.h"
#include "GMemStream.h"
#include "PixMapARGB32.h"
#include "PixMapARGB32SubPixChannel.h"
#include "PixMapChannel.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>

using namespace chtest;

namespace
{

class PixChannelTest : public ::testing::Test
{
  protected:
    // ConstructionWithoutMemoryThrows sets the shared memory service to null and does not put it
    // back, so the tests after it depend on this running again.
    void SetUp() override { UsePixelMemory(); }

    // Bytes 1, 2, 3, ... row by row, so every byte is distinct.
    static PixChannel Numbered(int w, int h)
    {
        PixChannel c(GPoint(w, h));
        // The cast wraps: index 254 gives 255, index 255 gives 0, and then the sequence repeats. A
        // 3 x 2 channel gets 1 to 6, while the 40 x 33 case further down has 1320 pixels and so
        // holds repeated values.
        for (int i = 0; i < w * h; ++i)
            c.GetBits()[i] = static_cast<unsigned char>(i + 1);
        return c;
    }
};

TEST_F(PixChannelTest, NewChannelIsZeroAndReadsZeroOutside)
{
    PixChannel c(GPoint(4, 3));
    EXPECT_EQ(c.GetFormat(), 208);
    EXPECT_EQ(c.GetByteSize(), 12);
    EXPECT_EQ(BytesOf(c), std::vector<unsigned char>(12, 0));
    // Rows follow each other without padding, so the index is y * width + x. 2 * 4 + 3 = 11 is the
    // last of the 12 bytes, pixel (3, 2).
    c.GetBits()[2 * 4 + 3] = 77;
    EXPECT_EQ(c.GetValueAt(GPoint(3, 2)), 77);
    // Without a bounds check (4, 2) would index byte 12, one past the end, and (0, -1) would index
    // byte -4. With the int extremes the index itself would overflow, so the coordinates have to
    // be compared before anything is multiplied.
    for (GPoint p : {GPoint(-1, 0), GPoint(0, -1), GPoint(4, 2), GPoint(3, 3), GPoint(INT_MIN, INT_MAX)})
        EXPECT_EQ(c.GetValueAt(p), 0);
    // A default channel is one pixel, not empty.
    PixChannel one;
    EXPECT_EQ(one.GetSize(), GPoint(1, 1));
}

TEST_F(PixChannelTest, NewChannelIsZeroWhereAnOldOneLeftItsBytes)
{
    // Small blocks come from the heap, large ones from the memory service's reused pages: a new
    // channel reads as zero either way.
    for (const GPoint size : {GPoint(64, 48), GPoint(1500, 1000)})
    {
        SCOPED_TRACE(size.x);
        // The first round says little, since its memory may never have been used. Rounds two and
        // three can be handed the block that the round before filled with 0xA5, which is where
        // skipped clearing would show.
        for (int round = 0; round < 3; ++round)
        {
            PixChannel c(size);
            const std::vector<unsigned char> bytes = BytesOf(c);
            ASSERT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(bytes.size())) << round;
            // Leaves the storage dirty just before the channel is destroyed at the end of the
            // round.
            c.Fill(0xA5);
        }
    }
}

TEST_F(PixChannelTest, ConstructionWithoutMemoryThrows)
{
    // A negative width is reported with the same exception as a lack of memory, even though a
    // memory service is present at this point.
    EXPECT_THROW(PixChannel(GPoint(-1, 5)), GExNoMemory);
    PixChannel::SetMemSrv(nullptr);
    EXPECT_THROW(PixChannel(GPoint(2, 2)), GExNoMemory);
}

TEST_F(PixChannelTest, CopyAndAssignTakeSizeAndBytes)
{
    const PixChannel a = Numbered(5, 3);
    PixChannel copy(a);
    EXPECT_EQ(copy.GetSize(), a.GetSize());
    EXPECT_EQ(BytesOf(copy), BytesOf(a));
    // Equal bytes at a different address show that the copy has storage of its own.
    EXPECT_NE(copy.GetBits(), a.GetBits());

    // The target starts with 4 bytes and must end with 15, so Assign cannot simply write into the
    // storage it already has.
    PixChannel b(GPoint(2, 2));
    ASSERT_TRUE(b.Assign(a));
    EXPECT_EQ(b.GetSize(), GPoint(5, 3));
    EXPECT_EQ(BytesOf(b), BytesOf(a));
}

TEST_F(PixChannelTest, SwapExchangesSizeAndStorageWithoutCopying)
{
    PixChannel a = Numbered(5, 3);
    PixChannel b(GPoint(2, 2));
    b.Fill(9);
    const std::vector<unsigned char> aBytes = BytesOf(a), bBytes = BytesOf(b);
    // The storage addresses are noted before the swap. Finding each one in the other channel
    // afterwards shows that the buffers changed hands, which equal bytes alone would not prove.
    const unsigned char* aBits = a.GetBits();
    const unsigned char* bBits = b.GetBits();
    a.Swap(b);
    EXPECT_EQ(a.GetSize(), GPoint(2, 2));
    EXPECT_EQ(b.GetSize(), GPoint(5, 3));
    EXPECT_EQ(BytesOf(a), bBytes);
    EXPECT_EQ(BytesOf(b), aBytes);
    EXPECT_EQ(a.GetBits(), bBits);
    EXPECT_EQ(b.GetBits(), aBits);
}

TEST_F(PixChannelTest, Rotate90TurnsAnticlockwise)
{
    PixChannel c = Numbered(3, 2); // rows: 1 2 3 / 4 5 6
    ASSERT_TRUE(c.Rotate90());
    // Width and height trade places. New pixel (x, y) is old pixel (2 - y, x): new (0, 0) is old
    // (2, 0) = 3, and new (0, 1) is old (1, 0) = 2.
    EXPECT_EQ(c.GetSize(), GPoint(2, 3));
    // New row 0 is the old last column read from top to bottom: (2, 0), (2, 1).
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{3, 6, 2, 5, 1, 4}));
}

TEST_F(PixChannelTest, RotationsAndFlipsRestore)
{
    // A single pixel, odd sides, a larger non-square channel and a single column: turning has to
    // exchange unequal sides, and the half turn has to cope with an odd pixel count.
    for (GPoint size : {GPoint(1, 1), GPoint(7, 3), GPoint(40, 33), GPoint(1, 9)})
    {
        const PixChannel original = Numbered(size.x, size.y);
        PixChannel c(original);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(c.Rotate90());
        EXPECT_EQ(BytesOf(c), BytesOf(original));
        // 270 and 90 degrees add up to a full turn. The size is compared too, because each of the
        // two steps exchanges width and height.
        ASSERT_TRUE(c.Rotate270());
        ASSERT_TRUE(c.Rotate90());
        EXPECT_EQ(c.GetSize(), size);
        EXPECT_EQ(BytesOf(c), BytesOf(original));
        c.Rotate180();
        c.Rotate180();
        EXPECT_EQ(BytesOf(c), BytesOf(original));
    }
}

TEST_F(PixChannelTest, FlipsMirrorKeepingTheMiddle)
{
    PixChannel c = Numbered(3, 3);
    c.FlipHorizontal();
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
    // Applied on top of the horizontal flip, so the two together equal a half turn: 1 to 9 come
    // out as 9 to 1, and the centre byte 5 never moves.
    c.FlipVertical();
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(PixChannelTest, CropKeepsTheRectangleClipped)
{
    PixChannel c = Numbered(4, 3);
    // Right and bottom are exclusive: columns 1 and 2 of rows 1 and 2 remain. Row 1 is 5 6 7 8 and
    // gives 6 7, row 2 is 9 10 11 12 and gives 10 11.
    ASSERT_TRUE(c.Crop(GRect(1, 1, 3, 3)));
    EXPECT_EQ(c.GetSize(), GPoint(2, 2));
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{6, 7, 10, 11}));

    PixChannel d = Numbered(4, 3);
    // Clipped to (0, 2, 4, 3), which is the last row alone. The parts outside the channel are
    // dropped rather than padded.
    ASSERT_TRUE(d.Crop(GRect(-5, 2, 100, 100)));
    EXPECT_EQ(d.GetSize(), GPoint(4, 1));
    EXPECT_EQ(BytesOf(d), (std::vector<unsigned char>{9, 10, 11, 12}));
}

TEST_F(PixChannelTest, ResizeCanvasPlacesByAnchor)
{
    struct Case
    {
        int anchor;
        GPoint at;
    };
    // Anchors run down the columns: 0 top left, 1 middle left, 4 centre, 8 bottom right.
    for (Case k : {Case{0, GPoint(0, 0)}, Case{1, GPoint(0, 1)}, Case{4, GPoint(1, 1)}, Case{8, GPoint(2, 2)},
                   Case{6, GPoint(2, 0)}})
    {
        // The canvas grows by 2 each way, so the old pixels move by 0, 1 or 2 per axis. Anchor 6
        // is the third column, first row: 2 across and 0 down.
        PixChannel c = Numbered(2, 2);
        ASSERT_TRUE(c.ResizeCanvas(GPoint(4, 4), k.anchor, 9));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int dx = x - k.at.x, dy = y - k.at.y;
                // Inside the placed 2 x 2 block this rebuilds the numbered byte, for example dx =
                // 1, dy = 1 gives 4. Everywhere else the fill value 9 is expected.
                const int expected = dx >= 0 && dx < 2 && dy >= 0 && dy < 2 ? dy * 2 + dx + 1 : 9;
                EXPECT_EQ(c.GetValueAt(GPoint(x, y)), expected) << k.anchor << " " << x << "," << y;
            }
    }
    // A smaller canvas cuts: odd differences truncate toward zero.
    PixChannel c = Numbered(5, 5);
    // The difference is 2 - 5 = -3 and its half truncates to -1, so old (1, 1) lands on (0, 0).
    // Its value is 1 * 5 + 1 + 1 = 7. Rounding down to -2 would start at 13 instead.
    ASSERT_TRUE(c.ResizeCanvas(GPoint(2, 2), 4, 0));
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{7, 8, 12, 13}));
}

TEST_F(PixChannelTest, FillRectNormalisesAndClips)
{
    PixChannel c(GPoint(5, 4));
    c.FillRect(GRect(7, 3, 3, -2), 200); // normalised to (3, -2, 7, 3), clipped to (3, 0, 5, 3)
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(c.GetValueAt(GPoint(x, y)), x >= 3 && y < 3 ? 200 : 0);
    // The width of this rectangle, INT_MAX - INT_MIN, does not fit in an int, so clipping must
    // work on the edges and not on a computed size.
    c.FillRect(GRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 1);
    EXPECT_EQ(BytesOf(c), std::vector<unsigned char>(20, 1));
    c.Fill(5);
    EXPECT_EQ(BytesOf(c), std::vector<unsigned char>(20, 5));
}

TEST_F(PixChannelTest, CopyRectClipsBothSides)
{
    const PixChannel src = Numbered(4, 4);
    PixChannel dst(GPoint(3, 3));
    // The source rectangle starts left of and above the source: its first existing pixel (0, 0)
    // lands at the destination point.
    dst.CopyRect(src, GRect(-2, -1, 2, 2), GPoint(1, 1));
    // The destination point is not moved by the amount clipped from the source. If it were, (0, 0)
    // would land at (3, 2), outside this 3 x 3 channel, and nothing would be copied.
    EXPECT_EQ(BytesOf(dst), (std::vector<unsigned char>{0, 0, 0, 0, 1, 2, 0, 5, 6}));

    PixChannel far(GPoint(3, 3));
    // Adding the width of 4 to this x would overflow an int. No pixel may be written, which the
    // final comparison of all nine bytes confirms.
    far.CopyRect(src, GRect(0, 0, 4, 4), GPoint(INT_MAX - 1, 0));
    // The source clips to its full 4 x 4 and is placed at (-3, -3), so only its last pixel (3, 3),
    // value 16, reaches (0, 0).
    far.CopyRect(src, GRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), GPoint(-3, -3));
    EXPECT_EQ(BytesOf(far), (std::vector<unsigned char>{16, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PixChannelTest, CopyFromSubChannelReadsTheAlphaLane)
{
    PixMapARGB32 map(GPoint(3, 2));
    // The alphas run 10, 20, ... 60 while the colour bytes are the same in every pixel, 16, 32 and
    // 48. None of those appears in the expected result, so reading a wrong lane is noticed.
    for (int i = 0; i < 6; ++i)
        *reinterpret_cast<uint32_t*>(map.GetBits() + 4 * i) = 0x00102030u | uint32_t(10 * (i + 1)) << 24;
    PixMapARGB32SubPixChannel* alpha = map.GetSubChannel(3);
    ASSERT_NE(alpha, nullptr);
    PixChannel c(GPoint(4, 3));
    // Columns 1 and 2 of both rows hold alphas 20 30 and 50 60. They land at (2, 1), the lower
    // right corner of the 4 x 3 channel.
    c.CopyFromSubChannel(*alpha, GRect(1, 0, 3, 2), GPoint(2, 1));
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 20, 30, 0, 0, 50, 60}));
}

TEST_F(PixChannelTest, AlphaViewAnswersTheAlphaThroughTheChannelInterface)
{
    PixMapARGB32 map(GPoint(4, 3));
    // Alphas go from 0 to 220 and fit a byte. The colour bytes are all 255, a value no alpha here
    // has.
    for (int i = 0; i < 12; ++i)
        *reinterpret_cast<uint32_t*>(map.GetBits() + 4 * i) = uint32_t(i * 20) << 24 | 0x00FFFFFFu;
    PixMapChannel* channel = map.GetSubChannel(3);
    ASSERT_NE(channel, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(channel->GetValueAt(GPoint(x, y)), (y * 4 + x) * 20);
    // Taken as a plain offset, (4, 0) would be pixel 4, the start of row 1 with alpha 80. The view
    // must answer 0 outside, as a channel does.
    EXPECT_EQ(channel->GetValueAt(GPoint(4, 0)), 0);
    EXPECT_EQ(channel->GetValueAt(GPoint(-1, 1)), 0);
    // Only (0, 0) has alpha 0; (0, 1) keeps column 0 inside the bounds.
    EXPECT_EQ(channel->GetBounds(), GRect(0, 0, 4, 3));
}

TEST_F(PixChannelTest, WriteRectAndReadRectTransferRows)
{
    const PixChannel src = Numbered(5, 4);
    MemoryStream s;
    // The stream gets the bytes of the rectangle row by row, with no header: row 1 is 6 to 10 and
    // gives 7 8 9, row 2 is 11 to 15 and gives 12 13 14.
    ASSERT_TRUE(src.WriteRect(s, GRect(1, 1, 4, 3)));
    EXPECT_EQ(s.Bytes(), (std::vector<unsigned char>{7, 8, 9, 12, 13, 14}));

    PixChannel dst(GPoint(5, 4));
    s.Rewind();
    // The data carries no position, so a rectangle elsewhere can receive it as long as it has the
    // same 3 x 2 size.
    ASSERT_TRUE(dst.ReadRect(s, GRect(2, 2, 5, 4)));
    EXPECT_EQ(dst.GetValueAt(GPoint(2, 2)), 7);
    EXPECT_EQ(dst.GetValueAt(GPoint(4, 3)), 14);
    EXPECT_EQ(dst.GetValueAt(GPoint(1, 2)), 0);
}

TEST_F(PixChannelTest, RectTransfersRefuseRectanglesOutsideAndShortStreams)
{
    PixChannel c = Numbered(4, 4);
    MemoryStream s;
    // Beyond the left edge, too wide, too low, and reversed. Unlike CopyRect these calls do not
    // clip; they refuse, since a clipped transfer would move a different number of bytes than the
    // caller counts on.
    for (GRect bad : {GRect(-1, 0, 2, 2), GRect(0, 0, 5, 1), GRect(0, 3, 4, 5), GRect(3, 0, 1, 2)})
    {
        EXPECT_FALSE(c.WriteRect(s, bad));
        EXPECT_FALSE(c.ReadRect(s, bad));
    }
    EXPECT_TRUE(s.Bytes().empty());

    // Five bytes for two rows of three: the first row is read, then the transfer fails.
    MemoryStream shortStream(std::vector<unsigned char>{50, 51, 52, 53, 54});
    EXPECT_FALSE(c.ReadRect(shortStream, GRect(0, 0, 3, 2)));
    EXPECT_EQ(c.GetValueAt(GPoint(2, 0)), 52);

    // A stream that is full refuses a write.
    unsigned char small[3];
    // Three bytes of room for a 2 x 2 rectangle that needs four.
    GMemStream full(small, 3, GStream::AccessWrite);
    EXPECT_FALSE(c.WriteRect(full, GRect(0, 0, 2, 2)));
}

TEST_F(PixChannelTest, StreamFormRoundTripsAndRefusesBadRecords)
{
    const PixChannel src = Numbered(6, 5);
    MemoryStream s;
    ASSERT_TRUE(src.Write(s));
    // Width, height, format, byte count, then the 30 pixel bytes: 44 in all.
    ASSERT_EQ(s.Bytes().size(), 4u + 4u + 2u + 4u + 30u);
    // width and height big-endian, format 208 little-endian, byte count little-endian.
    EXPECT_EQ(std::vector<unsigned char>(s.Bytes().begin(), s.Bytes().begin() + 14),
              (std::vector<unsigned char>{0, 0, 0, 6, 0, 0, 0, 5, 208, 0, 30, 0, 0, 0}));

    PixChannel back;
    s.Rewind();
    ASSERT_TRUE(back.Read(s));
    EXPECT_EQ(back.GetSize(), GPoint(6, 5));
    EXPECT_EQ(BytesOf(back), BytesOf(src));

    // A byte count that disagrees with the size, and a record cut short, are refused; the
    // channel keeps its size, so it never claims more bytes than it holds.
    std::vector<unsigned char> wrongCount = s.Bytes();
    // Byte 10 follows 4 + 4 + 2 header bytes and is the low byte of the count. It turns 30 into
    // 29, although 6 x 5 needs 30.
    wrongCount[10] = 29;
    std::vector<unsigned char> truncated(s.Bytes().begin(), s.Bytes().end() - 1);
    for (auto bytes : {wrongCount, truncated})
    {
        // The size differs from the 6 x 5 in the record, so a size taken over before the record
        // has proved complete would be seen.
        PixChannel c(GPoint(2, 2));
        MemoryStream in(bytes);
        EXPECT_FALSE(c.Read(in));
        EXPECT_EQ(c.GetSize(), GPoint(2, 2));
        EXPECT_EQ(c.GetByteSize(), 4);
    }
}

TEST_F(PixChannelTest, BlurBeyondTheOldRingMatchesItsDefinition)
{
    // A radius above 256 (the old ring of column sums) on a channel smaller than the window.
    const int w = 40, h = 30;
    for (int r : {3, 300})
    {
        const std::vector<unsigned char> in = RandomBytes(size_t(w) * h, 0.3, false, 11 + r);
        PixChannel c(GPoint(w, h));
        SetBytes(c, in);
        ASSERT_TRUE(c.Blur(r, false));
        double sum;
        // One axis of the kernel, 2r + 1 weights with the centre at index r. The two-dimensional
        // weight is the product of two of them, so the total weight is sum * sum.
        const std::vector<double> k = KernelModel(r, &sum);
        int exact = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                double v = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                    {
                        const int xx = x + dx, yy = y + dy;
                        // Pixels outside count as 0, yet the divisor stays the full weight, so the
                        // result darkens toward the edges. With r = 300 the window overhangs this
                        // channel on all sides at every pixel.
                        if (xx >= 0 && xx < w && yy >= 0 && yy < h)
                            v += k[size_t(dx + r)] * k[size_t(dy + r)] * in[size_t(yy) * w + xx];
                    }
                const int expected = int(v / (sum * sum));
                const int got = c.GetValueAt(GPoint(x, y));
                EXPECT_NEAR(got, expected, 1) << r << " at " << x << "," << y;
                exact += got == expected;
            }
        // A byte may be off by one from rounding, but at least 1176 of the 1200 must match
        // exactly, so a constant bias of one would fail.
        EXPECT_GE(exact, w * h * 98 / 100) << r;
    }
}

TEST_F(PixChannelTest, GrowEdgeCases)
{
    PixChannel c(GPoint(7, 6));
    const std::vector<unsigned char> random = RandomBytes(42, 0.5, false, 3);
    SetBytes(c, random);
    EXPECT_TRUE(c.Grow(0));
    EXPECT_EQ(BytesOf(c), random);

    // Shrinking an all-255 channel by one leaves a one-pixel border of 0.
    c.Fill(255);
    // Outside the channel counts as 0 when shrinking. That is why the edge pixels drop to 0
    // although every byte inside is 255.
    ASSERT_TRUE(c.Grow(-1));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(c.GetValueAt(GPoint(x, y)), x == 0 || y == 0 || x == 6 || y == 5 ? 0 : 255);

    // Growing a single byte by one gives a 3 x 3 square.
    c.Fill(0);
    // This is pixel (2, 3). Its square spans x 1 to 3 and y 2 to 4, hence the exclusive bounds (1,
    // 2, 4, 5). Nine set bytes within those bounds mean the square is filled.
    c.GetBits()[3 * 7 + 2] = 255;
    ASSERT_TRUE(c.Grow(1));
    EXPECT_EQ(c.GetBounds(), GRect(1, 2, 4, 5));
    int set = 0;
    for (unsigned char b : BytesOf(c))
        set += b == 255;
    EXPECT_EQ(set, 9);
}

TEST_F(PixChannelTest, GrowAndShrinkMatchTheWindowDefinition)
{
    // The radii -24 and -25 on 60 x 50 lie on either side of a limit. A 49-pixel window still fits
    // the 50 rows at y = 24 and 25, a 51-pixel window fits nowhere, so the second result is all 0.
    struct Case
    {
        int w, h, n;
    };
    // Small radii, radii above the old 99 limit, radii wider than the channel, the int extremes.
    for (Case k : {Case{31, 17, 1}, Case{31, 17, -1}, Case{31, 17, 2}, Case{31, 17, -3}, Case{1, 9, 2},
                   Case{9, 1, -1}, Case{250, 230, 120}, Case{250, 230, -110}, Case{60, 50, 100},
                   Case{60, 50, -24}, Case{60, 50, -25}, Case{12, 10, INT_MAX}, Case{12, 10, INT_MIN}})
    {
        // Sparse bytes for growing (so the result is not all one value), dense for shrinking.
        const bool large = int64_t(k.w) * k.h > 10000;
        // A wider window reaches more set bytes, so the share of them falls as the radius rises:
        // about 0.018 for n = 1 and 0.0015 for n = 120.
        const double density = k.n > 0 ? 0.02 / (1 + std::abs(double(k.n)) / 10) : 0.97;
        const std::vector<unsigned char> in =
            RandomBytes(size_t(k.w) * k.h, density, false, unsigned(k.w + k.n));
        PixChannel c(GPoint(k.w, k.h));
        SetBytes(c, in);
        ASSERT_TRUE(c.Grow(k.n));
        // The direct model costs (2r + 1)^2 per pixel; large cases use the separable one-axis
        // windows, which give the same square window.
        std::vector<unsigned char> expected;
        if (!large)
            expected = GrowModel(in, k.w, k.h, k.n);
        else
        {
            // Widened before taking the absolute value, because that of INT_MIN does not fit in an
            // int.
            const int64_t r = std::abs(int64_t(k.n));
            expected = in;
            std::vector<unsigned char> tmp(in.size());
            for (int y = 0; y < k.h; ++y)
                for (int x = 0; x < k.w; ++x)
                {
                    // Starting values that any byte replaces or equals: 0 for a maximum, 255 for a
                    // minimum. This pass covers the columns, and the next runs along the rows of
                    // its result.
                    int best = k.n > 0 ? 0 : 255;
                    for (int64_t yy = std::max<int64_t>(0, y - r); yy <= std::min<int64_t>(k.h - 1, y + r);
                         ++yy)
                        best = k.n > 0 ? std::max<int>(best, in[size_t(yy) * k.w + x])
                                       : std::min<int>(best, in[size_t(yy) * k.w + x]);
                    tmp[size_t(y) * k.w + x] = static_cast<unsigned char>(best);
                }
            for (int y = 0; y < k.h; ++y)
                for (int x = 0; x < k.w; ++x)
                {
                    int best = k.n > 0 ? 0 : 255;
                    for (int64_t xx = std::max<int64_t>(0, x - r); xx <= std::min<int64_t>(k.w - 1, x + r);
                         ++xx)
                        best = k.n > 0 ? std::max<int>(best, tmp[size_t(y) * k.w + xx])
                                       : std::min<int>(best, tmp[size_t(y) * k.w + xx]);
                    // A window that reaches outside takes in zeros, so shrinking gives 0 there.
                    // With 250 x 230 and radius 110 only x 110 to 139 and y 110 to 119 can stay
                    // above 0.
                    const bool clipped = y - r < 0 || y + r > k.h - 1 || x - r < 0 || x + r > k.w - 1;
                    expected[size_t(y) * k.w + x] = k.n < 0 && clipped ? 0 : static_cast<unsigned char>(best);
                }
        }
        EXPECT_EQ(BytesOf(c), expected) << k.w << "x" << k.h << " n " << k.n;
    }
}

TEST_F(PixChannelTest, BinaryGrowByLargeRadiusMatchesWindowCounts)
{
    const int w = 301, h = 207;
    const std::vector<unsigned char> in = RandomBytes(size_t(w) * h, 0.0004, true, 5);
    // 99 and 100 straddle the former limit. 150 makes the window 301 wide, exactly the channel
    // width, and taller than its 207 rows.
    for (int n : {1, 7, 99, 100, 150})
    {
        PixChannel c(GPoint(w, h));
        SetBytes(c, in);
        ASSERT_TRUE(c.Grow(n));
        EXPECT_EQ(BytesOf(c), BinaryDilateModel(in, w, h, n)) << n;
    }
}

} // namespace
