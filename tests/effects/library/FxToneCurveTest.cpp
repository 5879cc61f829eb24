// The tone-curve effect: every pixel through its channel's curve and then the master curve, the
// mask as a switch, alpha kept, the same bytes whole and in parts; its stored sets (the older
// tables-only form read, damaged sets refused whole); the white point; copies for the preview.
#include "FxToneCurve.h"

#include "EffectTable.h"
#include "GColor.h"
#include "GParamSet.h"
#include "GRect.h"
#include "OracleTools.h"
#include "PixelMemory.h"
#include "TCurveEdit.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// The odd width makes the column split at 201 leave parts of unequal width, 201 and 200 pixels.
constexpr int kWidth = 401, kHeight = 400;

// Render without Apply's neutral short cut, so that an identity curve goes through the tables.
class ToneCurveProbe : public FxToneCurve
{
  public:
    using FxToneCurve::Render;
};

// Reproducible tables of no particular shape, different per channel.
void ScrambleTables(FxToneCurve& effect, uint32_t seed)
{
    // Only the tables change; the points stay as they were and no longer describe them. The seed
    // runs on from one channel to the next, which is what makes the four tables differ.
    for (CurveChannel& channel : effect.Channels)
        for (auto& entry : channel.table)
        {
            // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each run. The
            // top byte is taken because the low bits of such a generator repeat after a short
            // period.
            seed = seed * 1664525u + 1013904223u;
            entry = std::uint8_t(seed >> 24);
        }
}

// Supplies a default effect, a pseudo-random source and a mask with both zero and nonzero runs,
// plus helpers that render into a vector and give the expected alpha by pixel index.
class FxToneCurveTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        uint32_t state = 12345;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // All 32 bits are stored, so the source's alpha varies too and would show if it
                // leaked into the output.
                state = state * 1664525u + 1013904223u;
                *source.GetPixelPtr(x, y) = state;
            }
        unsigned char* m = mask.GetBits();
        // Zeros come in runs of 13 pixels, about a third of the mask: pixels 0 to 12 are 0, pixel
        // 13 is 14, and pixel 39 starts the next zero run. The other values lie in 1..255, so none
        // becomes zero by accident. The mask is filled as one block, rows following each other
        // without padding.
        for (int i = 0; i < kWidth * kHeight; ++i)
            m[i] = (i / 13 + i / 4000) % 3 == 0 ? 0 : (unsigned char)(1 + i % 255);
    }

    // A fresh destination, alpha unlike the source's, rendered in the given rectangles.
    std::vector<uint32_t> Render(FxToneCurve& fx, const std::vector<GRect>& parts, const PixChannel* withMask)
    {
        // Each call starts from a new destination, so no result depends on an earlier render. A
        // pixel that no part covers keeps the colour 0x123456 and shows up in the comparison.
        PixMapARGB32 destination(GPoint(kWidth, kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                *destination.GetPixelPtr(x, y) = uint32_t((x * 7 + y * 3) & 0xFF) << 24 | 0x00123456u;
        // The parts are rendered one after another into the same destination, so together they
        // have to cover it.
        for (const GRect& part : parts)
            EXPECT_EQ(fx.Apply(part, destination, source, withMask), kEffectDone);
        // The pixels are copied out because the destination is destroyed when the function
        // returns.
        const uint32_t* bits = reinterpret_cast<const uint32_t*>(destination.GetBits());
        return std::vector<uint32_t>(bits, bits + kWidth * kHeight);
    }

    // Pixels are numbered row by row, so i is y * kWidth + x.
    uint32_t Source(int i) const { return reinterpret_cast<const uint32_t*>(source.GetBits())[i]; }
    // Turns the index back into x and y and repeats the alpha formula of Render; the two must be
    // changed together. Pixel 402 is x = 1, y = 1, so its alpha is 7 + 3 = 10.
    static uint32_t Alpha(int i) { return uint32_t(((i % kWidth) * 7 + (i / kWidth) * 3) & 0xFF); }

    // Has to stay above the pixmaps: members are initialised from top to bottom, and the pixel
    // memory is to be chosen before they are constructed.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxToneCurve effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

TEST_F(FxToneCurveTest, EveryPixelGoesThroughItsChannelThenTheMasterCurve)
{
    // With four unlike tables, a swapped channel or the two curves applied in the wrong order
    // changes the result.
    ScrambleTables(effect, 99);
    const std::vector<uint32_t> out = Render(effect, {GRect(0, 0, kWidth, kHeight)}, &mask);
    int masked = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const uint32_t s = Source(i);
        ASSERT_EQ(out[i] >> 24, Alpha(i)) << "alpha of pixel " << i;
        // The mask is not a blend factor: 0 keeps the source colour, and a value of 1 lets the
        // full curve through just as 255 does.
        if (mask.GetBits()[i] == 0)
        {
            ++masked;
            ASSERT_EQ(out[i] & 0xFFFFFF, s & 0xFFFFFF) << "masked pixel " << i;
            continue;
        }
        // Index 0 is the master curve, 1 to 3 are red, green and blue. The inner lookup is the
        // channel's own: if red maps 10 to 40 and the master maps 40 to 90, a red of 10 comes out
        // as 90.
        const auto& t = effect.Channels;
        const uint32_t r = t[0].table[t[1].table[s >> 16 & 0xFF]];
        const uint32_t g = t[0].table[t[2].table[s >> 8 & 0xFF]];
        const uint32_t b = t[0].table[t[3].table[s & 0xFF]];
        ASSERT_EQ(out[i] & 0xFFFFFF, r << 16 | g << 8 | b) << "pixel " << i;
    }
    // Guards against a mask without zeros, which would leave the masked branch above untested.
    EXPECT_GT(masked, 0);
}

TEST_F(FxToneCurveTest, RenderingInPartsGivesTheBytesOfTheWholeRender)
{
    ScrambleTables(effect, 7);
    // The casts give both list entries the same type, which the loop's initializer list needs.
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, (const PixChannel*)&mask})
    {
        const std::vector<uint32_t> whole = Render(effect, {GRect(0, 0, kWidth, kHeight)}, withMask);
        // Rectangles are left, top, right, bottom, with right and bottom excluded. Each split
        // covers the picture once without overlap: two bands, two columns, and a 64 x 64 corner
        // with the rest of its band and the rows below.
        const std::vector<std::vector<GRect>> splits = {
            {GRect(0, 0, kWidth, 200), GRect(0, 200, kWidth, kHeight)},
            {GRect(0, 0, 201, kHeight), GRect(201, 0, kWidth, kHeight)},
            {GRect(0, 0, 64, 64), GRect(64, 0, kWidth, 64), GRect(0, 64, kWidth, kHeight)},
        };
        for (size_t s = 0; s < splits.size(); ++s)
            EXPECT_EQ(Render(effect, splits[s], withMask), whole)
                << "split " << s << (withMask ? " with mask" : "");
    }
}

