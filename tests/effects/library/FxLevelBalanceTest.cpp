// The level-balance effect: its tables (identity for identity values at every level, the curve
// carried past the output range, reversed ranges, gammas from damaged sets), the render whole and
// in tiles under a mask with alpha kept, copies, the white point, ImageMagick's levels on a photo,
// and the panel that edits it.
#include "FxLevelBalance.h"
#include "TFxLevelBalanceDlg.h"

#include "GColor.h"
#include "GFunctor.h"
#include "GRect.h"
#include "GcButton.h"
#include "Headless.h"
#include "OracleTools.h"
#include "PanelTesting.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "TComboBox.h"
#include "TFloatEdit.h"
#include "THiLoBar.h"
#include "THistogram.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "TUpDown.h"
#include "TestEnv.h"
#include "clock.h"
#include "input.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Table = FxLevelBalance::Table;

// Every level in every channel, each channel in another order, over every alpha value.
void FillLevels(PixMapARGB32& map)
{
    // The running index i = x + y * w counts along the rows, so a row goes on from the level where
    // the one before it ended.
    const int w = map.GetWidth();
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < w; ++x)
        {
            // 7 and 3 are odd, so modulo 256 each product takes all 256 values within 256
            // consecutive pixels. Pixel 0 gets alpha 0, red 0, green 11 and blue 255; pixel 1 gets
            // 7, 1, 14 and 254.
            const uint32_t i = uint32_t(x + y * w);
            *map.GetPixelPtr(x, y) =
                (i * 7 & 0xFF) << 24 | (i & 0xFF) << 16 | ((i * 3 + 11) & 0xFF) << 8 | ((255 - i) & 0xFF);
        }
}

// The colour words of a picture, row after row, so that pixel (x, y) is element x + y * width.
std::vector<uint32_t> Pixels(const PixMapARGB32& map)
{
    // The bits are read as one run of width * height words, which relies on rows without padding
    // between them.
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(map.GetBits());
    return std::vector<uint32_t>(bits, bits + size_t(map.GetWidth()) * size_t(map.GetHeight()));
}

// The curve of one level as written out, in long double, rounding each stage to the nearest level.
int Expected(int i, int low, int high, int outLow, int outHigh, double gamma)
{
    // Needs low < high: equal values would divide by zero, and none of the limits that BuildTable
    // puts on reversed ranges are repeated here.
    const long double t0 = (long double)(i - low) * 255.0L / (long double)(high - low);
    // A level below low makes t0 negative, and a fractional power of a negative number is NaN, so
    // the curve is mirrored: the power is taken of -t0 and the sign put back.
    const long double t1 = t0 >= 0 ? std::pow(t0 / 255.0L, 1.0L / gamma) * 255.0L
                                   : -std::pow(-t0 / 255.0L, 1.0L / gamma) * 255.0L;
    // Rounding here as well as at the end changes results: for 0/200/0/100 level 99 gives 126.225,
    // then 126, then 49.41 and so 49, whereas a single rounding would meet 49.5 and give 50.
    const long double t = std::round(t1);
    // The output range only scales the curve and does not limit it. With 50/255/20/255 level 0 has
    // t = -62, so v = 235 * -62 / 255 + 20 = -37, which the clamp below turns into 0.
    const long double v = std::round((long double)(outHigh - outLow) * t / 255.0L + outLow);
    return int(std::clamp(v, 0.0L, 255.0L));
}

// With the identity ranges the table has to return its index, also when the gamma forces the power
// to be computed.
TEST(FxLevelBalanceTables, IdentityValuesLeaveEveryLevelAsItIs)
{
    // Gammas near 1, where i / 255 * 255 truncated used to lose a level at 24 places.
    for (double gamma : {1.0, 1.0000001, 0.9999999})
    {
        // A gamma this close to 1 moves a level by less than 0.00001, so rounding to the nearest
        // level restores it, while cutting off the fraction would lose a level wherever the result
        // lands just below the whole number.
        const Table table = FxLevelBalance::BuildTable(0, 255, 0, 255, gamma);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(table[size_t(i)], i) << "level " << i << " gamma " << gamma;
    }
}

// Single entries worked out by hand, independent of Expected, because several cases here have
// ranges which that function cannot take.
TEST(FxLevelBalanceTables, TheCurveGoesOnPastTheOutputRange)
{
    // One call of BuildTable, the level looked up in its table and the entry that must be found
    // there.
    struct Case
    {
        // For low 200 and high 100 the low value is brought down to 99, so level 99 maps to 0 and
        // level 100 to (100 - 99) * 255 / 1 = 255.
        int low, high, outLow, outHigh;
        // The curve uses the exponent 1 / gamma: with gamma 2, level 64 gives 255 * sqrt(64 / 255)
        // = 127.7, so 128; with 0.5, level 128 gives 255 * (128 / 255)^2 = 64.3, so 64.
        double gamma;
        int input, output;
    } cases[] =
        {
            {0, 200, 0, 100, 1.0, 255, 127}, // t = 325: past the output high of 100
            {0, 200, 0, 100, 1.0, 200, 100},
            {50, 255, 20, 255, 1.0, 0, 0}, // t = -62, v = -37: limited to 0, not 20
            {50, 255, 20, 255, 1.0, 50, 20},
            {128, 128, 0, 255, 1.0, 127, 0}, // a reversed range: low = high - 1, a hard threshold
            {128, 128, 0, 255, 1.0, 128, 255},
            {200, 100, 0, 255, 1.0, 99, 0},
            {200, 100, 0, 255, 1.0, 100, 255},
            {0, 255, 255, 255, 1.0, 0, 254}, // output low limited to output high - 1
            {0, 255, 0, 255, 2.0, 64, 128},  // the square root of a quarter
            {0, 255, 0, 255, 0.5, 128, 64},
        };
    for (const Case& c : cases)
    {
        const Table table = FxLevelBalance::BuildTable(c.low, c.high, c.outLow, c.outHigh, c.gamma);
        EXPECT_EQ(table[size_t(c.input)], c.output) << c.low << "/" << c.high << "/" << c.outLow << "/"
                                                    << c.outHigh << " gamma " << c.gamma << " at " << c.input;
    }
}

