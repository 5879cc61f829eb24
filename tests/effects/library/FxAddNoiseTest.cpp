// The add-noise effect: the same noise whatever part is rendered, the mask as a switch, alpha
// kept, every change within the noise's bounds, its parameters, table and panel.
#include "FxAddNoise.h"
#include "TFxAddNoiseDlg.h"

#include "GFunctor.h"
#include "GRandom.h"
#include "GRect.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// 401 × 400 is 160400 pixels, just above the 160000 up to which a render makes no progress calls.
// One column less gives exactly that limit, and the progress test below uses both sizes.
constexpr int kWidth = 401, kHeight = 400;

// A reproducible mixed picture: colours over the whole range, every alpha value.
void FillSource(PixMapARGB32& map)
{
    uint32_t state = 12345;
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            // Unsigned arithmetic wraps at 2^32, so the fixed start gives the same picture in
            // every run. The whole state is stored, its top byte as alpha.
            state = state * 1664525u + 1013904223u;
            *map.GetPixelPtr(x, y) = state;
        }
}

// Destination alpha differs from the source's, so that a render writing alpha shows.
void FillDestination(PixMapARGB32& map)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            *map.GetPixelPtr(x, y) = uint32_t((x * 7 + y * 3) & 0xFF) << 24 | 0x00123456u;
}

// Stripes and blocks of zero among non-zero bytes of several values.
void FillMask(PixChannel& mask)
{
    // Indexes the bytes as rows of kWidth without padding, so the mask must be made with exactly
    // this size. At (0, 0) the value is 0; at (13, 0) the block number is 1 and the value 1 + 13 =
    // 14. The remainder is at most 254, so adding 1 stays within a byte and never gives 0.
    unsigned char* m = mask.GetBits();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            m[y * kWidth + x] = (x / 13 + y / 17) % 3 == 0 ? 0 : (unsigned char)(1 + (x + y) % 255);
}

class FxAddNoiseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        effect.InitParams(false);
        effect.Amount = 100;
        effect.Density = 50;
        effect.Color = true;
        FillSource(source);
        FillMask(mask);
    }

    // A fresh destination rendered in the given rectangles.
    std::vector<uint32_t> Render(const std::vector<GRect>& parts, const PixChannel* withMask)
    {
        // Every call starts from the same fill, so a pixel that no part covers keeps its old
        // colour and shows up as a difference from the whole render.
        PixMapARGB32 destination(GPoint(kWidth, kHeight));
        FillDestination(destination);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a vector.
        for (const GRect& part : parts)
            EXPECT_EQ(effect.Apply(part, destination, source, withMask), kEffectDone);
        const uint32_t* bits = reinterpret_cast<const uint32_t*>(destination.GetBits());
        return std::vector<uint32_t>(bits, bits + kWidth * kHeight);
    }

    uint32_t Source(int i) const { return reinterpret_cast<const uint32_t*>(source.GetBits())[i]; }

    // The maps below take their storage from the pixel memory, set before they are made.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxAddNoise effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

TEST_F(FxAddNoiseTest, RenderingInPartsGivesTheBytesOfTheWholeRender)
{
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, (const PixChannel*)&mask})
    {
        const std::vector<uint32_t> whole = Render({GRect(0, 0, kWidth, kHeight)}, withMask);
        // Each split covers every pixel exactly once: a cut between rows, a cut between columns,
        // and a small corner block with an uneven rest. The noise of a pixel must therefore come
        // from its place in the picture and not from its place in the rectangle.
        const std::vector<std::vector<GRect>> splits = {
            {GRect(0, 0, kWidth, 200), GRect(0, 200, kWidth, kHeight)},
            {GRect(0, 0, 201, kHeight), GRect(201, 0, kWidth, kHeight)},
            {GRect(0, 0, 64, 64), GRect(64, 0, kWidth, 64), GRect(0, 64, kWidth, kHeight)},
        };
        for (size_t s = 0; s < splits.size(); ++s)
            EXPECT_EQ(Render(splits[s], withMask), whole) << "split " << s << (withMask ? " with mask" : "");
    }
}