TEST_F(FxToneCurveTest, IdentityCurvesLeaveEveryLevelUnchanged)
{
    // Every level in every channel, through the tables rather than the neutral short cut.
    ToneCurveProbe probe;
    probe.InitParams(false);
    // Each mode rebuilds the tables from the default points, so both ways of computing a curve
    // have to give the identity.
    for (int mode : {CurveChannel::ModeLinear, CurveChannel::ModeSpline})
    {
        for (CurveChannel& channel : probe.Channels)
            channel.ComputeTable(mode);
        // One channel rises, one falls and one is XORed with a constant, so each runs through all
        // 256 levels, and the three orders differ enough to expose a mixed-up channel. Only colour
        // is compared, since the test gives the output no alpha of its own.
        PixMapARGB32 levels(GPoint(256, 1)), out(GPoint(256, 1));
        for (int v = 0; v < 256; ++v)
            *levels.GetPixelPtr(v, 0) =
                0xFF000000u | uint32_t(v) << 16 | uint32_t(255 - v) << 8 | uint32_t(v ^ 0x5A);
        ASSERT_EQ(probe.Render(GRect(0, 0, 256, 1), out, levels, nullptr), kEffectDone);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(*out.GetPixelPtr(v, 0) & 0xFFFFFF, *levels.GetPixelPtr(v, 0) & 0xFFFFFF)
                << "mode " << mode << " level " << v;
    }
}