// Compares whole tables with Expected, so a slip at any single level shows up, below and above the
// input range too.
TEST(FxLevelBalanceTables, EveryLevelFollowsTheCurveForATableOfValues)
{
    // Each row keeps low < high and outLow < outHigh, as Expected needs. The one-level ranges
    // stretch the curve most: for 60/61/100/101 with gamma 3, level 255 has t = 1479 and ends at
    // 105.8, so 106.
    const struct
    {
        int low, high, outLow, outHigh;
        double gamma;
    } cases[] = {{0, 255, 0, 255, 2.2},   {30, 220, 10, 240, 0.45}, {10, 90, 60, 200, 1.7},
                 {0, 255, 40, 80, 1.0},   {100, 180, 0, 255, 9.5},  {5, 250, 0, 255, 0.1},
                 {60, 61, 100, 101, 3.0}, {0, 1, 254, 255, 1.0}};
    for (const auto& c : cases)
    {
        const Table table = FxLevelBalance::BuildTable(c.low, c.high, c.outLow, c.outHigh, c.gamma);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(table[size_t(i)], Expected(i, c.low, c.high, c.outLow, c.outHigh, c.gamma))
                << c.low << "/" << c.high << "/" << c.outLow << "/" << c.outHigh << " gamma " << c.gamma
                << " level " << i;
    }
}

// Unusable gammas fall into two groups: those that give the neutral table, and finite positive
// ones that are moved to the nearer end of the range.
TEST(FxLevelBalanceTables, GammasOutsideTheRangeStillBuildEveryEntry)
{
    const Table identity = FxLevelBalance::BuildTable(0, 255, 0, 255, 1.0);
    // No gamma at all counts as the neutral one.
    for (double gamma :
         {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(FxLevelBalance::BuildTable(0, 255, 0, 255, gamma), identity) << gamma;
    // Others keep to 0.1 .. 10.
    EXPECT_EQ(FxLevelBalance::BuildTable(0, 255, 0, 255, 0.001),
              FxLevelBalance::BuildTable(0, 255, 0, 255, 0.1));
    // A huge but finite gamma is limited to 10, whereas infinity above gives the neutral table, so
    // the test for finite values has to come before the limiting.
    EXPECT_EQ(FxLevelBalance::BuildTable(0, 255, 0, 255, 1e9),
              FxLevelBalance::BuildTable(0, 255, 0, 255, 10.0));
    // Levels far outside 0..255 are limited like the others.
    EXPECT_EQ(FxLevelBalance::BuildTable(-900, 4000, -5, 999, 1.0), identity);
}

// Renders a picture holding every level in every channel and compares the colour words. The tests
// change the effect's slots, call Render and look up what each pixel was through Source and the
// mask.
class FxLevelBalanceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The parameters have to be set up before a test changes single slots, since the remaining
        // ones are expected to be neutral.
        effect.InitParams(false);
        FillLevels(source);
        unsigned char* m = mask.GetBits();
        // Zeros come in runs of seven pixels: 0 to 6 are masked out, 7 to 20 are not, 21 to 27 are
        // again. The other values are 1 + i % 255, which lies in 1..255 and so never adds a zero
        // by accident.
        for (int i = 0; i < kWidth * kHeight; ++i)
            m[i] = (i / 7 + i / 301) % 3 == 0 ? 0 : (unsigned char)(1 + i % 255);
    }

    // Applies the effect to the given rectangles one after another into a single destination and
    // returns the result. A null mask means that no pixel is masked out.
    std::vector<uint32_t> Render(FxLevelBalance& fx, const std::vector<GRect>& parts,
                                 const PixChannel* withMask)
    {
        PixMapARGB32 destination(GPoint(kWidth, kHeight));
        uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
        // The destination starts with an alpha that differs from the source's and with one fixed
        // colour. A pixel the effect fails to write keeps that colour, and an alpha taken from the
        // source or overwritten shows up as well.
        for (int i = 0; i < kWidth * kHeight; ++i)
            d[i] = uint32_t(i * 13 & 0xFF) << 24 | 0x00ABCDEFu;
        // The parts share the destination, so together they have to cover the picture; a gap would
        // be left at the starting colour.
        for (const GRect& part : parts)
            EXPECT_EQ(fx.Apply(part, destination, source, withMask), kEffectDone);
        return Pixels(destination);
    }
    // The source word of pixel i, counted like the words that Render returns.
    uint32_t Source(int i) const { return reinterpret_cast<const uint32_t*>(source.GetBits())[i]; }

    // Gives each slot other values, so that mixing up slots, or leaving one out of a copy, changes
    // the picture. Slots 0, 1 and 2 belong to red, green and blue, and slot 3 is the master that
    // follows them.
    void SetSome(FxLevelBalance& fx)
    {
        fx.InLow[0] = 20, fx.InHigh[0] = 230, fx.Gamma[0] = 1.4;
        fx.OutLow[1] = 30, fx.OutHigh[1] = 200, fx.Gamma[1] = 0.7;
        // A reversed range: low is limited to 59, one below high, which makes blue a hard
        // threshold with 59 going to 0 and 60 to 255.
        fx.InLow[2] = 90, fx.InHigh[2] = 60;
        fx.InLow[3] = 10, fx.InHigh[3] = 245, fx.OutLow[3] = 5, fx.OutHigh[3] = 250, fx.Gamma[3] = 1.2;
    }

    // The levels repeat every 256 pixels and a row has 401, so neighbouring rows start at
    // different levels and columns do not line up with them.
    static constexpr int kWidth = 401, kHeight = 400;
    // Members are initialised in the order they are declared, so this one must stay above the
    // pictures: its initialiser calls UsePixelMemory before the first pixel buffer is made, and
    // the comma expression then yields true.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxLevelBalance effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

TEST_F(FxLevelBalanceTest, ANonNeutralIdentityLeavesEveryLevelAndAlpha)
{
    // The smallest change that makes the effect count as not neutral while its table still maps
    // each level to itself.
    effect.Gamma[3] = 1.0000001;
    ASSERT_FALSE(effect.IsNeutral());
    const std::vector<uint32_t> out = Render(effect, {GRect(0, 0, kWidth, kHeight)}, nullptr);
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        ASSERT_EQ(out[i] & 0xFFFFFF, Source(i) & 0xFFFFFF) << "pixel " << i;
        // The alpha must be the one Render put into the destination, i * 13, and not the source's
        // i * 7.
        ASSERT_EQ(out[i] >> 24, uint32_t(i * 13 & 0xFF)) << "alpha of pixel " << i;
    }
}

