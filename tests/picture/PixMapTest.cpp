// The pixel-map base: sizes, the stream form and its damaged records, scaling, the channel
// routines and the alpha view.
#include "ChannelRoutines.h"
#include "GEx.h"
#include "GMemStream.h"
#include "MemChunk.h"
#include "PixMapARGB32SubPixChannel.h"
#include "PixMapTestSupport.h"
#include "ReportProgress.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace pixtest;

namespace
{

// A stream over a buffer; Written() is what went in so far.
struct Buffer
{
    // The stream is built on this vector's storage, and members are initialised in declaration
    // order, so data has to stay above stream. The vector must not be resized later, or the stream
    // would keep a dangling pointer.
    std::vector<uint8_t> data;
    GMemStream stream;
    explicit Buffer(size_t size = 1 << 16)
        : data(size), stream(data.data(), int(size), GStream::AccessReadWrite)
    {
    }
    // The end of the record is taken from the stream position, so call this right after writing.
    // Seeking back first would cut the result short.
    std::vector<uint8_t> Written()
    {
        return std::vector<uint8_t>(data.begin(), data.begin() + stream.Tell());
    }
};

// A failed write marks the running test as failed, but the bytes written up to then are still
// returned. The record also has to fit into Buffer's default 65536 bytes.
std::vector<uint8_t> Record(const PixMapARGB32& map)
{
    Buffer buffer;
    EXPECT_TRUE(map.Write(buffer.stream));
    return buffer.Written();
}

// Reads a record from a stream over exactly these bytes.
bool ReadRecord(PixMap& map, std::vector<uint8_t> bytes)
{
    // An empty record gives a stream of length 0, whose data pointer may be null. That is the
    // "empty" case of the damaged records.
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    return map.Read(stream);
}

// Overwrites four bytes at offset at, lowest byte first: 60 becomes 3C 00 00 00. There is no range
// check, so at + 4 must not exceed the size of b.
void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// The same for big-endian fields, highest byte first: 65536 becomes 00 01 00 00. The records mix
// both orders, so width and height are patched with this one and the byte count with PutLE32.
void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

} // namespace

TEST(PixMap, ByteSizes)
{
    const PixMapARGB32 map = MakeCard(3, 5);
    // At 32 bits per pixel the count is 3 * 5 * 4 = 60. The static form below takes the bits as an
    // argument, and 8 bits give 15.
    EXPECT_EQ(map.GetByteSizeFor(GPoint(3, 5)), 60);
    EXPECT_EQ(map.GetByteSize(), 60);
    EXPECT_EQ(PixMap::ByteSizeFor(GPoint(3, 5), 8), 15);
    EXPECT_EQ(map.GetBitsPerPixel(), 32);
    // Products beyond 32 bits are refused instead of wrapping into small blocks.
    EXPECT_EQ(map.GetByteSizeFor(GPoint(65536, 16384)), -1); // exactly 4 GiB
    // 46341 squared is 2147488281, just above INT_MAX. With four bytes per pixel a 32-bit product
    // would wrap to a plausible 18532 bytes, hence the demand for -1.
    EXPECT_EQ(map.GetByteSizeFor(GPoint(46341, 46341)), -1); // wraps a 32-bit int
    EXPECT_EQ(map.GetByteSizeFor(GPoint(-1, 5)), -1);
    // These two lines mark the limit: INT_MAX bytes is still a valid answer, and twice that is
    // refused.
    EXPECT_EQ(PixMap::ByteSizeFor(GPoint(INT_MAX, 1), 8), INT_MAX);
    EXPECT_EQ(PixMap::ByteSizeFor(GPoint(INT_MAX, 2), 8), -1);
    EXPECT_EQ(PixMap::ByteSizeFor(GPoint(INT_MAX, INT_MAX), INT_MAX), -1); // beyond 64 bits too
}