TEST_F(FxAddNoiseTest, MaskAlphaAndTheNoiseBounds)
{
    const std::vector<uint32_t> out = Render({GRect(0, 0, kWidth, kHeight)}, &mask);
    PixMapARGB32 before(GPoint(kWidth, kHeight));
    FillDestination(before);
    const uint32_t* alpha = reinterpret_cast<const uint32_t*>(before.GetBits());
    int masked = 0, noisy = 0, open = 0, unequal = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        ASSERT_EQ(out[i] >> 24, alpha[i] >> 24) << "alpha of pixel " << i;
        const uint32_t s = Source(i);
        if (mask.GetBits()[i] == 0)
        {
            ++masked;
            // A masked pixel takes the source's colour but keeps the destination's alpha, so it is
            // not simply left untouched.
            ASSERT_EQ(out[i] & 0xFFFFFF, s & 0xFFFFFF) << "masked pixel " << i;
            continue;
        }
        ++open;
        int darkened[3];
        for (int c = 0; c < 3; ++c)
        {
            const int from = int(s >> (8 * c) & 0xFF), to = int(out[i] >> (8 * c) & 0xFF);
            darkened[c] = from - to;
            // Amount 100: noise below 255, halved; never lighter.
            ASSERT_GE(darkened[c], 0) << "pixel " << i << " channel " << c;
            ASSERT_LE(darkened[c], 127) << "pixel " << i << " channel " << c;
        }
        if ((out[i] & 0xFFFFFF) != (s & 0xFFFFFF))
            ++noisy;
        // A pixel that the density leaves alone has three equal zeros here, so only changed pixels
        // are counted.
        if (darkened[0] != darkened[1] || darkened[1] != darkened[2])
            ++unequal;
    }
    ASSERT_GT(masked, 0);
    // Density 50: about half of the pixels the mask lets through.
    EXPECT_GT(noisy, open * 45 / 100);
    EXPECT_LT(noisy, open * 55 / 100);
    // Coloured noise darkens the channels by different amounts.
    EXPECT_GT(unequal, noisy * 9 / 10);
}

// The noise recomputed from its definition with plain remainders, pixel by pixel.
uint32_t ReferenceNoise(uint32_t colour, int i, int amount, int density, bool color)
{
    // The generator is made anew with the same seed and indexed by pixel, so the result depends on
    // the arguments alone, not on which pixels were computed before.
    const GRandom random(0x23081973);
    // The divisor that bounds the noise: amount 37 gives 9435 / 100 = 94, so the noise runs from 0
    // to 93 and darkens by at most 46. Amount 0 would lead to a remainder by zero, so it must not
    // be passed.
    const uint32_t a = uint32_t(amount * 255 / 100);
    // The remainder is 0 to 99, so density 100 lets every pixel through and density 0 none.
    if (int(random.Get(100, i) % 100) >= density)
        return colour & 0xFFFFFF;
    uint32_t noise[3]; // blue, green, red
    if (color)
    {
        // One 24-bit draw serves all three channels through different shifts. With a = 94 and g =
        // 0x123456, red gets 1193046 % 94 = 92, green 4660 % 94 = 54 and blue 18 % 94 = 18.
        const uint32_t g = random.Get(16777216, i);
        noise[2] = g % a;
        noise[1] = (g >> 8) % a;
        noise[0] = (g >> 16) % a;
    }
    else
        noise[0] = noise[1] = noise[2] = random.Get(a, i);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
    {
        // Signed, so that a dark channel can go below 0 and be clamped: 20 with noise 92 gives 20
        // - 46 = -26 and becomes 0.
        const int v = int(colour >> (8 * c) & 0xFF) - int(noise[c] >> 1);
        out |= uint32_t(v < 0 ? 0 : v) << (8 * c);
    }
    return out;
}