// Recomputes each pixel from the tables the effect itself builds. This checks how they are
// combined and masked; their contents are checked by the table tests.
TEST_F(FxLevelBalanceTest, EachChannelThroughItsTableAndThenTheMaster)
{
    SetSome(effect);
    // This overload builds the table from the values stored in a slot, while the static one takes
    // the five values directly.
    const Table master = effect.BuildTable(3);
    const Table own[3] = {effect.BuildTable(0), effect.BuildTable(1), effect.BuildTable(2)};
    // With an identity table among them, a render that skipped that channel's own curve would
    // still pass.
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_NE(own[slot], FxLevelBalance::BuildTable(0, 255, 0, 255, 1.0)) << slot;
    const std::vector<uint32_t> out = Render(effect, {GRect(0, 0, kWidth, kHeight)}, &mask);
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const uint32_t s = Source(i);
        ASSERT_EQ(out[i] >> 24, uint32_t(i * 13 & 0xFF)) << "alpha of pixel " << i;
        // Where the mask is 0 the destination receives the source colour, so masked pixels are
        // copied and not left as they were.
        if (mask.GetBits()[i] == 0)
        {
            ASSERT_EQ(out[i] & 0xFFFFFF, s & 0xFFFFFF) << "masked pixel " << i;
            continue;
        }
        // The channel's own table comes first and the master reads its result. The order matters
        // because each table rounds and limits, so exchanging them gives other levels. A mask
        // value of 1 already gives the full effect: nothing is blended by the mask.
        const uint32_t r = master[own[0][s >> 16 & 0xFF]];
        const uint32_t g = master[own[1][s >> 8 & 0xFF]];
        const uint32_t b = master[own[2][s & 0xFF]];
        ASSERT_EQ(out[i] & 0xFFFFFF, r << 16 | g << 8 | b) << "pixel " << i;
    }
}

// The result of a pixel may depend neither on the rectangle it is rendered with nor on which
// effect object holds the parameters.
TEST_F(FxLevelBalanceTest, TilesCopiesAndWholeRendersGiveTheSameBytes)
{
    SetSome(effect);
    // Runs the comparisons without a mask and then with one.
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, (const PixChannel*)&mask})
    {
        const std::vector<uint32_t> whole = Render(effect, {GRect(0, 0, kWidth, kHeight)}, withMask);
        // The rectangles are left, top, right, bottom with the far edges excluded: a full-width
        // strip of 133 rows, then the rest split at column 250. They cover the picture without
        // overlap, at edges that are not multiples of a power of two.
        EXPECT_EQ(
            Render(effect,
                   {GRect(0, 0, kWidth, 133), GRect(0, 133, 250, kHeight), GRect(250, 133, kWidth, kHeight)},
                   withMask),
            whole);
        // The preview renders with a copy of the effect.
        FxLevelBalance copy;
        copy.InitParams(false);
        // The copy starts from its own initial parameters, so a slot missed by CopyParamsFrom
        // would stay neutral and change the rendered bytes.
        ASSERT_TRUE(copy.CopyParamsFrom(&effect));
        EXPECT_EQ(Render(copy, {GRect(0, 0, kWidth, kHeight)}, withMask), whole);
    }
}

