// The unsharp mask effect: flat areas kept exactly at every level and radius, the written
// algorithm followed on a photo, small and large radii, the threshold per channel, ImageMagick's
// unsharp mask, the mask, alpha, tilings, a copy, its parameters, table and panel.
#include "FxUnsharpMask.h"
#include "TFxUnsharpMaskDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "NeighbourhoodTesting.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace
{

using tonetest::FillMask;
using tonetest::FillSource;
using tonetest::RenderWhole;

int Channel(uint32_t colour, int shift)
{
    return int(colour >> shift & 0xFF);
}

class FxUnsharpMaskTest : public ::testing::Test
{
  protected:
    void SetUp() override { effect.InitParams(false); }
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxUnsharpMask effect;
};

TEST_F(FxUnsharpMaskTest, FlatAreasStayExactlyAsTheyAre)
{
    PixMapARGB32 blocks(GPoint(303, 251));
    neighbourtest::FillBlocks(blocks, 100, 80);
    for (const float sigma : {1.0f, 2.0f, 4.5f, 13.0f, 30.0f})
    {
        effect.Sigma = sigma;
        const int reach = int(sigma + 0.001f);
        const std::vector<uint32_t> out = RenderWhole(effect, blocks, nullptr);
        int flat = 0;
        for (int y = 0; y < blocks.GetHeight(); ++y)
            for (int x = 0; x < blocks.GetWidth(); ++x)
                if (neighbourtest::FlatAround(blocks, x, y, reach))
                {
                    ++flat;
                    ASSERT_EQ(out[size_t(y * 303 + x)] & 0xFFFFFF, *blocks.GetPixelPtr(x, y) & 0xFFFFFF)
                        << x << "," << y << " sigma " << sigma;
                }
        EXPECT_GT(flat, 0) << sigma;
        // A picture of one colour, however small, keeps it everywhere.
        for (const GPoint size : {GPoint(1, 1), GPoint(2, 40), GPoint(40, 3)})
        {
            PixMapARGB32 one(size);
            for (int i = 0; i < size.x * size.y; ++i)
                reinterpret_cast<uint32_t*>(one.GetBits())[i] = 0xFFFE0180u;
            for (const uint32_t c : RenderWhole(effect, one, nullptr))
                ASSERT_EQ(c & 0xFFFFFF, 0xFE0180u) << sigma;
        }
    }
}

// Every level keeps its value in a flat area at every radius: the float sums of a flat area fall
// short of it by less than the tolerance the blur is truncated after.
TEST_F(FxUnsharpMaskTest, EveryLevelStaysFlatAtEveryRadius)
{
    PixMapARGB32 flat(GPoint(3, 2));
    for (int radius = 1; radius <= 30; ++radius)
    {
        effect.Sigma = float(radius);
        for (int v = 0; v < 256; v += 3)
        {
            const uint32_t colour =
                uint32_t(v) << 16 | uint32_t(std::min(v + 1, 255)) << 8 | uint32_t(std::min(v + 2, 255));
            for (int i = 0; i < 6; ++i)
                reinterpret_cast<uint32_t*>(flat.GetBits())[i] = 0xFF000000u | colour;
            for (const uint32_t c : RenderWhole(effect, flat, nullptr))
                ASSERT_EQ(c & 0xFFFFFF, colour) << "radius " << radius << " level " << v;
        }
    }
}

// The algorithm as written down, in double precision: the Gaussian table of 1024 entries, the
// kernel sampled at trunc(j / n * 1024), each column's weighted sum, then the row's, divided by the
// square of the weights' sum and truncated.
std::vector<uint32_t> Transcription(const PixMapARGB32& source, float sigma, int threshold)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    const int R = int(sigma + 0.001f), n = 2 * R + 1;
    double g[1024];
    for (int i = 0; i < 1024; ++i)
    {
        const double x = i * 6.6 / 1024 - 3.3;
        g[i] = std::exp(-x * x / 2) * 0.15915494309189535;
    }
    std::vector<double> k(static_cast<size_t>(n));
    double S = 0;
    for (int j = 0; j < n; ++j)
    {
        k[size_t(j)] = g[int(double(j) / double(n) * 1024)];
        S += k[size_t(j)];
    }
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    std::vector<double> columns(size_t(w + 2 * R) * 3);
    for (int y = 0; y < h; ++y)
    {
        for (int c = -R; c < w + R; ++c)
            for (int ch = 0; ch < 3; ++ch)
            {
                double sum = 0;
                for (int t = 0; t < n; ++t)
                    sum += k[size_t(t)] * Channel(*source.GetPixelPtr(std::clamp(c, 0, w - 1),
                                                                      std::clamp(y - R + t, 0, h - 1)),
                                                  8 * ch);
                columns[size_t(c + R) * 3 + size_t(ch)] = sum;
            }
        for (int x = 0; x < w; ++x)
        {
            const uint32_t s = *source.GetPixelPtr(x, y);
            uint32_t result = 0;
            for (int ch = 0; ch < 3; ++ch)
            {
                double sum = 0;
                for (int t = 0; t < n; ++t)
                    sum += columns[size_t(x + t) * 3 + size_t(ch)] * k[size_t(t)];
                const int b = S * S <= 0.001 ? 0 : int(sum / (S * S));
                const int v = Channel(s, 8 * ch), d = b - v;
                int o = v;
                if (std::abs(d) > threshold)
                    o = std::clamp(d > 0 ? v - d + threshold : v - d - threshold, 0, 255);
                result |= uint32_t(o) << (8 * ch);
            }
            out[size_t(y * w + x)] = result;
        }
    }
    return out;
}

