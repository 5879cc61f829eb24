/*
 * Checks the scaling of single rows and of whole images against worked values, against a plain
 * second implementation, and at the edges of the source memory. The row tests look at the raw
 * floats, which may lie outside 0..255; the image tests look at the rounded and clamped bytes.
 * PlainImage takes its rows from ResampleRow, so it can only prove the vertical pass and the row
 * cache, and relies on the row tests for the horizontal part. The last tests cover the listener
 * calls, refused arguments and failed allocations.
 */
#include "Resample.h"
#include "GProgressListener.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

// Scales one row to n pixels of c channels; the source width follows from the vector's size. The
// fill value lies far outside what the scaling of bytes gives, so values left unwritten stand out.
std::vector<float> Row(const std::vector<uint8_t>& src, int n, int c, int mode)
{
    std::vector<float> dst(static_cast<size_t>(n) * c, -12345.0f);
    ResampleRow(src.data(), dst.data(), n, static_cast<int>(src.size()) / c, c, mode);
    return dst;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// run and a failure can be repeated.
std::vector<uint8_t> Random(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(gen() & 0xFF);
    return v;
}

// Bytes placed so that the last one ends a page and the next page is inaccessible: reading one
// byte too far ends the test program.
class GuardedBytes
{
  public:
    // The size is rounded up to whole pages and one guard page is added. With 4096-byte pages,
    // 5000 bytes take 2 + 1 pages and start at offset 8192 - 5000 = 3192, so that they end exactly
    // where the guard page begins.
    explicit GuardedBytes(const std::vector<uint8_t>& bytes)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t pages = (bytes.size() + page - 1) / page;
        m_size = (pages + 1) * page;
        m_base = static_cast<uint8_t*>(
            mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (m_base == MAP_FAILED)
        {
            // A failed mapping leaves data() null, which the tests assert against, and the
            // destructor then has nothing to unmap.
            m_base = nullptr;
            return;
        }
        mprotect(m_base + pages * page, page, PROT_NONE);
        m_data = m_base + pages * page - bytes.size();
        std::memcpy(m_data, bytes.data(), bytes.size());
    }
    ~GuardedBytes()
    {
        if (m_base)
            munmap(m_base, m_size);
    }
    const uint8_t* data() const { return m_data; }

  private:
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// One listener call: 'b' with the total, 's' with the step index, or 'e' with 0.
struct Call
{
    char what;
    int value;
};

class RecordingListener : public GProgressListener
{
  public:
    void progressBegin(int total) override { calls.push_back({'b', total}); }
    bool progressStep(int index) override
    {
        calls.push_back({'s', index});
        return false; // asks to cancel: the resampler goes on regardless
    }
    void progressEnd() override { calls.push_back({'e', 0}); }
    std::vector<Call> calls;
};

// Scales without a listener. The check is EXPECT because ASSERT needs a void function; after a
// failure the returned buffer still shows the 0xCD fill where nothing was written.
std::vector<uint8_t> Image(const std::vector<uint8_t>& src, int dw, int dh, int sw, int sh, int c, int mode)
{
    std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * c, 0xCD);
    EXPECT_TRUE(ResampleImage(src.data(), dst.data(), dw, dh, sw, sh, c, mode, nullptr));
    return dst;
}

uint8_t ToByte(float v)
{
    // Written as a negated comparison so that NaN also ends up as 0 and never reaches the integer
    // cast.
    if (!(v >= 0.0f))
        return 0;
    if (v > 255.0f)
        return 255;
    // The constant 0.5 is a double, so the sum is not rounded to float first. In float the value
    // just below 0.5 would add up to 1 and give the byte 1 instead of 0.
    return static_cast<uint8_t>(static_cast<int>(v + 0.5));
}

// The vertical pass written as plainly as it is described: every source row resampled afresh for
// every destination row that uses it. The resampler's row cache must not change a single value.
std::vector<uint8_t> PlainImage(const std::vector<uint8_t>& src, int dw, int dh, int sw, int sh, int c,
                                int mode)
{
    const size_t rf = static_cast<size_t>(dw) * c;
    auto row = [&](int j)
    {
        std::vector<float> r(rf);
        ResampleRow(src.data() + static_cast<size_t>(j) * sw * c, r.data(), dw, sw, c, mode);
        return r;
    };
    std::vector<uint8_t> dst(rf * dh);
    // Source rows per destination row. Row i starts at i * v: for 6 rows scaled to 4, v is 1.5 and
    // row 1 starts at 1.5, so k = 1 and f = 0.5.
    const double v = static_cast<double>(sh) / dh;
    for (int i = 0; i < dh; ++i)
    {
        const double position = i * v;
        const int k = static_cast<int>(std::floor(position));
        const float f = static_cast<float>(position - k);
        std::vector<float> acc(rf);
        if (dh == sh)
        {
            acc = row(i);
        }
        else if (dh > sh)
        {
            if (mode == 0)
                acc = row(k);
            else if (mode == 1)
            {
                // The last source row has no successor to blend with, so positions beyond it
                // repeat that row.
                if (k < sh - 1)
                {
                    auto a = row(k), b = row(k + 1);
                    // The form of this expression matters: an algebraically equal one can differ
                    // in the last bit and flip a byte that lies near a half.
                    for (size_t x = 0; x < rf; ++x)
                        acc[x] = a[x] + f * (b[x] - a[x]);
                }
                else
                    acc = row(k);
            }
            else
            {
                // Above the image the first row is repeated, but a missing row ahead falls back to
                // row k and not to the last row. With 4 source rows and k = 2, the row two ahead
                // is row 2 again, not row 3.
                auto a = row(std::max(k - 1, 0)), b = row(k), cc = row(k + 1 < sh ? k + 1 : k),
                     d = row(k + 2 < sh ? k + 2 : k);
                // Catmull-Rom weights, which add up to 1. At f = 0.5 they are -0.0625, 0.5625,
                // 0.5625 and -0.0625; the negative ones cause the overshoot that ToByte clamps.
                const float w0 = 0.5f * (-f * f * f + 2.0f * (f * f) - f);
                const float w1 = 0.5f * (3.0f * (f * f * f) - 5.0f * (f * f) + 2.0f);
                const float w2 = 0.5f * (-3.0f * (f * f * f) + 4.0f * (f * f) + f);
                const float w3 = 0.5f * (f * f * f - f * f);
                for (size_t x = 0; x < rf; ++x)
                    acc[x] = w0 * a[x] + w1 * b[x] + w2 * cc[x] + w3 * d[x];
            }
        }
        else
        {
            // Shrinking averages the covered area and does not look at the mode. The first row
            // counts only with the part that lies after the starting position.
            auto a = row(k);
            for (size_t x = 0; x < rf; ++x)
                acc[x] = (1.0f - f) * a[x];
            // Row e is the one in which the covered span ends, and frac is the part of it that
            // belongs to this destination row. For 6 rows scaled to 4, row 0 spans 0 to 1.5: e =
            // 1, frac = 0.5.
            const int e = static_cast<int>((i + 1) * v);
            const float frac = static_cast<float>((i + 1) * v - e);
            int last = k;
            for (int j = k + 1; j < e && j < sh; ++j)
            {
                auto r = row(j);
                for (size_t x = 0; x < rf; ++x)
                    acc[x] += r[x];
                last = j;
            }
            // When the span ends at the bottom edge, e equals sh and there is no such row. The
            // last row used stands in for it, with a weight of zero or a mere rounding remainder.
            auto r = row(e < sh ? e : last);
            for (size_t x = 0; x < rf; ++x)
                acc[x] += frac * r[x];
            // The weights add up to v, so this turns the sum into a mean: for 6 rows scaled to 4,
            // row 0 becomes (r0 + 0.5 * r1) / 1.5.
            const float inv = static_cast<float>(1.0 / v);
            for (size_t x = 0; x < rf; ++x)
                acc[x] *= inv;
        }
        for (size_t x = 0; x < rf; ++x)
            dst[i * rf + x] = ToByte(acc[x]);
    }
    return dst;
}

} // namespace

