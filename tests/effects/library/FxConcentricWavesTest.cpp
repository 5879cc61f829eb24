// Concentric waves: the nearest-pixel render against vips with the coordinate map of the rings,
// bilinear neighbours of positions just left of or above the picture, the centre kept, the mask
// scaling the displacement, transparency, the same bytes in any tiling, its parameters and panel.
#include "FxConcentricWaves.h"
#include "TFxConcentricWavesDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "OracleTools.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "WaveEffectTesting.h"
#include "window.h"

#include <cmath>
#include <cstdlib>

namespace
{

using wavetest::MapPoint;

// The source position of a pixel as the rings put it, written out from their definition.
MapPoint RingPosition(int x, int y, int w, int h, int wave, int amplitude, unsigned maskByte)
{
    // The centre used for the distance is a whole pixel, while the position returned is built on w
    // * 0.5. For a width of 97 these are 48 and 48.5, so an unmoved pixel lands half a pixel
    // further on and still truncates to itself.
    const int ix = w / 2, iy = h / 2;
    const double d = std::sqrt(double(ix - x) * (ix - x) + double(iy - y) * (iy - y));
    // At the centre the distance is 0 and the division would be 0 / 0. Any finite direction serves
    // there, because the sine of 0 makes the displacement 0 as well.
    const float ux = d == 0 ? 1.0f : float((x - ix) / d);
    const float uy = d == 0 ? 1.0f : float((y - iy) / d);
    // The sine's argument is the distance over a quarter of the wave value, so a wave of 24
    // divides by 6 and its crests lie 2π * 6, about 37.7 pixels, apart.
    const float q = float(wave) * 0.25f;
    // A mask byte of 255 gives the full amplitude and 51 a fifth of it. Keep the float steps as
    // they are: a position close to a whole number can truncate to another pixel when the
    // precision changes.
    const float s = float(std::sin(d / q)) * float(amplitude) * float(maskByte) * (1.0f / 255.0f);
    const float r = float(d) + s;
    return MapPoint{r * ux + float(w) * 0.5f, r * uy + float(h) * 0.5f};
}

// The whole pixel the nearest-pixel render takes: the truncated position when inside, else its own.
MapPoint NearestPixel(MapPoint p, int x, int y, int w, int h)
{
    // The cast truncates towards zero, so a position of -0.458 becomes 0 and counts as inside; the
    // fallback starts only at -1.
    const int X = int(p.x), Y = int(p.y);
    if (X >= 0 && X < w && Y >= 0 && Y < h)
        return MapPoint{float(X), float(Y)};
    return MapPoint{float(x), float(y)};
}

// Pictures are built in the test bodies, after SetUp() has chosen the pixel memory, so no early
// member initialiser is needed here.
class FxConcentricWavesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        effect.InitParams(false);
    }
    FxConcentricWaves effect;
};