TEST_F(FxAddNoiseTest, EveryPixelAsTheNoiseIsDefined)
{
    // These amounts give the divisors 255, 94, 7, 163, 255 and 130, so small and large noise
    // ranges are both compared, in colour and in grey.
    const struct
    {
        int amount, density;
        bool color;
    } cases[] = {{100, 50, true}, {37, 90, true},   {3, 100, true},
                 {64, 100, true}, {100, 70, false}, {51, 100, false}};
    for (const auto& c : cases)
    {
        effect.Amount = c.amount;
        effect.Density = c.density;
        effect.Color = c.color;
        const std::vector<uint32_t> out = Render({GRect(0, 0, kWidth, kHeight)}, nullptr);
        for (int i = 0; i < kWidth * kHeight; ++i)
            ASSERT_EQ(out[i] & 0xFFFFFF, ReferenceNoise(Source(i), i, c.amount, c.density, c.color))
                << "pixel " << i << " amount " << c.amount << " density " << c.density << " color "
                << c.color;
    }
}

TEST_F(FxAddNoiseTest, GreyNoiseDarkensTheChannelsAlike)
{
    effect.Color = false;
    // Light colours, so that no channel is clamped at 0.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            *source.GetPixelPtr(x, y) =
                0xFF000000u | uint32_t(0x80 + x % 128) << 16 | uint32_t(0x80 + y % 128) << 8 | 0xC0u;
    // Every channel now starts at 128 or more and loses at most 127, so at least 1 remains.
    const std::vector<uint32_t> out = Render({GRect(0, 0, kWidth, kHeight)}, nullptr);
    int noisy = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const uint32_t s = Source(i);
        const int db = int(s & 0xFF) - int(out[i] & 0xFF);
        const int dg = int(s >> 8 & 0xFF) - int(out[i] >> 8 & 0xFF);
        const int dr = int(s >> 16 & 0xFF) - int(out[i] >> 16 & 0xFF);
        ASSERT_TRUE(db == dg && dg == dr) << "pixel " << i;
        ASSERT_TRUE(db >= 0 && db <= 127) << "pixel " << i;
        noisy += db != 0;
    }
    EXPECT_GT(noisy, kWidth * kHeight * 40 / 100);
}

TEST_F(FxAddNoiseTest, DensityAndAmountAtTheirEdges)
{
    const struct
    {
        int amount, density;
        int minPercent, maxPercent; // of pixels changed
    } cases[] = {
        {1, 100, 0, 0},      // noise 0 or 1, halved to 0
        {100, 100, 95, 100}, // every pixel (a few draw noise 0 or 1 on all three channels)
        {100, 0, 0, 0},      // neutral
        {0, 100, 0, 0},      // neutral
        {100, 20, 15, 25},
    };
    for (const auto& c : cases)
    {
        effect.Amount = c.amount;
        effect.Density = c.density;
        const std::vector<uint32_t> out = Render({GRect(0, 0, kWidth, kHeight)}, nullptr);
        long changed = 0;
        for (int i = 0; i < kWidth * kHeight; ++i)
            changed += (out[i] & 0xFFFFFF) != (Source(i) & 0xFFFFFF);
        const long percent = changed * 100 / (kWidth * kHeight);
        EXPECT_GE(percent, c.minPercent) << c.amount << "/" << c.density;
        EXPECT_LE(percent, c.maxPercent) << c.amount << "/" << c.density;
    }
}

// Counts the progress calls a render makes.
class CountingAddNoise : public FxAddNoise
{
  public:
    void ProgressBegin(unsigned total) override
    {
        ++begins;
        lastTotal = total;
    }
    bool ProgressStep(unsigned) override
    {
        ++steps;
        return true;
    }
    int begins = 0, steps = 0;
    unsigned lastTotal = 0;
};