TEST(ResampleRow, GrowTwoToFour)
{
    // The destinations lie at 0, 0.5, 1 and 1.5. At 1.5 linear has no right neighbour and repeats
    // 100; cubic takes 100 for both samples ahead, giving (0.5625 + 0.5625 - 0.0625) * 100 =
    // 106.25.
    const std::vector<uint8_t> src = {0, 100};
    EXPECT_EQ(Row(src, 4, 1, 0), (std::vector<float>{0, 0, 100, 100}));
    EXPECT_EQ(Row(src, 4, 1, 1), (std::vector<float>{0, 50, 100, 100}));
    // Cubic: the sample two ahead falls back to the centre sample (0), not to the next one:
    // 0.5 * (50 + 100 - 37.5) = 56.25; at the end the curve overshoots and is not clamped.
    EXPECT_EQ(Row(src, 4, 1, 2), (std::vector<float>{0, 56.25f, 100, 106.25f}));
}

TEST(ResampleRow, GrowCubicInside)
{
    // Four samples, eight destinations at positions 0, 0.5, ..., 3.5.
    const std::vector<uint8_t> src = {0, 255, 255, 0};
    const std::vector<float> got = Row(src, 8, 1, 2);
    // At 1.5 the two middle samples give 0.5625 * 510 = 286.875. At 3.5 only the sample before the
    // centre is not zero, giving -0.0625 * 255 = -15.9375. These fractions are exact in binary, so
    // the floats can be compared for equality.
    const std::vector<float> expected = {0, 127.5f, 255, 286.875f, 255, 111.5625f, 0, -15.9375f};
    EXPECT_EQ(got, expected);
}