TEST(FxLevelBalance, ParametersNamesAndNeutral)
{
    testenv::UsePixelMemory();
    FxLevelBalance effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_TRUE(effect.HasParams());
    EXPECT_TRUE(effect.IsNeutral());
    // Each slot is changed on a fresh effect, so one slot alone has to be enough to end
    // neutrality.
    for (int slot = 0; slot < 4; ++slot)
    {
        FxLevelBalance changed;
        changed.InitParams(false);
        // Neutrality is judged by the parameters and not by the table, which is still the identity
        // at this gamma.
        changed.Gamma[slot] = 1.0000001;
        EXPECT_FALSE(changed.IsNeutral()) << slot;
        // The gamma is put back first, so that the next check depends on the output high value
        // alone.
        changed.Gamma[slot] = 1.0;
        changed.OutHigh[slot] = 254;
        EXPECT_FALSE(changed.IsNeutral()) << slot;
        // SetNeutralParams has to report success and undo the change left in OutHigh.
        EXPECT_TRUE(changed.SetNeutralParams());
        EXPECT_TRUE(changed.IsNeutral());
    }
    // The shown channel only chooses what the panel edits.
    effect.Mode = 2;
    EXPECT_TRUE(effect.IsNeutral());
}

TEST(FxLevelBalance, StoredSetsRoundTripAndAreKeptWithinTheRanges)
{
    FxLevelBalance effect;
    effect.InitParams(false);
    effect.InLow[1] = 12;
    effect.OutHigh[3] = 201;
    effect.Gamma[2] = 1.5;
    // 0.37 has no exact binary form, so a detour through float or a short text would change it,
    // while 1.5 would survive.
    effect.Gamma[0] = 0.37;
    effect.Mode = 3;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxLevelBalance other;
    other.InitParams(false);
    // The values go into a second effect that was set up separately, so they can only have come
    // from the set.
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.InLow[1], 12);
    EXPECT_EQ(other.OutHigh[3], 201);
    // Stored as typed: exactly.
    EXPECT_EQ(other.Gamma[2], 1.5);
    EXPECT_EQ(other.Gamma[0], 0.37);
    EXPECT_EQ(other.Mode, 3);

    // Loaded on top of the values restored above, which shows for each key whether it is limited,
    // ignored or left alone.
    GParamSet damaged;
    // One value below the range, one above it, one inside and one at its upper end.
    const int low[4] = {-5, 300, 7, 255};
    const double gamma[4] = {0.0, 50.0, std::numeric_limits<double>::quiet_NaN(), 2.5};
    const int shortList[3] = {1, 2, 3};
    damaged.SetInts("InLow", low, 4);
    damaged.SetDoubles("Gamma", gamma, 4);
    damaged.SetInts("OutLow", shortList, 3); // of the wrong length: ignored
    damaged.SetInt("Mode", 9);
    other.LoadParamsFromSet(damaged);
    EXPECT_EQ(other.InLow[0], 0);
    EXPECT_EQ(other.InLow[1], 255);
    EXPECT_EQ(other.InLow[2], 7);
    // Loading moves a stored 0 up to the lowest gamma, unlike BuildTable, which takes a gamma of 0
    // as neutral.
    EXPECT_EQ(other.Gamma[0], 0.1);
    EXPECT_EQ(other.Gamma[1], 10.0);
    // NaN has no nearer end of the range to move to, so it becomes the neutral gamma.
    EXPECT_EQ(other.Gamma[2], 1.0);
    EXPECT_EQ(other.Gamma[3], 2.5);
    // Had the short list been taken as far as it goes, this would be 1.
    EXPECT_EQ(other.OutLow[0], 0);
    // The stored 9 must not come through: 3 is the highest mode, and also the one loaded from the
    // first set.
    EXPECT_EQ(other.Mode, 3);
    EXPECT_EQ(other.OutHigh[3], 201); // missing keys keep the members
}