// Builds the map of source positions independently of the effect, lets vips fetch the pixels and
// asks for identical bytes. Fractions are removed by NearestPixel() beforehand, so vips has
// nothing to interpolate.
TEST_F(FxConcentricWavesTest, NearestPixelMatchesVipsMapimWithTheRingsCoordinateMap)
{
    REQUIRE_TOOLS("vips");
    struct Case
    {
        int w, h, wave, amplitude;
        bool masked;
    };
    // Even and odd sizes are mixed because the half-pixel offset differs between them. Amplitude
    // 100 on 80 x 81 throws many positions outside and exercises the fallback. The last case
    // repeats the second with a mask.
    const Case cases[] = {{96, 64, 20, 10, false},
                          {97, 63, 7, 25, false},
                          {80, 81, 100, 100, false},
                          {81, 80, 60, 8, false},
                          {97, 63, 7, 25, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " wave " + std::to_string(c.wave) +
                     " amplitude " + std::to_string(c.amplitude) + (c.masked ? " masked" : ""));
        PixMapARGB32 source(GPoint(c.w, c.h));
        tonetest::FillSource(source);
        PixChannel mask(GPoint(c.w, c.h));
        wavetest::FillPartialMask(mask);
        effect.Wave = c.wave;
        effect.Amplitude = c.amplitude;
        effect.HQ = false;
        std::vector<MapPoint> map;
        // Counts the pixels whose source is not their own. Without the check below, a map that
        // moved next to nothing would let an effect that does nothing pass.
        int moved = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                // Without a mask each pixel counts as fully selected, which is byte 255.
                const unsigned m = c.masked ? mask.GetBits()[y * c.w + x] : 255u;
                // A masked-out pixel keeps its own source pixel.
                const MapPoint p = m == 0 ? MapPoint{float(x), float(y)}
                                          : NearestPixel(RingPosition(x, y, c.w, c.h, c.wave, c.amplitude, m),
                                                         x, y, c.w, c.h);
                moved += p.x != float(x) || p.y != float(y);
                // Row by row from the top left, the same order as the pixels compared below.
                map.push_back(p);
            }
        ASSERT_GT(moved, 200);
        const std::vector<uint32_t> theirs = wavetest::VipsMapim(source, map, "concentric-vips");
        ASSERT_FALSE(theirs.empty());
        const std::vector<uint32_t> ours = tonetest::RenderWhole(effect, source, c.masked ? &mask : nullptr);
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], theirs[i]) << "pixel " << i % size_t(c.w) << ", " << i / size_t(c.w);
    }
}

// Left of the picture's first column (or above its first row) by less than a pixel, the bilinear
// sample lies between the outside neighbour, which stands for the pixel itself, and the first
// column (row): it is the first column's colour, nothing of the second's.
TEST_F(FxConcentricWavesTest, PositionsJustOutsideTheFirstColumnOrRowTakeNothingOfTheSecond)
{
    // 32 × 32, wavelength 24: pixel (0, 16) lies 16 from the centre, and sin(16 / 6) × 1 puts its
    // source at x = -0.458; pixel (16, 0) likewise at y = -0.458.
    const int size = 32;
    effect.Wave = 24;
    effect.Amplitude = 1;
    effect.HQ = true;
    const MapPoint left = RingPosition(0, 16, size, size, 24, 1, 255);
    // Guards the geometry the test depends on: the position must be outside by less than a pixel,
    // yet far enough that a wrong neighbour would visibly change the colour.
    ASSERT_GT(left.x, -1.0f);
    ASSERT_LT(left.x, -0.25f);
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "first row" : "first column");
        PixMapARGB32 source(GPoint(size, size));
        // Black in the first column or row and white elsewhere, all opaque, so the smallest share
        // taken from the second one lightens the result.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                *source.GetPixelPtr(x, y) = (vertical ? y : x) == 0 ? 0xFF000000u : 0xFFFFFFFFu;
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
        // Pixel (16, 0) has index 16, and pixel (0, 16) has index 16 * 32 = 512.
        const int i = vertical ? 16 : 16 * size;
        EXPECT_EQ(out[size_t(i)], 0xFF000000u);
    }
}

// At the centre the sine is 0, so no amplitude can move the pixel. The sizes are even because only
// then is w * 0.5 the whole pixel w / 2; an odd size puts the position between pixels. The 2 x 2
// picture, with its centre at index 3, is the smallest case.
TEST_F(FxConcentricWavesTest, CentrePixelOfEvenSizedPicturesIsKept)
{
    for (const GPoint size : {GPoint(64, 48), GPoint(2, 2), GPoint(100, 30)})
        for (bool hq : {false, true})
            for (int amplitude : {1, 50, 100})
            {
                PixMapARGB32 source(size);
                tonetest::FillSource(source);
                uint32_t* s = reinterpret_cast<uint32_t*>(source.GetBits());
                const size_t centre = size_t(size.y / 2) * size_t(size.x) + size_t(size.x / 2);
                // Made opaque so that the comparison does not depend on how the colour of a
                // transparent pixel is treated.
                s[centre] |= 0xFF000000u;
                effect.Amplitude = amplitude;
                effect.Wave = 13;
                effect.HQ = hq;
                EXPECT_EQ(tonetest::RenderWhole(effect, source, nullptr)[centre], s[centre])
                    << size.x << "x" << size.y << " hq " << hq << " amplitude " << amplitude;
            }
}