TEST(ResampleRow, GrowKeepsChannelsApart)
{
    // Three channels, each a ramp of its own; linear 2 -> 5 (positions 0, 0.4, 0.8, 1.2, 1.6).
    const std::vector<uint8_t> src = {0, 50, 200, 100, 250, 0};
    const std::vector<float> got = Row(src, 5, 3, 1);
    // The fractions are formed in double and then narrowed, as positions are. The last two pixels,
    // at 1.2 and 1.6, have no right neighbour and repeat the second source pixel.
    const float f1 = static_cast<float>(1 * 0.4), f2 = static_cast<float>(2 * 0.4);
    const std::vector<float> expected = {0,
                                         50,
                                         200,
                                         f1 * 100,
                                         50 + f1 * 200,
                                         200 - f1 * 200,
                                         f2 * 100,
                                         50 + f2 * 200,
                                         200 - f2 * 200,
                                         100,
                                         250,
                                         0,
                                         100,
                                         250,
                                         0};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
}

// The row function leaves the fill value in place for a mode it does not know, whereas
// ResampleImage refuses such a mode before any work.
TEST(ResampleRow, UnknownModeWritesNothingWhenGrowing)
{
    const std::vector<uint8_t> src = {10, 20};
    EXPECT_EQ(Row(src, 3, 1, 7), (std::vector<float>{-12345.0f, -12345.0f, -12345.0f}));
}

// The calls use modes 1, 0 and 2 in turn, yet each expects the plain area average: the mode has no
// say when a row shrinks.
TEST(ResampleRow, ShrinkAveragesCoveredArea)
{
    EXPECT_EQ(Row({10, 20, 30, 50}, 2, 1, 1), (std::vector<float>{15, 40}));
    // 3 -> 2: (a + 0.5 b) / 1.5 and (0.5 b + c) / 1.5.
    std::vector<float> got = Row({30, 61, 90}, 2, 1, 0);
    EXPECT_FLOAT_EQ(got[0], (30 + 0.5f * 61) / 1.5f);
    EXPECT_FLOAT_EQ(got[1], (0.5f * 61 + 90) / 1.5f);
    // 5 -> 2 with three channels: (a + b + 0.5 c) / 2.5 and (0.5 c + d + e) / 2.5, per channel.
    const std::vector<uint8_t> src = {1, 2, 3, 10, 20, 30, 100, 200, 255, 7, 8, 9, 40, 50, 60};
    got = Row(src, 2, 3, 2);
    for (int ch = 0; ch < 3; ++ch)
    {
        auto s = [&](int j) { return static_cast<float>(src[j * 3 + ch]); };
        EXPECT_FLOAT_EQ(got[ch], (s(0) + s(1) + 0.5f * s(2)) / 2.5f) << ch;
        EXPECT_FLOAT_EQ(got[3 + ch], (0.5f * s(2) + s(3) + s(4)) / 2.5f) << ch;
    }
}

TEST(ResampleRow, ShrinkToOneIsTheMean)
{
    std::vector<uint8_t> src(9);
    float sum = 0;
    // Fills the source and sums it in the same statement. The squares go up to 64 and add up to
    // 204, so the mean is about 22.67.
    for (int i = 0; i < 9; ++i)
        sum += static_cast<float>(src[i] = static_cast<uint8_t>(i * i));
    EXPECT_FLOAT_EQ(Row(src, 1, 1, 1)[0], sum / 9);
}