// How far the effect lies from the transcription: values that differ, and the largest difference.
struct Departure
{
    long differing = 0;
    int largest = 0;
};

Departure Compare(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& written)
{
    Departure d;
    for (size_t i = 0; i < ours.size(); ++i)
        for (int ch = 0; ch < 3; ++ch)
        {
            const int delta = std::abs(Channel(ours[i], 8 * ch) - Channel(written[i], 8 * ch));
            d.differing += delta != 0;
            d.largest = std::max(d.largest, delta);
        }
    return d;
}

// The kernel leans half a slice to the left, as the sampled table makes it: the result follows the
// transcription on a photo and on noise, one level off for the rare values whose blur the
// transcription truncates from just below a whole number (a float sum lands on or above it).
TEST_F(FxUnsharpMaskTest, FollowsTheWrittenAlgorithmOnAPhotoAndOnNoise)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("unsharp-photo");
    int status = -1;
    testenv::RunCommand("convert-im6.q16 rose: -resize 300% -depth 8 rgb:" + dir + "rose.raw", &status);
    ASSERT_EQ(status, 0);
    const std::string raw = testenv::ReadFile(dir + "rose.raw");
    const int w = 210, h = 138;
    ASSERT_EQ(raw.size(), size_t(w * h * 3));
    PixMapARGB32 photo(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + (y * w + x) * 3;
            *photo.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    PixMapARGB32 noise(GPoint(97, 61));
    FillSource(noise);
    for (const PixMapARGB32* picture : {&photo, &noise})
        for (const float sigma : {1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 30.0f})
            for (const int threshold : {0, 12})
            {
                effect.Sigma = sigma;
                effect.Threshold = threshold;
                const Departure d = Compare(RenderWhole(effect, *picture, nullptr),
                                            Transcription(*picture, sigma, threshold));
                const long values = long(picture->GetWidth()) * picture->GetHeight() * 3;
                SCOPED_TRACE(testing::Message() << (picture == &photo ? "photo" : "noise") << " sigma "
                                                << sigma << " threshold " << threshold);
                EXPECT_LE(d.largest, 1);
                EXPECT_LE(d.differing, values / 200);
                if (picture == &photo)
                    std::printf("photo, radius %g, threshold %d: %ld of %ld values differ from the written "
                                "algorithm (%.3f%%), by at most %d\n",
                                double(sigma), threshold, d.differing, values,
                                100.0 * double(d.differing) / double(values), d.largest);
            }
}