TEST(FxLevelBalance, APickedWhitePointBecomesWhite)
{
    testenv::UsePixelMemory();
    FxLevelBalance effect;
    effect.InitParams(false);
    // Fields written directly report nothing, so the single call expected below comes from
    // SetWhitePoint.
    paneltest::ChangeCounter counter(effect);
    // Values for SetWhitePoint to sort out: the levels of slots 0 to 2 are to be reset, while the
    // gammas and the master slot have to stay.
    effect.InLow[0] = 40;
    effect.OutLow[1] = 9;
    effect.Gamma[1] = 2.0;
    effect.InHigh[3] = 250;
    GColor picked;
    // A GColor component has 16 bits with the level in its upper byte. The low byte is dropped and
    // not rounded, as 160 with 0xFF below it shows: it must give 160 and not 161.
    picked.red = 200 << 8 | 0x7F;
    picked.green = 180 << 8;
    picked.blue = 160 << 8 | 0xFF;
    effect.SetWhitePoint(picked);
    EXPECT_EQ(counter.calls, 1);
    const int high[3] = {200, 180, 160};
    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(effect.InLow[slot], 0);
        EXPECT_EQ(effect.InHigh[slot], high[slot]);
        EXPECT_EQ(effect.OutLow[slot], 0);
        EXPECT_EQ(effect.OutHigh[slot], 255);
    }
    EXPECT_EQ(effect.Gamma[1], 2.0);
    EXPECT_EQ(effect.InHigh[3], 250);
    // The kept master and gamma are made neutral, so the render below depends only on the three
    // input high values.
    effect.InHigh[3] = 255;
    effect.Gamma[1] = 1.0;

    PixMapARGB32 source(GPoint(2, 1)), destination(GPoint(2, 1));
    *source.GetPixelPtr(0, 0) = 0xFFC8B4A0u;
    *source.GetPixelPtr(1, 0) = 0xFF645A50u; // half of it
    ASSERT_EQ(effect.Apply(GRect(0, 0, 2, 1), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(*destination.GetPixelPtr(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Half of each picked level falls on a tie: 100 * 255 / 200, 90 * 255 / 180 and 80 * 255 / 160
    // are each 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(*destination.GetPixelPtr(1, 0) & 0xFFFFFF, 0x808080u);
}

// Wraps a text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'; an empty text becomes a pair of quotes.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// ImageMagick's rose, a real photo, twice its size: its RGB bytes.
std::string Photo(const std::string& dir, int& width, int& height)
{
    // The built-in picture is 70 x 46, so these must follow the resize factor in the command: 140
    // * 92 * 3 = 38640 bytes are expected.
    width = 140;
    height = 92;
    const std::string path = dir + "photo.png";
    // When the first conversion fails the result is empty, which the callers notice by its size.
    int status = 0;
    testenv::RunCommand("convert-im6.q16 rose: -resize 200% -depth 8 " + Quote(path) + " 2>&1", &status);
    if (status != 0)
        return std::string();
    // The bytes are read back from the saved PNG, so later commands on that file start from the
    // same pixels. Messages are discarded here and not merged as above, because they would mix
    // with the raw picture data.
    return testenv::RunCommand("convert-im6.q16 " + Quote(path) + " -depth 8 rgb:- 2>/dev/null", &status);
}

// A level as a percentage of full scale, which holds whatever depth ImageMagick computes in: 200
// gives 78.43137255%. Eight decimals keep the rounding of the text far below one level.
std::string Percent(int level)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.8f%%", level * 100.0 / 255.0);
    return text;
}

TEST(FxLevelBalanceOracle, AgreesWithImageMagicksLevelsInsideTheInputRange)
{
    REQUIRE_TOOLS("convert-im6.q16");
    testenv::UsePixelMemory();
    const std::string dir = testenv::MakeScratchDir("level-balance");
    int width = 0, height = 0;
    const std::string rgb = Photo(dir, width, height);
    // Also catches a failed conversion, whose empty result would be indexed past its end below.
    ASSERT_EQ(rgb.size(), size_t(width * height * 3));
    PixMapARGB32 source(GPoint(width, height));
    // The bytes go through unsigned char because plain char may be signed: a level of 200 would
    // then be negative and spill ones into the channels above it.
    for (int i = 0; i < width * height; ++i)
        reinterpret_cast<uint32_t*>(source.GetBits())[i] =
            0xFF000000u | uint32_t((unsigned char)rgb[3 * i]) << 16 |
            uint32_t((unsigned char)rgb[3 * i + 1]) << 8 | (unsigned char)rgb[3 * i + 2];
    const struct
    {
        int low, high, outLow, outHigh;
        double gamma;
    } cases[] = {{0, 255, 0, 255, 1.8}, {20, 230, 0, 255, 1.0},  {35, 200, 10, 240, 0.6},
                 {0, 200, 0, 100, 1.0}, {60, 180, 40, 210, 2.5}, {5, 250, 30, 90, 0.3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.low) + "/" + std::to_string(c.high) + "/" + std::to_string(c.outLow) +
                     "/" + std::to_string(c.outHigh) + " gamma " + std::to_string(c.gamma));
        FxLevelBalance effect;
        effect.InitParams(false);
        // Only the master slot is set, so the same curve applies to the three channels, as
        // ImageMagick's options do without a channel choice.
        effect.InLow[3] = c.low;
        effect.InHigh[3] = c.high;
        effect.OutLow[3] = c.outLow;
        effect.OutHigh[3] = c.outHigh;
        effect.Gamma[3] = c.gamma;
        PixMapARGB32 destination(source);
        ASSERT_EQ(effect.Apply(GRect(0, 0, width, height), destination, source, nullptr), kEffectDone);

        char gamma[32];
        std::snprintf(gamma, sizeof gamma, "%.8f", c.gamma);
        int status = 0;
        // The order of the options is that of the curve: -level stretches the input range and
        // applies the gamma, then +level squeezes the full scale into the output range.
        const std::string theirs =
            testenv::RunCommand("convert-im6.q16 " + Quote(dir + "photo.png") + " -level " + Percent(c.low) +
                                    "," + Percent(c.high) + "," + gamma + " +level " + Percent(c.outLow) +
                                    "," + Percent(c.outHigh) + " -depth 8 rgb:- 2>/dev/null",
                                &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(theirs.size(), rgb.size());
        int compared = 0;
        for (int i = 0; i < width * height; ++i)
        {
            const uint32_t ours = reinterpret_cast<const uint32_t*>(destination.GetBits())[i];
            for (int c3 = 0; c3 < 3; ++c3)
            {
                const int in = (unsigned char)rgb[3 * i + c3];
                // Outside the input range the effect follows the curve on, as with 0/200/0/100,
                // where 255 gives 127 and not 100, so only levels inside it are compared.
                if (in < c.low || in > c.high)
                    continue;
                // The shift is 16, 8 and 0 for red, green and blue, the order of the three bytes
                // in the raw data.
                const int got = int(ours >> (16 - 8 * c3) & 0xFF);
                const int want = (unsigned char)theirs[3 * i + c3];
                ++compared;
                ASSERT_LE(std::abs(got - want), 1) << "pixel " << i << " channel " << c3 << " level " << in;
            }
        }
        // ImageMagick truncates where the effect rounds: hence one level either way.
        EXPECT_GT(compared, width * height);
    }
}

// The panel: its controls from the parameters, each control writing the shown channel's slot,
// a stored gamma kept through refreshes, and a screenshot with a photo's histogram.
class TFxLevelBalanceDlgTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::SetEventClock([] { return win32::ClockMs(); });
        screen = &display::UseHeadless();
        win32::input::Reset();
        testenv::UsePixelMemory();
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        effect.InitParams(false);
        // The listener holds a plain pointer to the fixture. It is set after InitParams, so told
        // counts only what happens from here on.
        effect.SetListener(std::make_unique<GFunctor1_void<TFxLevelBalanceDlgTest, Effect*>>(
            this, &TFxLevelBalanceDlgTest::Told));
        panel = dynamic_cast<TFxLevelBalanceDlg*>(effect.GetPanel());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // panel without checking it again.
        ASSERT_NE(panel, nullptr);
    }
    void Told(Effect*) { ++told; }
    // What a user types into an edit, taken when the edit is left.
    static void Type(TCustomEdit* edit, const char* text)
    {
        edit->SetText(text);
        // The edit takes its text on CM_EXIT only when it counts as modified, so text set from
        // code needs the flag set by hand.
        edit->SetModified(true);
        edit->Perform(CM_EXIT, 0, 0);
    }

    display::Headless* screen = nullptr;
    FxLevelBalance effect;
    TFxLevelBalanceDlg* panel = nullptr;
    // How often the effect has reported a change; the tests compare it after each step to catch
    // missing and doubled reports.
    int told = 0;
};