TEST(ResampleRow, EqualCountsCopy)
{
    const std::vector<uint8_t> src = {0, 1, 127, 128, 255, 3};
    EXPECT_EQ(Row(src, 3, 2, 2), (std::vector<float>{0, 1, 127, 128, 255, 3}));
}

TEST(ResampleRow, ShrinkNeverReadsPastTheLastPixel)
{
    struct Case
    {
        int n, m, c;
    };
    // Ratios such as 1000003 / 3 are not exact in binary, so the computed end of the last span can
    // land just beyond the row. The width 16777259 lies above 2^24, from where a float can no
    // longer hold each whole number.
    const Case cases[] = {{2, 3, 1},      {3, 7, 4},       {7, 10, 3},          {9, 10, 2},      {1, 1000, 1},
                          {999, 1000, 4}, {3, 1000003, 1}, {4097, 16777259, 1}, {13, 2000003, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.n) + " <- " + std::to_string(c.m));
        const std::vector<uint8_t> bytes(static_cast<size_t>(c.m) * c.c, 200);
        GuardedBytes src(bytes);
        ASSERT_NE(src.data(), nullptr);
        std::vector<float> dst(static_cast<size_t>(c.n) * c.c, -1.0f);
        ResampleRow(src.data(), dst.data(), c.n, c.m, c.c, 1);
        // The source is constant, so any deviation comes from the weights or the summing; the
        // tolerance allows for rounding over very long sums.
        for (float v : dst)
            ASSERT_NEAR(v, 200.0f, 0.05f);
    }
}

TEST(ResampleRow, GrowNeverReadsPastTheLastPixel)
{
    for (int mode = 0; mode <= 2; ++mode)
        for (int m : {1, 2, 3, 5})
        {
            const std::vector<uint8_t> bytes(static_cast<size_t>(m) * 3, 90);
            GuardedBytes src(bytes);
            ASSERT_NE(src.data(), nullptr);
            std::vector<float> dst(static_cast<size_t>(m) * 3 * 7);
            ResampleRow(src.data(), dst.data(), m * 7, m, 3, mode);
            for (float v : dst)
                ASSERT_FLOAT_EQ(v, 90.0f) << mode << " " << m;
        }
}

TEST(ResampleImage, EqualSizeCopies)
{
    const std::vector<uint8_t> src = Random(13 * 7 * 3, 1);
    for (int mode = 0; mode <= 2; ++mode)
        EXPECT_EQ(Image(src, 13, 7, 13, 7, 3, mode), src) << mode;
}

TEST(ResampleImage, CubicClampsBothWays)
{
    // Catmull-Rom through 0, 255, 255, 0 overshoots to 286.9 and -15.9: written as 255 and 0.
    const std::vector<uint8_t> line = {0, 255, 255, 0};
    // The same curve as in the row test after rounding: 127.5 becomes 128 and 111.5625 becomes
    // 112.
    const std::vector<uint8_t> expected = {0, 128, 255, 255, 255, 112, 0, 0};
    EXPECT_EQ(Image(line, 8, 1, 4, 1, 1, 2), expected); // horizontally
    // With a width of 1 on both sides the row step only copies, so this result comes from the
    // vertical pass alone.
    EXPECT_EQ(Image(line, 1, 8, 1, 4, 1, 2), expected); // vertically
}

TEST(ResampleImage, LinearGrow)
{
    const std::vector<uint8_t> src = {0, 100, 200, 40};
    // Rows 0 and 2 are the source rows widened, row 1 is halfway between them, for example (50 +
    // 120) / 2 = 85, and row 3 repeats row 2 for want of a row below.
    const std::vector<uint8_t> expected = {0,   50,  100, 100, //
                                           100, 85,  70,  70,  //
                                           200, 120, 40,  40,  //
                                           200, 120, 40,  40};
    EXPECT_EQ(Image(src, 4, 4, 2, 2, 1, 1), expected);
}

TEST(ResampleImage, NearestGrow)
{
    // 2 -> 3: positions 0, 2/3, 4/3 pick pixels 0, 0, 1 in both directions.
    const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6, 7, 8};
    // Positions are cut down, not rounded to the closest pixel: 2/3 still picks pixel 0. Each
    // pixel is a pair of channels that has to stay together.
    const std::vector<uint8_t> expected = {1, 2, 1, 2, 3, 4, //
                                           1, 2, 1, 2, 3, 4, //
                                           5, 6, 5, 6, 7, 8};
    EXPECT_EQ(Image(src, 3, 3, 2, 2, 2, 0), expected);
}