TEST_F(FxAddNoiseTest, OnlyRectanglesOfMoreThan160000PixelsReportProgress)
{
    PixMapARGB32 destination(GPoint(kWidth, kHeight));
    CountingAddNoise counting;
    counting.InitParams(false);
    EXPECT_EQ(counting.Apply(GRect(0, 0, 400, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(counting.begins, 0);
    // Clears what the first render may have added, as the steps are checked only for the second.
    counting.steps = 0;
    EXPECT_EQ(counting.Apply(GRect(0, 0, 401, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(counting.begins, 1);
    // For 400 rows the announced total is the number of the last row, 399, while a step comes for
    // each row.
    EXPECT_EQ(counting.lastTotal, 399u);
    EXPECT_EQ(counting.steps, 400);
}

TEST(FxAddNoise, ParametersNamesAndNeutral)
{
    FxAddNoise effect;
    effect.InitParams(false);
    EXPECT_TRUE(effect.HasParams());
    EXPECT_EQ(effect.Amount, 50);
    EXPECT_EQ(effect.Density, 80);
    EXPECT_TRUE(effect.Color);
    EXPECT_FALSE(effect.IsNeutral());

    // Stored sets round-trip; values out of range are clamped; missing keys keep the member.
    GParamSet params;
    params.SetInt("Amount", 250);
    params.SetInt("Density", -4);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Amount, 100);
    EXPECT_EQ(effect.Density, 0);
    EXPECT_TRUE(effect.Color);
    effect.Density = 33;
    effect.Color = false;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    // This effect starts at the defaults 50, 80 and true, all different from the saved values, so
    // each of them has to come from the set.
    FxAddNoise other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Amount, 100);
    EXPECT_EQ(other.Density, 33);
    EXPECT_FALSE(other.Color);

    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.Amount, 50);
    // Either value at 0 is enough for neutral: here the density, further down the amount with the
    // density at 10.
    EXPECT_EQ(effect.Density, 0);
    effect.Density = 10;
    effect.Amount = 0;
    EXPECT_TRUE(effect.IsNeutral());

    effect.Color = false;
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Amount, 40);
    EXPECT_EQ(effect.Density, 42);
    EXPECT_TRUE(effect.Color);
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Amount, 40);
}

TEST(FxAddNoise, DescriptorValuesAreTakenClamped)
{
    FxAddNoise effect;
    effect.InitParams(false);
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // The index is the parameter's place in the table: 0 the amount, 1 the density, 2 the colour
    // switch, where 0 means off.
    table->SetValue(0, 500);
    table->SetValue(1, 12);
    table->SetValue(2, 0);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Amount, 100);
    EXPECT_EQ(effect.Density, 12);
    EXPECT_FALSE(effect.Color);
}

TEST(FxAddNoise, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    // This test has no fixture, so it sets up the display and the pixel memory itself before the
    // effect and its panel are made.
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxAddNoise effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    const int& told = counter.calls;
    auto* panel = dynamic_cast<TFxAddNoiseDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Add noise");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Strength:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Density:");
    EXPECT_EQ(std::string(panel->ColorBox->GetCaption().c_str()), "Colored");

    // The refresh sets every control and tells no one.
    effect.Amount = 70;
    effect.Density = 25;
    effect.Color = false;
    effect.UpdatePanel();
    EXPECT_EQ(panel->AmountBar->GetPosition(), 70);
    EXPECT_EQ(panel->AmountEdit->GetPosition(), 70);
    EXPECT_EQ(panel->DensityBar->GetPosition(), 25);
    EXPECT_EQ(panel->DensityEdit->GetPosition(), 25);
    EXPECT_FALSE(panel->ColorBox->GetChecked());
    EXPECT_EQ(told, 0);

    // The controls write the members, the edit follows its bar, and the listener hears of it.
    panel->DensityBar->SetPosition(60);
    EXPECT_EQ(effect.Density, 60);
    EXPECT_EQ(panel->DensityEdit->GetPosition(), 60);
    panel->ColorBox->SetChecked(true);
    EXPECT_TRUE(effect.Color);
    // One call for the bar and one for the box; the edit following its bar adds none.
    EXPECT_EQ(told, 2);

    paneltest::ShowAndShoot(panel, "add-noise-panel.png");
}

} // namespace