TEST_F(FxToneCurveTest, ANewEffectIsNeutralAndCopiesTheColours)
{
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.Mode, FxToneCurve::ModeSpline);
    // The mask must make no difference here: masked pixels keep their colour and the others pass
    // through unchanged. The alpha still comes from the destination.
    const std::vector<uint32_t> out = Render(effect, {GRect(0, 0, kWidth, kHeight)}, &mask);
    for (int i = 0; i < kWidth * kHeight; ++i)
        ASSERT_EQ(out[i], Alpha(i) << 24 | (Source(i) & 0xFFFFFF)) << i;
    // A single entry one level off is enough to end neutrality, though the points are untouched.
    effect.Channels[2].table[200] = 201;
    EXPECT_FALSE(effect.IsNeutral());
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
}

TEST_F(FxToneCurveTest, AWhitePointStretchesEachColourToItsPickedLevel)
{
    effect.Channels[0].table.fill(3); // the master curve goes back to the identity
    // The arguments are red, green, blue, alpha: red is stretched from 200, green from 100 and
    // blue from 50.
    effect.SetWhitePoint(GColor(200, 100, 50, 255));
    EXPECT_TRUE(effect.Channels[0].IsIdentity());
    ToneCurveProbe probe;
    probe.InitParams(false);
    // The parameters move to a probe because Render can be called directly only there.
    probe.CopyParamsFrom(&effect);
    PixMapARGB32 levels(GPoint(256, 1)), out(GPoint(256, 1));
    // Grey input gives the three channels the same level, so differences in the output come from
    // their curves alone.
    for (int v = 0; v < 256; ++v)
        *levels.GetPixelPtr(v, 0) = uint32_t(v) * 0x010101u;
    ASSERT_EQ(probe.Render(GRect(0, 0, 256, 1), out, levels, nullptr), kEffectDone);
    // Ordered by byte position, matching the shift of 8 * c below.
    const int white[3] = {50, 100, 200}; // blue, green, red
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c)
        {
            // From the picked level upward the output is 255; below it the level is scaled by 255
            // / white, with one step of tolerance for rounding. Blue 25 gives 127.5 + 0.5 = 128,
            // so 127 to 129 pass.
            const int got = int(*out.GetPixelPtr(v, 0) >> (8 * c) & 0xFF);
            if (v >= white[c])
                ASSERT_EQ(got, 255) << "channel " << c << " level " << v;
            else
                ASSERT_NEAR(got, std::trunc(v * 255.0 / white[c] + 0.5), 1)
                    << "channel " << c << " level " << v;
        }
}

TEST(FxToneCurve, NamesAndTable)
{
    FxToneCurve effect;
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_TRUE(effect.HasParams());
    EXPECT_FALSE(effect.GetParamDescriptors());
    // The id must be in the library's table and its create function must really build this class.
    // The unique_ptr deletes the instance made for the check.
    bool listed = false;
    for (const EffectRegistration& entry : GetLibraryEffects())
        if (entry.id == kEffectIdToneCurve)
        {
            std::unique_ptr<Effect> made(entry.create());
            listed = dynamic_cast<FxToneCurve*>(made.get()) != nullptr;
        }
    EXPECT_TRUE(listed);
}

// An effect whose four curves and mode differ from the defaults in every part of a record.
void MakeDistinct(FxToneCurve& effect)
{
    // The curves get 3, 3, 2 and 4 points, and the stored size expected in the round-trip test
    // counts on these numbers. Assigning points does not update a table, so ComputeTable has to
    // follow each assignment. Channel 2 keeps its two default points while its table departs from
    // them.
    effect.Mode = FxToneCurve::ModeFreehand;
    effect.Channels[0].points.assign({GPoint(0, 20), GPoint(128, 140), GPoint(255, 230)});
    effect.Channels[0].ComputeTable(CurveChannel::ModeSpline);
    effect.Channels[1].SetWhitePoint(180);
    effect.Channels[2].table[17] = 250; // freehand
    effect.Channels[3].points.assign({GPoint(0, 255), GPoint(40, 10), GPoint(90, 200), GPoint(255, 0)});
    effect.Channels[3].ComputeTable(CurveChannel::ModeLinear);
}

// Tables and points are compared separately, because a freehand table cannot be worked out from
// its points. The checks do not stop at the first difference, so each channel that differs is
// reported.
void ExpectSameCurves(FxToneCurve& a, FxToneCurve& b)
{
    EXPECT_EQ(a.Mode, b.Mode);
    for (size_t c = 0; c < 4; ++c)
    {
        EXPECT_EQ(a.Channels[c].table, b.Channels[c].table) << "channel " << c;
        EXPECT_EQ(std::vector<GPoint>(a.Channels[c].points.begin(), a.Channels[c].points.end()),
                  std::vector<GPoint>(b.Channels[c].points.begin(), b.Channels[c].points.end()))
            << "channel " << c;
    }
}