TEST(ResampleImage, ShrinkAveragesAndRounds)
{
    // 4x4 -> 2x2: each output is the mean of a 2x2 block, rounded half up.
    const std::vector<uint8_t> src = {1, 2, 10,  10,  //
                                      3, 4, 10,  11,  //
                                      0, 0, 255, 255, //
                                      0, 1, 255, 254};
    // The block means are 2.5, 10.25, 0.25 and 254.75, so the first shows that a half goes up.
    EXPECT_EQ(Image(src, 2, 2, 4, 4, 1, 2), (std::vector<uint8_t>{3, 10, 0, 255}));

    // 3x3 -> 2x2: weights 1, 0.5, 0 and 0, 0.5, 1 along both axes, divided by 1.5 twice.
    const std::vector<uint8_t> s3 = {90, 30, 0, 60, 120, 240, 0, 12, 201};
    const double w[2][3] = {{1, 0.5, 0}, {0, 0.5, 1}};
    std::vector<uint8_t> expected;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    sum += w[y][j] * w[x][i] * s3[j * 3 + i];
            // 2.25 is 1.5 * 1.5, the total weight of both axes. The first output is (90 + 15 + 30
            // + 30) / 2.25 = 73.3, stored as 73.
            expected.push_back(static_cast<uint8_t>(sum / 2.25 + 0.5));
        }
    EXPECT_EQ(Image(s3, 2, 2, 3, 3, 1, 1), expected);
}

TEST(ResampleImage, RowCacheChangesNoValue)
{
    struct Case
    {
        int dw, dh, sw, sh, c;
    };
    // The sizes mix growing and shrinking on each axis. The last two change 30 rows by just one,
    // so that neighbouring destination rows share source rows at slowly shifting fractions.
    const Case cases[] = {{9, 23, 5, 7, 3},  {4, 3, 17, 29, 4}, {11, 5, 11, 16, 1}, {6, 40, 6, 9, 2},
                          {30, 2, 7, 13, 3}, {3, 13, 12, 4, 4}, {5, 31, 5, 30, 1},  {5, 29, 5, 30, 2}};
    unsigned seed = 10;
    for (const Case& c : cases)
        for (int mode = 0; mode <= 2; ++mode)
        {
            const std::vector<uint8_t> src = Random(static_cast<size_t>(c.sw) * c.sh * c.c, seed++);
            EXPECT_EQ(Image(src, c.dw, c.dh, c.sw, c.sh, c.c, mode),
                      PlainImage(src, c.dw, c.dh, c.sw, c.sh, c.c, mode))
                << c.dw << "x" << c.dh << " <- " << c.sw << "x" << c.sh << " c" << c.c << " mode " << mode;
        }
}

TEST(ResampleImage, ShrinkNeverReadsPastTheLastRow)
{
    struct Case
    {
        int dw, dh, sw, sh;
    };
    // The vertical counterpart of the row test: the last span must not reach a row beyond the
    // image, even when the ratio is inexact.
    const Case cases[] = {
        {1, 3, 2, 1000}, {2, 7, 3, 10}, {3, 9, 3, 10}, {1, 999, 1, 1000}, {1, 3, 1, 100003}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes(static_cast<size_t>(c.sw) * c.sh * 3, 77);
        GuardedBytes src(bytes);
        ASSERT_NE(src.data(), nullptr);
        std::vector<uint8_t> dst(static_cast<size_t>(c.dw) * c.dh * 3);
        ASSERT_TRUE(ResampleImage(src.data(), dst.data(), c.dw, c.dh, c.sw, c.sh, 3, 1, nullptr));
        for (uint8_t v : dst)
            ASSERT_EQ(v, 77) << c.sh << " -> " << c.dh;
    }
}