// The two ways of reporting a bad size differ: a constructor throws GExNoMemory, while SetSize
// returns false and has to leave size and pixels of the existing map alone.
TEST(PixMap, ConstructionRefusesSizesNoBlockHolds)
{
    Memory();
    EXPECT_THROW(PixMapARGB32(GPoint(65536, 16384)), GExNoMemory);
    EXPECT_THROW(PixMapARGB32(GPoint(-3, 4)), GExNoMemory);
    PixMapARGB32 map = MakeCard(4, 4);
    const auto before = Bytes(map);
    EXPECT_FALSE(map.SetSize(GPoint(65536, 16384)));
    EXPECT_FALSE(map.SetSize(GPoint(-1, 1)));
    EXPECT_EQ(map.GetSize(), GPoint(4, 4));
    EXPECT_EQ(Bytes(map), before);
}

// The memory service belongs to the class, not to one map, so clearing it affects every
// PixMapARGB32 built until it is set again.
TEST(PixMap, ConstructionWithoutServiceThrows)
{
    Memory();
    PixMapARGB32::SetMemSrv(nullptr);
    EXPECT_THROW(PixMapARGB32(GPoint(2, 2)), GExNoMemory);
    // The service has to be put back explicitly. Memory() sets it only inside its one-time
    // initialiser, so a later call to Memory() alone would leave it null.
    PixMapARGB32::SetMemSrv(&Memory());
}

TEST(PixMap, SetSize)
{
    PixMapARGB32 map = MakeCard(3, 2);
    const auto before = Bytes(map);
    // Asking for the size the map already has must succeed and keep the pixels. After a real
    // change only the size and the block, 5 * 7 * 4 = 140 bytes, are checked, so nothing is
    // promised here about the new contents.
    EXPECT_TRUE(map.SetSize(GPoint(3, 2)));
    EXPECT_EQ(Bytes(map), before);
    EXPECT_TRUE(map.SetSize(GPoint(5, 7)));
    EXPECT_EQ(map.GetSize(), GPoint(5, 7));
    EXPECT_EQ(map.GetStorage()->GetSize(), 5 * 7 * 4);
}

TEST(PixMap, StreamFormAndRoundTrip)
{
    const PixMapARGB32 card = MakeCard(7, 3);
    const auto rec = Record(card);
    // The header takes 14 bytes and the pixels 84, so 98 in all. This is an ASSERT because the
    // iterator arithmetic below needs at least 14 bytes.
    ASSERT_EQ(rec.size(), 4 + 4 + 2 + 4 + 7u * 3 * 4);
    // Width and height big-endian, the format little-endian, the byte count little-endian.
    EXPECT_EQ(std::vector<uint8_t>(rec.begin(), rec.begin() + 14),
              (std::vector<uint8_t>{0, 0, 0, 7, 0, 0, 0, 3, 32, 0, 84, 0, 0, 0}));
    EXPECT_TRUE(std::equal(rec.begin() + 14, rec.end(), card.GetBits()));

    // Starting from 1 x 1 forces Read to change the size and the block, unlike the same-size case
    // further down.
    PixMapARGB32 copy(GPoint(1, 1));
    ASSERT_TRUE(ReadRecord(copy, rec));
    EXPECT_EQ(copy.GetSize(), card.GetSize());
    EXPECT_EQ(copy.GetFormat(), 32);
    EXPECT_EQ(Bytes(copy), Bytes(card));
    // A same-size map is read in place.
    PixMapARGB32 same = MakeCard(7, 3);
    // Clearing the pixels first means that the later match can only come from the bytes read.
    same.Fill(GColor(0, 0, 0, 0));
    ASSERT_TRUE(ReadRecord(same, rec));
    EXPECT_EQ(Bytes(same), Bytes(card));
}

// A width of 0 is a legal size: the record carries a byte count of 0 and no pixels. Reading it has
// to shrink a 2 x 2 map to 0 x 4 rather than be treated as a failure.
TEST(PixMap, EmptyMapRoundTrips)
{
    Memory();
    PixMapARGB32 empty(GPoint(0, 4));
    const auto rec = Record(empty);
    PixMapARGB32 map = MakeCard(2, 2);
    ASSERT_TRUE(ReadRecord(map, rec));
    EXPECT_EQ(map.GetSize(), GPoint(0, 4));
    EXPECT_EQ(map.GetByteSize(), 0);
}