TEST(FxToneCurve, AStoredSetReadsBackToTheSameCurvesAndMode)
{
    FxToneCurve fresh;
    fresh.InitParams(false);
    GParamSet defaults;
    fresh.SaveParamsToSet(defaults);
    unsigned size = 0;
    ASSERT_TRUE(defaults.GetUInt("DataSize", size));
    // A record is 256 table bytes, a 4-byte point count and 8 bytes per point; with the two
    // default points that is 276.
    EXPECT_EQ(size, 4u * 276u);

    FxToneCurve written;
    written.InitParams(false);
    MakeDistinct(written);
    GParamSet params;
    written.SaveParamsToSet(params);
    ASSERT_TRUE(params.GetUInt("DataSize", size));
    // Twelve points in all: 1040 + 96 = 1136 bytes.
    EXPECT_EQ(size, 4u * 260u + 8u * (3 + 3 + 2 + 4));
    FxToneCurve read;
    read.InitParams(false);
    read.LoadParamsFromSet(params);
    ExpectSameCurves(read, written);

    // A set of the mode alone changes only the mode, kept within its range.
    for (const auto& [stored, taken] :
         {std::pair{2, 2}, std::pair{7, 2}, std::pair{-3, 0}, std::pair{256 + 1, 2}})
    {
        // No curve data is in the set, so the curves read before must stay. The stored 257 must
        // give 2: cut to a byte before the range check, it would turn into 1.
        GParamSet modeOnly;
        modeOnly.SetInt("Mode", stored);
        read.LoadParamsFromSet(modeOnly);
        EXPECT_EQ(read.Mode, taken) << stored;
    }
    EXPECT_EQ(read.Channels[1].table, written.Channels[1].table);
}

TEST(FxToneCurve, TheOlderFormOfFourTablesIsRead)
{
    FxToneCurve effect;
    effect.InitParams(false);
    // Gives one channel a curve of its own first, so that points left over from it would be
    // noticed.
    effect.Channels[1].SetWhitePoint(90);
    std::vector<unsigned char> tables(1024);
    // Entry v of table c is (7 * v + c) mod 256, so entry 3 of table 2 is 23. Each table differs
    // from the others and wraps round several times, a hard shape to trace points from.
    for (size_t i = 0; i < tables.size(); ++i)
        tables[i] = (unsigned char)(i * 7 + i / 256);
    GParamSet params;
    // Leaving out "DataSize" is what marks the older form; the 1024 bytes are four tables of 256,
    // master first.
    params.SetInt("Mode", 0);
    params.SetUChars("Data", tables.data(), 1024);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Mode, 0);
    for (size_t c = 0; c < 4; ++c)
    {
        EXPECT_TRUE(std::equal(effect.Channels[c].table.begin(), effect.Channels[c].table.end(),
                               tables.begin() + long(c * 256)))
            << "channel " << c;
        // Points traced from the table for editing: from level 0 to 255, in order, on the table.
        const auto& points = effect.Channels[c].points;
        // ASSERT, because front() and back() below need points to exist.
        ASSERT_GE(points.size(), 2u);
        EXPECT_LE(int(points.size()), TCurveEdit::kMaxPoints);
        EXPECT_EQ(points.front().x, 0);
        EXPECT_EQ(points.back().x, 255);
        for (size_t p = 0; p < points.size(); ++p)
        {
            // Points must lie exactly on the table and their x must strictly increase, so no level
            // has two points.
            EXPECT_EQ(points[p].y, effect.Channels[c].table[size_t(points[p].x)]) << c << " " << p;
            if (p > 0)
            {
                EXPECT_LT(points[p - 1].x, points[p].x);
            }
        }
        EXPECT_TRUE(effect.Channels[c].TableStands());
    }

    // Without "DataSize", "Data" of any other size changes no curve.
    FxToneCurve other;
    other.InitParams(false);
    MakeDistinct(other);
    FxToneCurve before;
    before.InitParams(false);
    MakeDistinct(before);
    // 1104 is the size of four current records with two points each, refused here because
    // "DataSize" is missing. The buffer has one byte more than the count, so even a count of 0
    // passes a pointer to real data.
    for (int count : {1023, 1025, 1104, 0})
    {
        GParamSet wrong;
        std::vector<unsigned char> data(size_t(count) + 1, 9);
        wrong.SetUChars("Data", data.data(), count);
        other.LoadParamsFromSet(wrong);
        ExpectSameCurves(other, before);
    }
}