TEST_F(TFxLevelBalanceDlgTest, CaptionsAndTheGammaScale)
{
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Level balance");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Channel:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Input values");
    EXPECT_EQ(std::string(panel->Label3->GetCaption().c_str()), "Output values");
    EXPECT_EQ(std::string(panel->GammaLabel->GetCaption().c_str()), "Gamma:");
    // The item index is the effect's Mode and not the slot: gray, item 0, edits slot 3, while
    // items 1 to 3 edit slots 0 to 2.
    ASSERT_EQ(panel->Channel->GetItems()->GetCount(), 4);
    EXPECT_EQ(std::string(panel->Channel->GetItems()->GetStrings(0).c_str()), "Gray");
    EXPECT_EQ(std::string(panel->Channel->GetItems()->GetStrings(3).c_str()), "Blue");
    // The arrows sit at their designed places beside their edits, also once shown.
    panel->Show();
    // Each arrow pair starts where its edit ends: 8 + 33 = 41 and 152 + 33 = 185.
    const struct
    {
        TControl* control;
        int left, top, width;
    } places[] = {{panel->InLowEdit, 8, 48, 33},    {panel->InLowEditA, 41, 48, 10},
                  {panel->InHiEdit, 152, 48, 33},   {panel->InHiEditA, 185, 48, 10},
                  {panel->OutLowEdit, 8, 184, 33},  {panel->OutLowEditA, 41, 184, 10},
                  {panel->OutHiEdit, 152, 184, 33}, {panel->OutHiEditA, 185, 184, 10}};
    for (const auto& p : places)
    {
        EXPECT_EQ(p.control->GetLeft(), p.left) << p.left << "," << p.top;
        EXPECT_EQ(p.control->GetTop(), p.top) << p.left << "," << p.top;
        EXPECT_EQ(p.control->GetWidth(), p.width) << p.left << "," << p.top;
    }
    panel->Hide();
    EXPECT_TRUE(panel->InBar->GetDown());
    EXPECT_FALSE(panel->OutBar->GetDown());
    // The bar is logarithmic, gamma = 10^(position / 100 - 1), so the neutral gamma lies in the
    // middle and position 50 gives 10^-0.5, about 0.316.
    const struct
    {
        int position;
        double gamma;
    } scale[] = {{0, 0.1}, {100, 1.0}, {200, 10.0}, {50, std::sqrt(10.0) / 10}};
    for (const auto& s : scale)
    {
        EXPECT_NEAR(TFxLevelBalanceDlg::GammaOfPosition(s.position), s.gamma, 1e-12) << s.position;
        EXPECT_EQ(TFxLevelBalanceDlg::PositionOfGamma(s.gamma), s.position) << s.gamma;
    }
    // log10(1.5) is 0.1761, which gives 117.6 and so 118. Going back, 118 means 1.514, so a gamma
    // does not survive the way through the bar.
    EXPECT_EQ(TFxLevelBalanceDlg::PositionOfGamma(1.5), 118);
}