TEST(FxUnsharpMask, TheKernelSamplesTheGaussianTableWhereEachSliceBegins)
{
    for (const int radius : {1, 2, 5, 30})
    {
        const int n = 2 * radius + 1;
        const std::vector<float> kernel = FxUnsharpMask::MakeKernel(radius);
        ASSERT_EQ(int(kernel.size()), n);
        std::vector<double> sampled(static_cast<size_t>(n));
        double sum = 0;
        for (int j = 0; j < n; ++j)
        {
            const double x = int(double(j) / n * 1024) * 6.6 / 1024 - 3.3;
            sampled[size_t(j)] = std::exp(-x * x / 2);
            sum += sampled[size_t(j)];
        }
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(kernel[size_t(j)], sampled[size_t(j)] / sum, 1e-7) << radius << " tap " << j;
        // Not symmetric: the first tap sits at -3.3, the last short of +3.3.
        EXPECT_LT(kernel.front(), kernel.back()) << radius;
    }
}

// Radii below one pixel blur nothing, so nothing changes; radii beyond the range are held at its
// end.
TEST_F(FxUnsharpMaskTest, RadiiBelowOneChangeNothingAndLargeOnesAreHeld)
{
    PixMapARGB32 source(GPoint(120, 90));
    FillSource(source);
    const std::vector<uint32_t> in = tonetest::Pixels(source);
    for (const float sigma : {0.001f, 0.5f, 0.998f})
    {
        GParamSet params;
        params.SetFloat("Sigma", sigma);
        params.SetInt("Threshold", 0);
        effect.LoadParamsFromSet(params);
        ASSERT_FALSE(effect.IsNeutral());
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << "sigma " << sigma << " pixel " << i;
    }
    effect.Sigma = 30.0f;
    const std::vector<uint32_t> largest = RenderWhole(effect, source, nullptr);
    for (const float sigma : {31.0f, 200.0f, 1e9f, std::numeric_limits<float>::infinity()})
    {
        effect.Sigma = sigma;
        EXPECT_EQ(RenderWhole(effect, source, nullptr), largest) << sigma;
        GParamSet params;
        params.SetFloat("Sigma", sigma);
        effect.LoadParamsFromSet(params);
        EXPECT_EQ(effect.Sigma, 30.0f) << sigma;
    }
}

// The blur of each channel, read back from the render with threshold 0 (2s - b), decides the
// renders with other thresholds: only channels differing from their blur by more than the
// threshold move, by the difference beyond it.
TEST_F(FxUnsharpMaskTest, TheThresholdActsOnEachChannelAlone)
{
    PixMapARGB32 source(GPoint(150, 100));
    FillSource(source);
    const std::vector<uint32_t> in = tonetest::Pixels(source);
    effect.Sigma = 3.0f;
    effect.Threshold = 0;
    const std::vector<uint32_t> plain = RenderWhole(effect, source, nullptr);
    for (const int threshold : {1, 20, 90, 255})
    {
        effect.Threshold = threshold;
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        int checked = 0, kept = 0, moved = 0;
        for (size_t i = 0; i < out.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int s = Channel(in[i], shift), sharpened = Channel(plain[i], shift);
                if (sharpened == 0 || sharpened == 255)
                    continue; // clamped: the blur cannot be read back
                ++checked;
                const int d = s - sharpened; // the blur minus s
                int want = s;
                if (d > threshold)
                    want = std::clamp(s - d + threshold, 0, 255);
                else if (d < -threshold)
                    want = std::clamp(s - d - threshold, 0, 255);
                ASSERT_EQ(Channel(out[i], shift), want)
                    << "pixel " << i << " shift " << shift << " threshold " << threshold;
                kept += want == s;
                moved += want != s;
            }
        EXPECT_GT(checked, int(out.size()));
        EXPECT_GT(kept, 0) << threshold;
        if (threshold < 255)
        {
            EXPECT_GT(moved, 0) << threshold;
        }
        else
        {
            // Threshold 255 leaves every pixel, clamped or not, as it was.
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << i;
        }
    }
}