// Renders the same picture with and without the mask. Zero bytes must return the source exactly,
// and bytes from 1 to 199 must often give a pixel other than the unmasked render.
TEST_F(FxConcentricWavesTest, MaskZeroLeavesThePixelAndTheMaskScalesTheDisplacement)
{
    PixMapARGB32 source(GPoint(120, 90));
    tonetest::FillSource(source);
    PixChannel mask(GPoint(120, 90));
    wavetest::FillPartialMask(mask);
    effect.Wave = 11;
    effect.Amplitude = 40;
    for (bool hq : {false, true})
    {
        effect.HQ = hq;
        const std::vector<uint32_t> in = tonetest::Pixels(source);
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, &mask);
        const std::vector<uint32_t> full = tonetest::RenderWhole(effect, source, nullptr);
        int zeros = 0, differing = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            if (mask.GetBits()[i] == 0)
            {
                ++zeros;
                ASSERT_EQ(out[i], in[i]) << "pixel " << i;
            }
            else if (mask.GetBits()[i] < 200)
                differing += out[i] != full[i];
        }
        // Makes sure the mask really contained zeros, as the equality inside the loop would
        // otherwise never have run.
        EXPECT_GT(zeros, 0);
        // A partial mask byte moves the pixel less far than a full one.
        EXPECT_GT(differing, 100);
    }
}

TEST_F(FxConcentricWavesTest, TransparentNeighboursNeitherDarkenNorShowThroughAndAllTransparentStaysClear)
{
    // One colour, opaque, with a transparent block whose colour bytes are black.
    PixMapARGB32 source(GPoint(80, 60));
    // The clear block is 20 x 20 and its words are 0, so its colour bytes would darken any average
    // not weighted by alpha. An even mix with the opaque colour must keep 0x3080C0 at about half
    // alpha and not become 0x184060.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            *source.GetPixelPtr(x, y) = (x >= 10 && x < 30 && y >= 10 && y < 30) ? 0u : 0xFF3080C0u;
    effect.Wave = 9;
    effect.Amplitude = 30;
    effect.HQ = true;
    const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
    int clear = 0, partial = 0;
    for (uint32_t p : out)
    {
        // A fully clear result must be 0 in all four bytes; it has no colour to compare, so it
        // skips the check below.
        if (p == 0)
        {
            ++clear;
            continue;
        }
        // The colour of the opaque neighbours, never blended towards the transparent black.
        ASSERT_EQ(p & 0xFFFFFF, 0x3080C0u) << std::hex << p;
        partial += (p >> 24) != 0xFF;
    }
    // Both kinds of pixel must occur: clear ones from within the block, and partly transparent
    // ones from its edge, where the blending is actually put to the test.
    EXPECT_GT(clear, 100);
    EXPECT_GT(partial, 0);
}

// Each pixel's position depends on the centre of the whole picture, so a render that measured from
// the centre of its tile would differ here.
TEST_F(FxConcentricWavesTest, SameBytesWholeInHalvesTilesAndRowsAndForACopy)
{
    PixMapARGB32 source(GPoint(150, 131));
    tonetest::FillSource(source);
    PixChannel mask(GPoint(150, 131));
    wavetest::FillPartialMask(mask);
    effect.Wave = 17;
    effect.Amplitude = 60;
    for (bool hq : {false, true})
    {
        SCOPED_TRACE(hq ? "high quality" : "nearest");
        effect.HQ = hq;
        wavetest::CheckTiling(effect, source, nullptr);
        wavetest::CheckTiling(effect, source, &mask);
        // A new object for each quality setting, so nothing can carry over from the first pass.
        std::unique_ptr<Effect> copy = colourcheck::Make(kEffectIdConcentricWaves);
        ASSERT_NE(copy, nullptr);
        tonetest::CheckCopyRendersAlike(effect, *copy, source);
    }
}