TEST(FxToneCurve, DamagedSetsChangeNoCurve)
{
    FxToneCurve source;
    source.InitParams(false);
    MakeDistinct(source);
    GParamSet good;
    source.SaveParamsToSet(good);
    unsigned size = 0;
    ASSERT_TRUE(good.GetUInt("DataSize", size));
    // The size is read first because the buffer must be large enough before the bytes are fetched.
    std::vector<unsigned char> data(size);
    ASSERT_TRUE(good.GetUChars("Data", data.data(), int(size)));

    // Declared size and bytes are passed separately so that a case can make them disagree.
    auto withData = [](unsigned dataSize, const std::vector<unsigned char>& bytes)
    {
        GParamSet set;
        set.SetUInt("DataSize", dataSize);
        set.SetUChars("Data", bytes.data(), int(bytes.size()));
        return set;
    };
    auto count = [&](size_t record) -> size_t
    {
        // The offset of a record's point count: records before it are 260 + 8 n bytes.
        size_t offset = 0;
        // With 3, 3, 2 and 4 points the counts lie at offsets 256, 540, 824 and 1100.
        for (size_t c = 0; c < record; ++c)
            offset += 260 + 8 * source.Channels[c].points.size();
        return offset + 256;
    };

    std::vector<std::pair<std::string, GParamSet>> cases;
    // The size and the data disagree.
    cases.emplace_back("size above data", withData(size + 8, data));
    cases.emplace_back("size below data", withData(size - 8, data));
    // Records that end early: the last record cut, the data one point short everywhere.
    {
        // Removes half of the last point. The declared size is lowered to match, so only reading
        // the records can reveal the damage.
        std::vector<unsigned char> cut(data.begin(), data.end() - 4);
        cases.emplace_back("last record cut", withData(size - 4, cut));
    }
    // Bytes left over after four records.
    {
        std::vector<unsigned char> longer = data;
        longer.resize(longer.size() + 8, 0);
        cases.emplace_back("bytes after the records", withData(size + 8, longer));
    }
    // A point count that runs past the data, one of a single point, one that is negative.
    for (auto [record, value] : {std::pair<size_t, int>{3, 5}, {0, 1}, {2, -1}, {1, 1000000}})
    {
        // In record 3 a count of 5 would need 1104 + 40 = 1144 bytes of the 1136. A count of 1
        // fits the data but is too few for a curve. The count is written low byte first, so -1
        // becomes four bytes of 0xFF.
        std::vector<unsigned char> bad = data;
        for (int b = 0; b < 4; ++b)
            bad[count(record) + size_t(b)] = (unsigned char)(unsigned(value) >> (8 * b));
        cases.emplace_back("count " + std::to_string(value) + " in record " + std::to_string(record),
                           withData(size, bad));
    }
    // A size too large for any sound set (not allocated), and one too small.
    cases.emplace_back("huge size", withData(0xFFFFFFF0u, data));
    cases.emplace_back("size 0", withData(0, {}));

    for (auto& [name, set] : cases)
    {
        // Each case gets a new target with one curve that is not the default, so a loader that
        // reset the curves on failure would be caught as well as one that stored half a set.
        FxToneCurve target;
        target.InitParams(false);
        target.Channels[2].SetWhitePoint(33);
        FxToneCurve before;
        before.InitParams(false);
        before.Channels[2].SetWhitePoint(33);
        target.LoadParamsFromSet(set);
        SCOPED_TRACE(name);
        ExpectSameCurves(target, before);
    }
}