TEST_F(FxUnsharpMaskTest, TilingsMaskAlphaAndACopy)
{
    PixMapARGB32 source(GPoint(tonetest::kWidth, tonetest::kHeight));
    FillSource(source);
    PixChannel mask(source.GetSize());
    FillMask(mask);
    for (const auto& [sigma, threshold] : {std::pair{2.0f, 0}, std::pair{11.0f, 30}})
    {
        SCOPED_TRACE(sigma);
        effect.Sigma = sigma;
        effect.Threshold = threshold;
        neighbourtest::CheckTilings(effect, source, nullptr);
        neighbourtest::CheckTilings(effect, source, &mask);
        neighbourtest::CheckMaskAndAlpha(effect, source, mask, [](uint32_t c) { return c; });
        std::unique_ptr<Effect> copy = colourcheck::Make(kEffectIdUnsharpMask);
        ASSERT_NE(copy, nullptr);
        tonetest::CheckCopyRendersAlike(effect, *copy, source);
    }
}

TEST_F(FxUnsharpMaskTest, ProgressAndCancel)
{
    colourcheck::CheckRowProgress<FxUnsharpMask>([](FxUnsharpMask& e) { e.Sigma = 2.0f; });
}

// A picture of flat blocks with one block of noise, as PPM bytes and as a map.
void MakeTestPicture(PixMapARGB32& map, std::string& ppm)
{
    neighbourtest::FillBlocks(map, 80, 60);
    uint32_t state = 99;
    for (int y = 60; y < 120; ++y)
        for (int x = 80; x < 160; ++x)
        {
            state = state * 1664525u + 1013904223u;
            *map.GetPixelPtr(x, y) = 0xFF000000u | (state >> 8 & 0xFFFFFF);
        }
    const int w = map.GetWidth(), h = map.GetHeight();
    ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t c = *map.GetPixelPtr(x, y);
            ppm += char(c >> 16 & 0xFF);
            ppm += char(c >> 8 & 0xFF);
            ppm += char(c & 0xFF);
        }
}

// ImageMagick's unsharp mask with amount 1 and threshold 0 is 2s - blur too; our radius R spans
// 3.3 standard deviations each way over 2R + 1 taps, so its standard deviation is (2R + 1) / 6.6.
// Their rounding and kernel length differ from ours: close on the whole, equal on flat areas.
TEST_F(FxUnsharpMaskTest, CloseToImageMagicksUnsharpMask)
{
    const int kW = 240, kH = 180;
    REQUIRE_TOOLS("convert-im6.q16");
    PixMapARGB32 picture(GPoint(kW, kH));
    std::string ppm;
    MakeTestPicture(picture, ppm);
    const std::string path = testenv::MakeScratchDir("unsharp-im") + "blocks.ppm";
    ASSERT_TRUE(testenv::WriteFile(path, ppm));
    for (const int radius : {1, 2, 5})
    {
        const double deviation = (2 * radius + 1) / 6.6;
        SCOPED_TRACE(radius);
        effect.Sigma = float(radius);
        effect.Threshold = 0;
        const std::vector<uint32_t> ours = RenderWhole(effect, picture, nullptr);
        const std::string theirs = tonetest::ImageMagickRgb(
            tonetest::Quote(path), "-unsharp 0x" + std::to_string(deviation) + "+1+0");
        ASSERT_EQ(theirs.size(), ours.size() * 3);
        long long total = 0;
        int flat = 0, changed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                const size_t i = size_t(y * kW + x);
                const bool isFlat = neighbourtest::FlatAround(picture, x, y, 3 * radius + 4);
                flat += isFlat;
                changed += (ours[i] & 0xFFFFFF) != (*picture.GetPixelPtr(x, y) & 0xFFFFFF);
                for (int ch = 0; ch < 3; ++ch)
                {
                    const int mine = Channel(ours[i], 16 - 8 * ch);
                    const int im = (unsigned char)theirs[i * 3 + size_t(ch)];
                    if (isFlat)
                    {
                        ASSERT_EQ(mine, im) << x << "," << y;
                    }
                    total += std::abs(mine - im);
                }
            }
        EXPECT_GT(flat, kW * kH / 4);
        EXPECT_GT(changed, kW * kH / 10);
        const double mean = double(total) / (double(kW) * kH * 3.0);
        EXPECT_LT(mean, 3.0);
        std::printf("radius %d: mean absolute difference from ImageMagick %.3f\n", radius, mean);
    }
}