// Damaged records: every one is refused and leaves the map's size and pixels as they were.
TEST(PixMap, DamagedRecordsAreRefused)
{
    // The 5 x 4 card has 80 pixel bytes, so a good record is 94 bytes long: width at 0, height at
    // 4, format at 8, byte count at 10 and pixels from 14. The offsets patched below follow from
    // this.
    const PixMapARGB32 card = MakeCard(5, 4);
    const auto good = Record(card);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // The cuts after 8 and 10 bytes end exactly between two fields, so the next field is missing
    // as a whole.
    cases.push_back({"size only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
    cases.push_back({"no byte count", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    cases.push_back({"one pixel short", std::vector<uint8_t>(good.begin(), good.end() - 4)});
    cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    {
        // The count agrees with the bytes but not with the size: the old reader took this and
        // gave a map smaller than its size says.
        auto b = std::vector<uint8_t>(good.begin(), good.end() - 20);
        PutLE32(b, 10, 60);
        cases.push_back({"count smaller than the size", b});
    }
    {
        auto b = good;
        // Eight extra bytes make the stream really hold the 88 bytes the count claims. Only the
        // comparison with the size, which asks for 80, can refuse this record.
        b.insert(b.end(), 8, 0);
        PutLE32(b, 10, 88);
        cases.push_back({"count larger than the size", b});
    }
    {
        auto b = good;
        PutBE32(b, 0, 6); // size says 6 x 4 = 96 bytes, count says 80
        cases.push_back({"width changed", b});
    }
    {
        auto b = good;
        PutBE32(b, 0, uint32_t(-5));
        cases.push_back({"negative width", b});
    }
    {
        auto b = good;
        PutBE32(b, 0, 65536);
        PutBE32(b, 4, 16384); // 4 GiB: wraps to 0 in 32 bits
        PutLE32(b, 10, 0);
        // With only the header left, a reader that multiplies in 32 bits would see size 0, count 0
        // and no bytes, which agree with each other. The refusal must therefore come from the size
        // calculation itself.
        b.resize(14);
        cases.push_back({"size wrapping 32 bits with count 0", b});
    }
    {
        auto b = good;
        // Offset 8 is the low byte of the little-endian format field; the high byte stays 0.
        b[8] = 208; // a channel's record
        cases.push_back({"other format", b});
    }
    {
        auto b = good;
        // Read as a signed 32-bit number this count is -16, which would slip past a check that
        // only asks whether the count is too large.
        PutLE32(b, 10, 0xFFFFFFF0u);
        cases.push_back({"negative count", b});
    }
    for (const Case& c : cases)
    {
        // The target is 3 x 3 while the records say 5 x 4 or something else, so a size taken over
        // too early would show. A fresh map per case keeps one case from hiding the next.
        PixMapARGB32 map = MakeCard(3, 3);
        const auto before = Bytes(map);
        EXPECT_FALSE(ReadRecord(map, c.bytes)) << c.what;
        EXPECT_EQ(map.GetSize(), GPoint(3, 3)) << c.what;
        // The byte size computed from the dimensions must equal the real block size, or later
        // pixel access could run past the block.
        EXPECT_EQ(map.GetByteSize(), map.GetStorage()->GetSize()) << c.what;
        EXPECT_EQ(Bytes(map), before) << c.what;
    }
}

TEST(PixMap, WriteFailsOnFullStream)
{
    const PixMapARGB32 card = MakeCard(4, 4);
    // A full record needs 14 + 64 = 78 bytes. The five room sizes run out in the width, the
    // height, the format, the byte count and the pixels, in that order, so each write step must
    // report its failure.
    for (size_t room : {0u, 6u, 9u, 13u, 40u})
    {
        // One spare byte keeps the vector from being empty, so data() points at real storage for
        // room 0 too. The stream is told only about room bytes.
        std::vector<uint8_t> buf(room + 1);
        GMemStream stream(buf.data(), int(room), GStream::AccessWrite);
        EXPECT_FALSE(card.Write(stream)) << room;
    }
}

TEST(PixMap, QuarterTurnsCompose)
{
    const PixMapARGB32 card = MakeCard(5, 3);
    PixMapARGB32 map(card);
    // The 270 degree turn and the 90 degree turn cancel out, so the bytes must return exactly. In
    // between, width and height are swapped.
    ASSERT_TRUE(map.Rotate270());
    EXPECT_EQ(map.GetSize(), GPoint(3, 5));
    ASSERT_TRUE(map.Rotate90());
    EXPECT_EQ(Bytes(map), Bytes(card));
    EXPECT_TRUE(map.Rotate180());
    EXPECT_NE(Bytes(map), Bytes(card));
    // A half turn sends (x, y) to (w - 1 - x, h - 1 - y), so the first pixel now holds what was at
    // (4, 2) of the 5 x 3 card.
    EXPECT_EQ(At(map, 0, 0), At(card, 4, 2));
    EXPECT_TRUE(map.Rotate180());
    EXPECT_EQ(Bytes(map), Bytes(card));
}

TEST(PixMap, ScaleTo)
{
    PixMapARGB32 map = MakeCard(4, 2);
    // The samples are taken before scaling because ScaleTo changes the map in place.
    const uint32_t p00 = At(map, 0, 0), p30 = At(map, 3, 0), p11 = At(map, 1, 1);
    ASSERT_TRUE(map.ScaleTo(GPoint(8, 4), 0, nullptr));
    EXPECT_EQ(map.GetSize(), GPoint(8, 4));
    EXPECT_EQ(map.GetStorage()->GetSize(), 8 * 4 * 4);
    // Nearest neighbour doubles every pixel.
    EXPECT_EQ(At(map, 0, 0), p00);
    EXPECT_EQ(At(map, 1, 1), p00);
    EXPECT_EQ(At(map, 7, 0), p30);
    // Doubling maps a target coordinate to half of it, rounded down: (3, 3) comes from (1, 1) and
    // (7, 0) from (3, 0).
    EXPECT_EQ(At(map, 3, 3), p11);
    // A size no block can hold fails and keeps the map.
    const auto before = Bytes(map);
    EXPECT_FALSE(map.ScaleTo(GPoint(65536, 16384), 1, nullptr));
    // Scaling to a width of 0 is refused, although a map may be constructed with that size.
    EXPECT_FALSE(map.ScaleTo(GPoint(0, 3), 1, nullptr));
    EXPECT_EQ(map.GetSize(), GPoint(8, 4));
    EXPECT_EQ(Bytes(map), before);
}

// ---------------------------------------------------------------------------------------------
// Channel routines

TEST(ChannelRoutines, Bounds)
{
    const int w = 6, h = 4;
    std::vector<uint8_t> c(w * h * 4, 0);
    // A lane without any value gives the all-zero rectangle. The last two arguments are the bytes
    // from one pixel to the next and the offset of the lane within the pixel.
    EXPECT_EQ(GetChannelBounds(c.data(), GPoint(w, h), 1, 0), GRect(0, 0, 0, 0));
    c[0] = 1;
    EXPECT_EQ(GetChannelBounds(c.data(), GPoint(w, h), 1, 0), GRect(0, 0, 1, 1));
    c[0] = 0;
    c[w * h - 1] = 9;
    // Right and bottom are exclusive, so a single value in the last pixel (5, 3) gives (5, 3, 6,
    // 4).
    EXPECT_EQ(GetChannelBounds(c.data(), GPoint(w, h), 1, 0), GRect(w - 1, h - 1, w, h));
    // Lanes of a 4-byte pixel: only the chosen lane counts.
    std::vector<uint8_t> px(w * h * 4, 0);
    px[(1 * w + 2) * 4 + 3] = 5; // alpha of (2, 1)
    px[(3 * w + 4) * 4 + 3] = 5; // alpha of (4, 3)
    px[(0 * w + 0) * 4 + 1] = 5; // green of (0, 0)
    // The alpha values at (2, 1) and (4, 3) span columns 2 to 4 and rows 1 to 3. The green value
    // at (0, 0) must not pull the corner to the origin.
    EXPECT_EQ(GetChannelBounds(px.data(), GPoint(w, h), 4, 3), GRect(2, 1, 5, 4));
    EXPECT_EQ(GetChannelBounds(px.data(), GPoint(w, h), 4, 1), GRect(0, 0, 1, 1));
}

namespace
{

// The blur straight from its definition: the full double sum per pixel.
std::vector<uint8_t> ReferenceBlur(const std::vector<uint8_t>& src, int w, int h, int r)
{
    // The bell curve is tabulated at 1024 points from -3.3 to just below 3.3. Its constant factor
    // drops out of the result, since the sum is divided by the squared kernel sum, and matters
    // only for the cut-off at 0.001.
    double t[1024];
    for (int i = 0; i < 1024; ++i)
    {
        const double x = i * 6.6 * (1.0 / 1024) - 3.3;
        t[i] = std::exp(-x * x / 2) * 0.15915494309189535;
    }
    const int n = 2 * r + 1;
    std::vector<double> k(n);
    double s = 0;
    for (int i = 0; i < n; ++i)
    {
        // The kernel takes n evenly spaced table entries: radius 1 gives n = 3 and the indices 0,
        // 341 and 682. Since i stays below n, the index stays below 1024. The samples are not
        // quite symmetric, so the order of the weights matters.
        k[i] = t[int(double(i) / n * 1024)];
        s += k[i];
    }
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double v = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                {
                    const int sx = x + dx, sy = y + dy;
                    // Samples outside the channel add nothing, yet the divisor stays the full
                    // kernel sum, so values fade towards the edges. The soft shapes of a Selection
                    // behave differently and repeat the edge pixel.
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                        v += k[dx + r] * k[dy + r] * src[sy * w + sx];
                }
            // The quotient is truncated, not rounded, which is why a tiny difference in the sum
            // can move a result by one. The cut-off avoids dividing by a vanishing kernel sum.
            out[y * w + x] = s * s <= 0.001 ? 0 : uint8_t(v / (s * s));
        }
    return out;
}

// Counts the bytes that differ by more than one (the summation order may move a value sitting
// on a whole number by one).
int FarApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Walks the length of a, so b must be at least as long. The bytes are widened to int first,
    // which keeps the difference signed.
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += std::abs(int(a[i]) - int(b[i])) > 1;
    return n;
}

} // namespace

TEST(ChannelRoutines, BlurLeavesZeroRadiusAndZeros)
{
    Lcg rng(7);
    std::vector<uint8_t> c(20 * 10);
    for (auto& v : c)
        v = uint8_t(rng.Next());
    const auto before = c;
    // Zero and negative radii count as success with nothing to do, not as errors.
    EXPECT_TRUE(BlurChannel(0, false, c.data(), GPoint(20, 10), 1, 0));
    EXPECT_TRUE(BlurChannel(-4, false, c.data(), GPoint(20, 10), 1, 0));
    EXPECT_EQ(c, before);
    std::vector<uint8_t> zeros(20 * 10, 0);
    EXPECT_TRUE(BlurChannel(5, false, zeros.data(), GPoint(20, 10), 1, 0));
    EXPECT_EQ(zeros, std::vector<uint8_t>(200, 0));
}

TEST(ChannelRoutines, BlurSpreadsASinglePointIntoItsWindow)
{
    const int w = 31, h = 31, r = 4;
    std::vector<uint8_t> c(w * h, 0);
    // The point sits in the middle of 31 x 31, so its window, columns and rows 11 to 19 at radius
    // 4, lies well inside and no weight is lost at an edge.
    c[15 * w + 15] = 255;
    ASSERT_TRUE(BlurChannel(r, false, c.data(), GPoint(w, h), 1, 0));
    int sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int v = c[y * w + x];
            sum += v;
            if (std::abs(x - 15) > r || std::abs(y - 15) > r)
            {
                EXPECT_EQ(v, 0) << x << "," << y;
            }
        }
    // The normalised weights add up to one and each result is truncated, so the total can drop
    // below 255 but not exceed it.
    EXPECT_LE(sum, 255);
    EXPECT_GT(c[15 * w + 15], 0);
    // Values fall from the centre outward along the row and the column.
    for (int d = 0; d < r; ++d)
    {
        EXPECT_GE(c[15 * w + 15 + d], c[15 * w + 16 + d]);
        EXPECT_GE(c[(15 + d) * w + 15], c[(16 + d) * w + 15]);
    }
}

TEST(ChannelRoutines, BlurMatchesDefinitionForSmallAndLargeRadii)
{
    // 127 is the largest radius a 256-column ring holds; 130 and 300 go beyond it, 300 beyond the
    // map itself. The tall channel runs many rows through the rows held back for the write-back.
    const struct
    {
        int w, h;
        std::vector<int> radii;
    } cases[] = {{37, 23, {1, 3, 20, 127, 130, 300}}, {9, 120, {1, 2, 7, 60}}};
    for (const auto& c : cases)
    {
        Lcg rng(99);
        std::vector<uint8_t> src(size_t(c.w) * c.h);
        for (auto& v : src)
            v = uint8_t(rng.Next());
        for (int r : c.radii)
        {
            // BlurChannel works in place, so the source is kept aside for the reference and for
            // the next radius.
            auto blurred = src;
            ASSERT_TRUE(BlurChannel(r, false, blurred.data(), GPoint(c.w, c.h), 1, 0));
            const auto ref = ReferenceBlur(src, c.w, c.h, r);
            EXPECT_EQ(FarApart(blurred, ref), 0) << r;
            int exact = 0;
            for (size_t i = 0; i < blurred.size(); ++i)
                exact += blurred[i] == ref[i];
            // Beyond the tolerance of one, nearly all bytes must match exactly. For 37 x 23 = 851
            // bytes at least 842 are needed, so a consistent offset of one would fail.
            EXPECT_GE(exact, int(blurred.size()) * 99 / 100) << r;
        }
    }
}

TEST(ChannelRoutines, BlurOfALaneTouchesOnlyThatLane)
{
    PixMapARGB32 map = MakeCard(16, 9);
    const auto before = Bytes(map);
    std::vector<uint8_t> alpha(16 * 9);
    for (int i = 0; i < 16 * 9; ++i)
        alpha[i] = before[i * 4 + 3];
    // The blur goes through the view here, which has to step four bytes per pixel. Its result must
    // equal a blur of the alpha bytes packed into a channel of their own.
    ASSERT_TRUE(map.GetSubChannel(3)->Blur(3, false));
    const auto ref = ReferenceBlur(alpha, 16, 9, 3);
    const auto after = Bytes(map);
    std::vector<uint8_t> lane(16 * 9);
    for (int i = 0; i < 16 * 9; ++i)
    {
        lane[i] = after[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(after[i * 4 + c], before[i * 4 + c]);
    }
    EXPECT_EQ(FarApart(lane, ref), 0);
}

TEST(ChannelRoutines, BlurProgressRunsFromZeroToZero)
{
    // The lambda captures nothing and can reach this list only because it is static. The clear()
    // below keeps a repeated run in the same process from seeing old entries.
    static std::vector<std::pair<int, int>> shown;
    shown.clear();
    SetProgressDisplay([](int v, int m) { shown.emplace_back(v, m); });
    std::vector<uint8_t> c(8 * 40, 100);
    ASSERT_TRUE(BlurChannel(2, true, c.data(), GPoint(8, 40), 1, 0));
    // The display is removed before the checks so that later blurs no longer report into this
    // list.
    SetProgressDisplay(nullptr);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), std::make_pair(0, 100));
    // The closing report is 0 of 100 rather than 100 of 100. The values in between move in steps
    // of five, and 95 must appear.
    EXPECT_EQ(shown.back(), std::make_pair(0, 100));
    bool sawNinetyFive = false;
    for (auto [v, m] : shown)
    {
        EXPECT_EQ(m, 100);
        EXPECT_EQ(v % 5, 0);
        sawNinetyFive |= v == 95;
    }
    EXPECT_TRUE(sawNinetyFive);
}