TEST_F(FxToneCurveTest, ACopyRendersTheSameBytes)
{
    MakeDistinct(effect);
    // Has to come after MakeDistinct, whose ComputeTable calls would overwrite scrambled tables.
    ScrambleTables(effect, 5); // freehand tables the points do not explain
    FxToneCurve copy;
    copy.InitParams(false);
    ASSERT_TRUE(copy.CopyParamsFrom(&effect));
    ExpectSameCurves(copy, effect);
    EXPECT_EQ(Render(copy, {GRect(0, 0, kWidth, kHeight)}, &mask),
              Render(effect, {GRect(0, 0, kWidth, kHeight)}, &mask));
    // The copy's tables are its own.
    const auto copied = copy.Channels[0].table;
    // Entry 0 is set to one more than the copy's, so the two tables differ for certain, even if
    // the copied one were all zeros. Wrapping from 255 to 0 still gives a difference.
    effect.Channels[0].table.fill(0);
    effect.Channels[0].table[0] = std::uint8_t(copied[0] + 1);
    EXPECT_EQ(copy.Channels[0].table, copied);
}

TEST(FxToneCurve, APhotoAsImageMagicksClutMapsIt)
{
    REQUIRE_TOOLS("convert-im6.q16");
    testenv::UsePixelMemory();
    const std::string dir = testenv::MakeScratchDir("tone-curve-clut");
    int status = -1;
    testenv::RunCommand("convert-im6.q16 rose: -resize 300% -depth 8 rgba:" + dir + "in.raw", &status);
    ASSERT_EQ(status, 0);
    const std::string in = testenv::ReadFile(dir + "in.raw");
    // 70 x 46 enlarged to 300 percent, four bytes per pixel.
    const int w = 210, h = 138;
    ASSERT_EQ(in.size(), size_t(w * h * 4));

    FxToneCurve effect;
    effect.InitParams(false);
    MakeDistinct(effect);
    // Replaces the freehand green curve with a spline that falls again at the bright end.
    effect.Channels[2].points.assign({GPoint(0, 30), GPoint(100, 90), GPoint(200, 250), GPoint(255, 240)});
    effect.Channels[2].ComputeTable(CurveChannel::ModeSpline);
    // The curves as ImageMagick's colour lookup table: 256 x 1, entry v holding each channel's output.
    std::string clut;
    const auto& t = effect.Channels;
    // Each entry already holds the channel curve followed by the master curve, so ImageMagick
    // needs a single lookup. Channels 1, 2, 3 are appended in the red, green, blue order of the
    // raw format.
    for (size_t v = 0; v < 256; ++v)
        for (size_t c : {1, 2, 3})
            clut += char(t[0].table[t[c].table[v]]);
    ASSERT_TRUE(testenv::WriteFile(dir + "clut.raw", clut));
    testenv::RunCommand("convert-im6.q16 -size 210x138 -depth 8 rgba:" + dir +
                            "in.raw -channel RGB \\( -size 256x1 " + "-depth 8 rgb:" + dir +
                            "clut.raw \\) -clut -depth 8 rgba:" + dir + "out.raw",
                        &status);
    ASSERT_EQ(status, 0);
    const std::string expected = testenv::ReadFile(dir + "out.raw");
    ASSERT_EQ(expected.size(), in.size());

    PixMapARGB32 source(GPoint(w, h)), out(GPoint(w, h));
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    // The raw bytes come as red, green, blue, alpha and are packed into 0xAARRGGBB with alpha set
    // to opaque.
    for (int i = 0; i < w * h; ++i)
        reinterpret_cast<uint32_t*>(source.GetBits())[i] =
            0xFF000000u | uint32_t(p[4 * i]) << 16 | uint32_t(p[4 * i + 1]) << 8 | p[4 * i + 2];
    ASSERT_EQ(effect.Apply(GRect(0, 0, w, h), out, source, nullptr), kEffectDone);
    const auto* e = reinterpret_cast<const unsigned char*>(expected.data());
    int changed = 0;
    for (int i = 0; i < w * h; ++i)
    {
        const uint32_t o = reinterpret_cast<const uint32_t*>(out.GetBits())[i];
        const int got[3] = {int(o >> 16 & 0xFF), int(o >> 8 & 0xFF), int(o & 0xFF)};
        for (int c = 0; c < 3; ++c)
        {
            // No tolerance is allowed: the lookup table has one entry for each 8-bit level, so
            // nothing lies between entries.
            ASSERT_EQ(got[c], e[4 * i + c]) << "pixel " << i << " channel " << c;
            changed += got[c] != p[4 * i + c];
        }
    }
    // Counts channel values, three per pixel; more than a third of them must have changed, so two
    // renders that both did nothing could not pass.
    EXPECT_GT(changed, w * h);
}

} // namespace