TEST_F(TFxLevelBalanceDlgTest, ARefreshShowsTheSlotAndKeepsAStoredGamma)
{
    effect.InLow[3] = 12;
    effect.InHigh[3] = 240;
    effect.OutLow[3] = 3;
    effect.OutHigh[3] = 199;
    effect.Gamma[3] = 1.5;
    // The red slot gets a value of its own, so that the switch of channel below has something to
    // show.
    effect.InLow[0] = 77;
    effect.UpdatePanel();
    // The second refresh would pick up whatever the first one had written back from the controls
    // into the effect.
    effect.UpdatePanel();
    // Taking the gamma from the bar would give 1.514 here, so a refresh has to set the controls
    // without letting them write.
    EXPECT_EQ(effect.Gamma[3], 1.5);
    EXPECT_EQ(panel->GammaBar->GetPosition(), 118);
    EXPECT_EQ(std::string(panel->GammaEdit->GetText().c_str()), "1.50");
    EXPECT_EQ(panel->InLowEdit->GetPosition(), 12);
    EXPECT_EQ(panel->InHiEdit->GetPosition(), 240);
    EXPECT_EQ(panel->OutLowEdit->GetPosition(), 3);
    EXPECT_EQ(panel->OutHiEdit->GetPosition(), 199);
    EXPECT_EQ(panel->InLowEditA->GetPosition(), 12);
    EXPECT_EQ(panel->OutHiEditA->GetPosition(), 199);
    EXPECT_EQ(panel->InBar->GetPositionLo(), 12);
    EXPECT_EQ(panel->InBar->GetPositionHi(), 240);
    EXPECT_EQ(panel->OutBar->GetPositionLo(), 3);
    EXPECT_EQ(panel->OutBar->GetPositionHi(), 199);
    EXPECT_TRUE(panel->Histogram->GetGray());
    EXPECT_FALSE(panel->Histogram->GetRed());
    EXPECT_EQ(told, 0);

    // Switching to red shows the red slot and curve, reports nothing and keeps the grey slot.
    panel->Channel->SetItemIndex(1);
    // The handler is called by hand after the index is set. It must change Mode and refresh the
    // controls without reporting a change, since the picture stays the same.
    panel->ChannelChange();
    EXPECT_EQ(effect.Mode, 1);
    EXPECT_EQ(panel->InLowEdit->GetPosition(), 77);
    EXPECT_EQ(panel->GammaBar->GetPosition(), 100);
    EXPECT_TRUE(panel->Histogram->GetRed());
    EXPECT_FALSE(panel->Histogram->GetGray());
    EXPECT_EQ(effect.Gamma[3], 1.5);
    EXPECT_EQ(effect.InLow[3], 12);
    EXPECT_EQ(told, 0);
    // And back: the stored gamma is still as it was.
    panel->Channel->SetItemIndex(0);
    panel->ChannelChange();
    EXPECT_EQ(effect.Gamma[3], 1.5);
    EXPECT_EQ(told, 0);
}

TEST_F(TFxLevelBalanceDlgTest, EachControlWritesTheShownSlotAndItsPartners)
{
    effect.Mode = 2; // green: slot 1
    effect.UpdatePanel();

    panel->InBar->SetPositionLo(30);
    panel->InBar->SetPositionHi(20); // the low marker past the high one: both kept
    // Both markers are set before the handler runs, so the two values arrive as one reported
    // change.
    panel->InBarChange();
    EXPECT_EQ(effect.InLow[1], 30);
    EXPECT_EQ(effect.InHigh[1], 20);
    EXPECT_EQ(panel->InLowEdit->GetPosition(), 30);
    EXPECT_EQ(panel->InHiEdit->GetPosition(), 20);
    EXPECT_EQ(told, 1);

    panel->OutBar->SetPositionHi(180);
    panel->OutBarChange();
    EXPECT_EQ(effect.OutHigh[1], 180);
    EXPECT_EQ(panel->OutHiEdit->GetPosition(), 180);
    EXPECT_EQ(told, 2);

    // The arrows are set from code and their click handler called; edit and bar have to follow the
    // new value.
    panel->OutLowEditA->SetPosition(44);
    panel->OutLowEditAClick();
    EXPECT_EQ(effect.OutLow[1], 44);
    EXPECT_EQ(panel->OutLowEdit->GetPosition(), 44);
    EXPECT_EQ(panel->OutBar->GetPositionLo(), 44);
    EXPECT_EQ(told, 3);

    // Typed values, clamped by the edit; leaving an edit that was not typed into writes nothing.
    Type(panel->InHiEdit, "300");
    EXPECT_EQ(effect.InHigh[1], 255);
    EXPECT_EQ(panel->InBar->GetPositionHi(), 255);
    EXPECT_EQ(panel->InHiEditA->GetPosition(), 255);
    EXPECT_EQ(told, 4);
    panel->InHiEdit->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(told, 4);

    // The typed gamma is stored as it is, although the bar goes to 118, which stands for 1.514;
    // the moved bar must not write its own value over it.
    Type(panel->GammaEdit, "1.51");
    EXPECT_EQ(effect.Gamma[1], 1.51);
    EXPECT_EQ(panel->GammaBar->GetPosition(), TFxLevelBalanceDlg::PositionOfGamma(1.51));
    EXPECT_EQ(told, 5);
    Type(panel->GammaEdit, "40");
    EXPECT_EQ(effect.Gamma[1], 10.0);

    // No handler is called here: setting the position is enough to write the gamma, unlike with
    // the bars above. That is why refreshes must guard against this bar.
    panel->GammaBar->SetPosition(50);
    EXPECT_DOUBLE_EQ(effect.Gamma[1], std::sqrt(10.0) / 10);
    EXPECT_EQ(std::string(panel->GammaEdit->GetText().c_str()), "0.32");

    // No other slot moved.
    for (int slot : {0, 2, 3})
    {
        EXPECT_EQ(effect.InLow[slot], 0);
        EXPECT_EQ(effect.InHigh[slot], 255);
        EXPECT_EQ(effect.OutLow[slot], 0);
        EXPECT_EQ(effect.OutHigh[slot], 255);
        EXPECT_EQ(effect.Gamma[slot], 1.0);
    }
}