TEST(ResampleImage, ReportsProgressAndIgnoresCancel)
{
    const std::vector<uint8_t> src = Random(4 * 6, 3);
    std::vector<uint8_t> dst(3 * 4);
    RecordingListener listener;
    ASSERT_TRUE(ResampleImage(src.data(), dst.data(), 3, 4, 4, 6, 1, 1, &listener));
    // One begin, a step for each of the 4 destination rows, and one end, although each step
    // answered false.
    ASSERT_EQ(listener.calls.size(), 6u);
    EXPECT_EQ(listener.calls[0].what, 'b');
    EXPECT_EQ(listener.calls[0].value, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(listener.calls[1 + i].what, 's');
        EXPECT_EQ(listener.calls[1 + i].value, i);
    }
    EXPECT_EQ(listener.calls[5].what, 'e');
    // The same scaling without a listener gives the same bytes, so the cancel request changed
    // nothing in the image.
    EXPECT_EQ(dst, Image(src, 3, 4, 4, 6, 1, 1));
}

TEST(ResampleImage, RefusesInvalidArgumentsWithoutTouchingTheDestination)
{
    const std::vector<uint8_t> src(64, 9);
    struct Case
    {
        int dw, dh, sw, sh, c, mode;
    };
    // Each case breaks just one argument of an otherwise valid 2x2 call. The channel counts 0 and
    // 5 and the modes -1 and 3 are the nearest values outside the accepted ranges.
    const Case cases[] = {{0, 2, 2, 2, 1, 0}, {2, -1, 2, 2, 1, 0}, {2, 2, 0, 2, 1, 0}, {2, 2, 2, 2, 0, 0},
                          {2, 2, 2, 2, 5, 0}, {2, 2, 2, 2, 1, 3},  {2, 2, 2, 2, 1, -1}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> dst(64, 0xAB);
        RecordingListener listener;
        EXPECT_FALSE(ResampleImage(src.data(), dst.data(), c.dw, c.dh, c.sw, c.sh, c.c, c.mode, &listener));
        // A refused call still reports the end, without a begin before it, so a listener must cope
        // with an end on its own.
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0].what, 'e');
        EXPECT_EQ(dst, std::vector<uint8_t>(64, 0xAB));
    }
    std::vector<uint8_t> dst(4);
    EXPECT_FALSE(ResampleImage(nullptr, dst.data(), 2, 2, 2, 2, 1, 0, nullptr));
    EXPECT_FALSE(ResampleImage(src.data(), nullptr, 2, 2, 2, 2, 1, 0, nullptr));
}

TEST(ResampleImage, FailsCleanlyWithoutWorkingMemory)
{
    // A destination row of 100 million floats needs 400 MB for the accumulator and 1.6 GB for
    // the row buffers. Under an address-space limit the first, or only the second, allocation
    // fails; either way: false, only progressEnd, destination untouched.
    const int dw = 100000000;
    // Allocated before the address space is measured, so its 100 million bytes already count as in
    // use and do not eat into the headroom.
    std::vector<uint8_t> dst(static_cast<size_t>(dw), 0x5A);
    const uint8_t src[1] = {7};

    long pages = 0, unused = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    // The first field is the program's total size in pages, the measure that RLIMIT_AS restricts.
    // The second is read only to check the format.
    ASSERT_EQ(std::fscanf(statm, "%ld %ld", &pages, &unused), 2);
    std::fclose(statm);
    const rlim_t inUse = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    // 200 MiB is too little for the accumulator's 400 MB. 700 MiB lets that one through and makes
    // the 1.6 GB for the row buffers fail.
    for (rlim_t headroom : {rlim_t(200) << 20, rlim_t(700) << 20})
    {
        rlimit tight = saved;
        tight.rlim_cur = inUse + headroom;
        // The soft limit may not be set above the hard one, so the test is skipped where the
        // environment leaves too little room.
        if (saved.rlim_max != RLIM_INFINITY && tight.rlim_cur > saved.rlim_max)
            GTEST_SKIP() << "address-space limit already tighter than the test needs";
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
        RecordingListener listener;
        listener.calls.reserve(8); // no allocation inside the limited region
        const bool ok = ResampleImage(src, dst.data(), dw, 1, 1, 1, 1, 0, &listener);
        // The limit is lifted before the results are checked, since a failure message needs memory
        // and an ASSERT that returns early would leave the limit on the tests that follow.
        ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
        EXPECT_FALSE(ok);
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0].what, 'e');
    }
    // Looks at samples only, as 100 million checks would be slow. The step is just under 4096, so
    // each 4 KiB stretch is looked at.
    for (size_t i = 0; i < dst.size(); i += 4093)
        ASSERT_EQ(dst[i], 0x5A);
}