TEST(FxUnsharpMask, ParametersNamesTableAndNeutral)
{
    std::unique_ptr<Effect> made = colourcheck::Make(kEffectIdUnsharpMask);
    ASSERT_NE(made, nullptr);
    auto& effect = dynamic_cast<FxUnsharpMask&>(*made);
    EXPECT_EQ(effect.Sigma, 2.0f);
    EXPECT_EQ(effect.Threshold, 0);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 0));
    EXPECT_FALSE(effect.IsNeutral());

    GParamSet params;
    params.SetFloat("Sigma", -4.0f);
    params.SetInt("Threshold", 900);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Sigma, 0.0f);
    EXPECT_EQ(effect.Threshold, 255);
    EXPECT_TRUE(effect.IsNeutral());
    effect.Sigma = 7.0f;
    effect.Threshold = 12;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxUnsharpMask other;
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Sigma, 7.0f);
    EXPECT_EQ(other.Threshold, 12);

    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.Threshold, 0);
    effect.Sigma = 3.0f;
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Sigma, 3.0f);

    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    table->SetValue(0, 45);
    table->SetValue(1, 17);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Sigma, 30.0f);
    EXPECT_EQ(effect.Threshold, 17);
    const std::string read = colourcheck::TableAsReadByScript(effect);
    const size_t firstLine = read.find('\n');
    ASSERT_NE(firstLine, std::string::npos) << read;
    EXPECT_NE(read.find("version=1 id=12 count=2"), std::string::npos) << read;
    EXPECT_EQ(read.substr(firstLine + 1), "int 0 30 2 Radius\nint 0 255 0 Threshold\n");
}

TEST(FxUnsharpMask, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxUnsharpMask effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxUnsharpMaskDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Unsharp mask");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Radius:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Threshold:");
    EXPECT_EQ(panel->ValueBar->GetMax(), 30);
    EXPECT_EQ(panel->ThresBar->GetMax(), 255);

    // The refresh shows the radius cut to a whole number, and tells no one.
    effect.Sigma = 6.7f;
    effect.Threshold = 40;
    effect.UpdatePanel();
    EXPECT_EQ(panel->ValueBar->GetPosition(), 6);
    EXPECT_EQ(panel->ValueEdit->GetPosition(), 6);
    EXPECT_EQ(panel->ThresBar->GetPosition(), 40);
    EXPECT_EQ(panel->ThresEdit->GetPosition(), 40);
    EXPECT_EQ(counter.calls, 0);

    panel->ValueBar->SetPosition(9);
    EXPECT_EQ(effect.Sigma, 9.0f);
    EXPECT_EQ(panel->ValueEdit->GetPosition(), 9);
    panel->ThresBar->SetPosition(100);
    EXPECT_EQ(effect.Threshold, 100);
    EXPECT_EQ(panel->ThresEdit->GetPosition(), 100);
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "unsharp-mask-panel.png");
}

} // namespace