// Pressing the arrows and dragging a marker with the mouse, as a user does.
TEST_F(TFxLevelBalanceDlgTest, TheArrowsAndTheMarkersUnderTheMouse)
{
    effect.Mode = 3; // blue: slot 2
    effect.UpdatePanel();
    panel->Show();
    SetActiveWindow(panel->GetHandle());
    // Delivers the waiting messages to their windows. The limit of 10000 ends the loop even if
    // handling one message keeps posting another.
    const auto pump = []
    {
        MSG msg;
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    };
    // Moves to a point given in the control's own coordinates and presses the button. Without
    // release the button stays down, which starts a drag.
    const auto click = [&](TControl* control, int x, int y, bool release)
    {
        const TPoint at = control->ClientToScreen(TPoint(x, y));
        screen->InjectMouseMove(at.x, at.y);
        // The move is delivered before the press, so the control meets the mouse in the order a
        // user causes it.
        pump();
        screen->InjectButton(at.x, at.y, 1, true);
        pump();
        if (release)
        {
            screen->InjectButton(at.x, at.y, 1, false);
            pump();
        }
    };
    // Messages left over from showing the panel are handled before the first click.
    pump();
    // The lower arrow of the input high value steps it down, the upper one of the low value up.
    click(panel->InHiEditA, 5, 16, true);
    EXPECT_EQ(effect.InHigh[2], 254);
    EXPECT_EQ(panel->InHiEdit->GetPosition(), 254);
    EXPECT_EQ(panel->InBar->GetPositionHi(), 254);
    EXPECT_EQ(told, 1);
    click(panel->InLowEditA, 5, 4, true);
    EXPECT_EQ(effect.InLow[2], 1);
    EXPECT_EQ(told, 2);

    // The output low marker dragged to the middle of its bar.
    const int from = panel->OutBar->ColumnOf(0);
    click(panel->OutBar, from, 5, false);
    // The column is converted to the screen after the press, and the move then happens with the
    // button still down.
    const TPoint to = panel->OutBar->ClientToScreen(TPoint(panel->OutBar->ColumnOf(128), 5));
    screen->InjectMouseMove(to.x, to.y);
    pump();
    screen->InjectButton(to.x, to.y, 1, false);
    pump();
    EXPECT_EQ(effect.OutLow[2], panel->OutBar->GetPositionLo());
    // The panel is 208 pixels wide and has to show 256 levels, so a column can stand for more than
    // one level and 128 need not be hit exactly.
    EXPECT_GT(effect.OutLow[2], 120);
    EXPECT_EQ(panel->OutLowEdit->GetPosition(), effect.OutLow[2]);
    EXPECT_EQ(panel->OutLowEditA->GetPosition(), effect.OutLow[2]);
    // The shown channel is blue, so the gray slot must not move with it.
    EXPECT_EQ(effect.OutLow[3], 0);
    panel->Hide();
    // Clears the injected mouse state, so the next test does not start with it.
    win32::input::Reset();
}

TEST_F(TFxLevelBalanceDlgTest, TheWhitePointButtonIsAToggleThePickerReleases)
{
    GcButton* button = panel->WhitePointButton.get();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsToggle());
    EXPECT_EQ(std::string(button->GetPeer()->GetHint().c_str()), "Set white point");
    EXPECT_EQ(button->GetLeft(), 150);
    EXPECT_EQ(button->GetTop(), 1);
    button->SetDown(true);
    EXPECT_TRUE(button->IsDown());
    // Lets the button up from outside, as the picker does when it is finished; neither this nor
    // pressing it may count as a change of the effect.
    panel->ReleaseWhitePointButton();
    EXPECT_FALSE(button->IsDown());
    EXPECT_EQ(told, 0);
}

TEST_F(TFxLevelBalanceDlgTest, ScreenshotWithAPhotosHistogram)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("level-balance-panel");
    int width = 0, height = 0;
    const std::string rgb = Photo(dir, width, height);
    ASSERT_EQ(rgb.size(), size_t(width * height * 3));
    // Counts holds 256 entries per channel, red first, then green and blue, so level 10 of green
    // is entry 266. They are filled directly, without an image behind the panel.
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < 3; ++c)
            ++panel->Histogram->Counts[c * 256 + (unsigned char)rgb[3 * i + c]];
    effect.InLow[3] = 20;
    effect.InHigh[3] = 220;
    effect.OutHigh[3] = 240;
    effect.Gamma[3] = 1.3;
    effect.UpdatePanel();
    panel->Show();
    panel->Repaint();
    MSG msg;
    // Painting happens through messages, so they have to be handled before the window's pixels are
    // read.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    // A picture is written only when the variable names a directory; the checks below run either
    // way.
    if (const char* shots = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel->GetHandle(), std::string(shots) + "/level-balance-panel.png");
    const raster::OwnedSurface s = win32::ReadWindowPixels(panel->GetHandle());
    // The columns read below go up to 199, so a window of another size has to stop the test first.
    ASSERT_EQ(s.width, 208);
    // The histogram's grey curve is drawn: some of its columns are not the background.
    int drawn = 0;
    // Looks along one row through the histogram and counts the columns that differ from its
    // background: at least 51 of the 191.
    for (int x = 9; x < 200; ++x)
        drawn += (s.Row(150)[x] & 0xFFFFFF) != 0xDDDDDDu;
    EXPECT_GT(drawn, 50);
    // On the bar 1.3 lies at 111, which stands for 1.288, so a gamma written back while showing or
    // painting would be noticed.
    EXPECT_EQ(effect.Gamma[3], 1.3);
    panel->Hide();
}

} // namespace