// ---------------------------------------------------------------------------------------------
// The alpha view

TEST(AlphaView, OnlyChannelThreeAndOwnedOnce)
{
    PixMapARGB32 map = MakeCard(4, 3);
    EXPECT_EQ(map.GetSubChannel(0), nullptr);
    EXPECT_EQ(map.GetSubChannel(2), nullptr);
    PixMapARGB32SubPixChannel* a = map.GetSubChannel(3);
    ASSERT_NE(a, nullptr);
    // Repeated requests return the same object, so callers share one view and must not delete it.
    EXPECT_EQ(map.GetSubChannel(3), a);
    EXPECT_EQ(a->GetSize(), GPoint(4, 3));
    EXPECT_EQ(a->GetFormat(), 32);
    EXPECT_EQ(a->GetChannel(), 3);
}

TEST(AlphaView, ValuesThroughTheChannelInterface)
{
    PixMapARGB32 map = MakeCard(5, 4);
    // Going through the PixMapChannel base checks that the generic interface reads the alpha byte.
    // Coordinates just outside the map give 0 instead of a neighbouring pixel.
    const PixMapChannel& channel = *map.GetSubChannel(3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(channel.GetValueAt(GPoint(x, y)), int(At(map, x, y) >> 24));
    EXPECT_EQ(channel.GetValueAt(GPoint(-1, 0)), 0);
    EXPECT_EQ(channel.GetValueAt(GPoint(5, 0)), 0);
    EXPECT_EQ(channel.GetValueAt(GPoint(0, 4)), 0);
}

TEST(AlphaView, FollowsTheOwnersSize)
{
    PixMapARGB32 map = MakeCard(5, 4);
    // The view is fetched once and kept while its owner turns and is cropped. It has to ask for
    // the current size and pixels each time, since stored values would be stale after Rotate90.
    PixMapARGB32SubPixChannel* a = map.GetSubChannel(3);
    ASSERT_TRUE(map.Rotate90());
    EXPECT_EQ(a->GetSize(), GPoint(4, 5));
    ASSERT_TRUE(map.Crop(GRect(1, 1, 3, 2)));
    EXPECT_EQ(a->GetSize(), GPoint(2, 1));
    EXPECT_EQ(a->GetValueAt(GPoint(1, 0)), int(At(map, 1, 0) >> 24));
    // Column 2 existed before the crop but lies outside the 2 x 1 map now, so the range check must
    // use the new width.
    EXPECT_EQ(a->GetValueAt(GPoint(2, 0)), 0);
    a->Fill(7);
    EXPECT_EQ(a->GetBounds(), GRect(0, 0, 2, 1));
}

TEST(AlphaView, FillScaleAndBounds)
{
    PixMapARGB32 map = MakeCard(6, 5);
    const auto before = Bytes(map);
    PixMapARGB32SubPixChannel* a = map.GetSubChannel(3);
    a->Fill(0);
    EXPECT_EQ(a->GetBounds(), GRect(0, 0, 0, 0));
    map.FillRect(GRect(2, 1, 4, 3), GColor(1, 2, 3, 200));
    EXPECT_EQ(a->GetBounds(), GRect(2, 1, 4, 3));
    // The factor counts in 256ths: 200 * 128 / 256 = 100, and 256 leaves values as they are.
    a->Scale(128);
    EXPECT_EQ(map.GetAlphaAt(GPoint(2, 1)), 100);
    a->Scale(256);
    EXPECT_EQ(map.GetAlphaAt(GPoint(2, 1)), 100);
    // Factors past 256 hold at 255 instead of carrying into the red byte.
    a->Scale(1000);
    // 100 * 1000 / 256 is about 390, which needs nine bits. Unclamped, the extra bit would change
    // red from 1, so the colour is compared as well.
    EXPECT_EQ(map.GetAlphaAt(GPoint(2, 1)), 255);
    EXPECT_EQ(At(map, 2, 1) & 0xFFFFFF, 0x010203u);
    a->Scale(-5);
    EXPECT_EQ(map.GetAlphaAt(GPoint(2, 1)), 0);
    // Colour bytes outside the filled rectangle are untouched by all of it.
    const auto after = Bytes(map);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
}

TEST(AlphaView, CopyFromChannelClipsLikeCopyRect)
{
    // The source rectangle is clipped to (0, 0, 3, 3) without moving the target point, so byte 10
    // lands on (4, 2), not on (5, 3). Of the three columns and rows only two fit, which leaves 10,
    // 11, 13 and 14.
    PixMapARGB32 map = MakeCard(6, 4);
    PixChannel channel(GPoint(3, 3));
    for (int i = 0; i < 9; ++i)
        channel.GetBits()[i] = uint8_t(10 + i);
    const auto before = Bytes(map);
    // The source rectangle starts left of and above the channel: its first existing byte
    // lands on the destination point; the placement is cut at the map's right edge.
    map.GetSubChannel(3)->CopyFromChannel(channel, GRect(-1, -1, 3, 3), GPoint(4, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const int i = (y * 6 + x) * 4;
            const bool inside = x >= 4 && y >= 2;
            const int expected = inside ? 10 + (y - 2) * 3 + (x - 4) : before[i + 3];
            EXPECT_EQ(Bytes(map)[i + 3], expected) << x << "," << y;
            EXPECT_EQ(Bytes(map)[i], before[i]);
        }
}

TEST(AlphaView, CopyRectBetweenLanesAndOntoItself)
{
    PixMapARGB32 map = MakeCard(7, 6);
    PixMapARGB32 copy(map);
    PixMapARGB32SubPixChannel* a = map.GetSubChannel(3);
    // Shifted down and right by one onto itself: the same as copying from an unchanged copy.
    a->CopyRect(*a, GRect(0, 0, 6, 5), GPoint(1, 1));
    // The temporary map lives until the end of this statement, so its view stays valid during the
    // call. Reading from a separate copy gives the result an overlapping copy must reproduce.
    copy.GetSubChannel(3)->CopyRect(*PixMapARGB32(copy).GetSubChannel(3), GRect(0, 0, 6, 5), GPoint(1, 1));
    EXPECT_EQ(Bytes(map), Bytes(copy));
    // Up and left as well.
    a->CopyRect(*a, GRect(2, 2, 7, 6), GPoint(0, 0));
    PixMapARGB32 snapshot(copy);
    copy.GetSubChannel(3)->CopyRect(*snapshot.GetSubChannel(3), GRect(2, 2, 7, 6), GPoint(0, 0));
    EXPECT_EQ(Bytes(map), Bytes(copy));
    // Along one row to the right.
    a->CopyRect(*a, GRect(0, 3, 5, 4), GPoint(2, 3));
    // Source columns 0 to 4 and target columns 2 to 6 share a row, so choosing the order of the
    // rows is not enough: the bytes within the row must be protected too.
    PixMapARGB32 snapshot2(copy);
    copy.GetSubChannel(3)->CopyRect(*snapshot2.GetSubChannel(3), GRect(0, 3, 5, 4), GPoint(2, 3));
    EXPECT_EQ(Bytes(map), Bytes(copy));
}