TEST_F(FxConcentricWavesTest, ParametersNeutralDescriptorsAndStoredSetsClamped)
{
    EXPECT_EQ(effect.Wave, 20);
    EXPECT_EQ(effect.Amplitude, 10);
    EXPECT_TRUE(effect.HQ);
    EXPECT_FALSE(effect.IsNeutral());
    // The sine never exceeds 1, so a pixel moves by no more than the amplitude, and the expected
    // margin is the default amplitude of 10.
    EXPECT_EQ(effect.GetMargin(nullptr), std::make_pair(10, 10));
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    const std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->ToBytes().size(), 248u);

    struct Stored
    {
        int wave, amplitude, wantWave, wantAmplitude;
    };
    // The wave is held to 1 to 100 and the amplitude to 0 to 100. The wave's lower limit is 1
    // because 0 would make the divisor of the sine's argument 0.
    for (const Stored& s : {Stored{0, -5, 1, 0}, Stored{-100, 1000, 1, 100}, Stored{500, 50, 100, 50}})
    {
        GParamSet params;
        params.SetInt("Wave", s.wave);
        params.SetInt("Amplitude", s.amplitude);
        params.SetBool("HQ", false);
        effect.LoadParamsFromSet(params);
        EXPECT_EQ(effect.Wave, s.wantWave);
        EXPECT_EQ(effect.Amplitude, s.wantAmplitude);
        EXPECT_FALSE(effect.HQ);
    }
    // The smallest wavelength renders without dividing by zero.
    PixMapARGB32 source(GPoint(40, 30));
    tonetest::FillSource(source);
    // Set directly, at the smallest wave and largest amplitude; a quarter of 1 still leaves 0.25
    // to divide by. The render must return all 40 * 30 = 1200 pixels.
    effect.Wave = 1;
    effect.Amplitude = 100;
    EXPECT_EQ(tonetest::RenderWhole(effect, source, nullptr).size(), 1200u);
}

// Follows the values both ways: UpdatePanel() brings the parameters into the controls, then each
// control is changed and the effect read back. The bar and the edit of one parameter must also
// keep each other in step.
TEST(FxConcentricWavesPanel, ControlsFollowTheParametersAndSetThem)
{
    testenv::UsePixelMemory();
    paneltest::UseLightHeadlessDisplay();
    FxConcentricWaves effect;
    effect.InitParams(false);
    TForm* form = effect.GetPanel();
    ASSERT_NE(form, nullptr);
    auto* panel = dynamic_cast<TFxConcentricWavesDlg*>(form);
    ASSERT_NE(panel, nullptr);
    effect.UpdatePanel();
    EXPECT_EQ(panel->WaveBar->GetPosition(), 20);
    EXPECT_EQ(panel->AmpEdit->GetPosition(), 10);
    EXPECT_TRUE(panel->HQBox->GetChecked());
    // Moving the bar runs its handler without help, unlike the edit below, whose OnChange is
    // called explicitly.
    panel->WaveBar->SetPosition(55);
    EXPECT_EQ(effect.Wave, 55);
    EXPECT_EQ(panel->WaveEdit->GetPosition(), 55);
    // As typed: the edit's handler acts on every change.
    panel->AmpEdit->SetPosition(33);
    panel->AmpEdit->OnChange(panel->AmpEdit);
    EXPECT_EQ(effect.Amplitude, 33);
    EXPECT_EQ(panel->AmpBar->GetPosition(), 33);
    panel->HQBox->SetChecked(false);
    EXPECT_FALSE(effect.HQ);
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Wavelength:");
    EXPECT_EQ(std::string(panel->HQBox->GetCaption().c_str()), "High quality");

    paneltest::ShowAndShoot(panel, "concentric-waves-panel.png");
}

} // namespace
