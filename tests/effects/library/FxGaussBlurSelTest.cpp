// The selective Gaussian blur: each channel the weighted average of the neighbours within the
// threshold, the same bytes in any tiling, edges kept per channel, radii kept within the weight
// table, progress for large windows, its parameters, table and panel.
#include "FxGaussBlurSel.h"
#include "TFxGaussBlurSelDlg.h"

#include "BlurTesting.h"
#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{

using namespace blurtest;

// The channels of (x, y) averaged over the (2R - 1)² window from the definition.
uint32_t SelectiveReference(const PixMapARGB32& source, int x, int y, int radius, int threshold)
{
    // The weight is exp(d² / q) with q = -2s², where s is the radius divided by 3.3. For radius 4,
    // s is about 1.21 and q about -2.94, so a direct neighbour weighs about 0.71 against 1 for the
    // pixel itself.
    const int w = source.GetWidth(), h = source.GetHeight();
    const float s = float(radius) / 3.3f;
    const float q = -2.0f * s * s;
    const uint32_t own = At(source, x, y);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
    {
        const int mine = int(own >> (8 * c) & 0xFF);
        double weight = 0, sum = 0;
        // The window reaches radius - 1 pixels to each side: radius 4 gives offsets -3 to 3,
        // radius 1 just the pixel itself. For radius 0 the loop does not run at all.
        for (int dx = -(radius - 1); dx <= radius - 1; ++dx)
            for (int dy = -(radius - 1); dy <= radius - 1; ++dy)
            {
                // Neighbours outside the picture are left out of both sums, so the average is
                // taken over what remains and the border does not darken.
                if (x + dx < 0 || x + dx >= w || y + dy < 0 || y + dy >= h)
                    continue;
                const int n = int(At(source, x + dx, y + dy) >> (8 * c) & 0xFF);
                // The test is made per channel, so a neighbour can count for green and be left out
                // for red. A difference equal to the threshold still counts: with 100 and a
                // threshold of 40, 140 is in and 141 is out.
                if (std::abs(mine - n) > threshold)
                    continue;
                const double k = std::exp(double(dx * dx + dy * dy) / double(q));
                weight += k;
                sum += k * n;
            }
        // The average is truncated. The small addition keeps one that is a whole number on paper,
        // but comes out a hair below it in floating point, from losing a level. With no weight at
        // all the channel keeps its own value.
        out |= uint32_t(weight > 0 ? int(sum / weight + 1e-9) : mine) << (8 * c);
    }
    return out;
}

// Fixture that gives each rendering test an effect with default parameters; the pictures are made
// in the tests because their sizes differ.
class FxGaussBlurSelTest : public ::testing::Test
{
  protected:
    void SetUp() override { effect.InitParams(false); }

    // Declared before the effect so that UsePixelMemory has run when the effect is constructed.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxGaussBlurSel effect;
};

TEST_F(FxGaussBlurSelTest, EveryChannelTheAverageOfItsNeighboursWithinTheThreshold)
{
    // The cases cover different limits. Threshold 255 lets in all neighbours, which leaves a plain
    // blur. Radius 20 reaches 19 rows up and down, so in a picture 33 rows high every window is
    // cut by a border.
    const struct
    {
        int w, h, radius, threshold;
    } cases[] = {{150, 131, 4, 40}, {150, 131, 2, 255}, {120, 90, 7, 10}, {45, 33, 20, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + " threshold " + std::to_string(c.threshold));
        PixMapARGB32 source(GPoint(c.w, c.h));
        FillScene(source);
        PixChannel mask(GPoint(c.w, c.h));
        tonetest::FillMask(mask);
        effect.Sigma = float(c.radius);
        effect.Threshold = c.threshold;
        // The constant factor of the weights cancels; the average may differ by a rounding.
        CheckBlur(
            effect, source, mask,
            [&](int x, int y) { return SelectiveReference(source, x, y, c.radius, c.threshold); }, 1);
    }
}

TEST_F(FxGaussBlurSelTest, EdgesKeptPerChannelAndARadiusOfOneChangesNothing)
{
    // Red jumps from 0 to 255 in stripes, green is a smooth area with small noise.
    const int w = 80, h = 50;
    PixMapARGB32 source(GPoint(w, h));
    uint32_t state = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The unsigned arithmetic wraps by definition, which makes the noise the same on each
            // run. The top four bits give 0 to 15, so green lies between 100 and 115.
            state = state * 1664525u + 1013904223u;
            const uint32_t red = (x / 10) % 2 ? 255u : 0u;
            *source.GetPixelPtr(x, y) = 0xFF000000u | red << 16 | (100u + (state >> 28)) << 8 | 0x40u;
        }
    const std::vector<uint32_t> in = Pixels(source);
    // The threshold of 40 sits between the two kinds of difference: green noise of at most 15 is
    // averaged, a red jump of 255 is not. Red must therefore come out unchanged even right beside
    // a stripe.
    effect.Sigma = 5.0f;
    effect.Threshold = 40;
    std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    int smoothed = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ(out[i] >> 16 & 0xFF, in[i] >> 16 & 0xFF) << "red edge at " << i;
        // Averaging equal values must return that value; an average truncated just below it would
        // give 0x3F.
        ASSERT_EQ(out[i] & 0xFF, 0x40u) << "flat blue at " << i;
        smoothed += (out[i] >> 8 & 0xFF) != (in[i] >> 8 & 0xFF);
    }
    EXPECT_GT(smoothed, w * h / 2);

    // The window is now the pixel alone, yet the effect does not count as neutral, so the picture
    // really goes through the render. Threshold 255 makes sure that the radius, and not the
    // threshold, keeps it unchanged.
    effect.Sigma = 1.0f;
    EXPECT_FALSE(effect.IsNeutral());
    effect.Threshold = 255;
    out = RenderWhole(effect, source, nullptr);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << i;
}

TEST_F(FxGaussBlurSelTest, RadiiBeyondTheWeightTableAreKeptWithinIt)
{
    PixMapARGB32 source(GPoint(50, 44));
    FillScene(source);
    effect.Threshold = 80;
    effect.Sigma = 20.0f;
    const std::vector<uint32_t> largest = RenderWhole(effect, source, nullptr);
    // The field is set directly, past the clamping done on loading, so the render itself has to
    // keep the radius at 20.
    for (float sigma : {21.0f, 64.0f, 1e9f})
    {
        effect.Sigma = sigma;
        EXPECT_EQ(RenderWhole(effect, source, nullptr), largest) << sigma;
    }
    // Two 8-bit levels differ by at most 255, so a threshold beyond that can let in nothing more.
    effect.Threshold = 900;
    EXPECT_EQ(RenderWhole(effect, source, nullptr),
              [&]
              {
                  effect.Threshold = 255;
                  return RenderWhole(effect, source, nullptr);
              }());

    GParamSet params;
    params.SetFloat("Sigma", 35.0f);
    params.SetInt("Threshold", 300);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Sigma, 20.0f);
    EXPECT_EQ(effect.Threshold, 255);
    params.SetFloat("Sigma", -1.0f);
    params.SetInt("Threshold", -7);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Sigma, 0.0f);
    EXPECT_EQ(effect.Threshold, 0);
    EXPECT_TRUE(effect.IsNeutral());
}

TEST_F(FxGaussBlurSelTest, LargeWindowsReportProgressForSmallerRectangles)
{
    PixMapARGB32 source(GPoint(200, 200));
    FillScene(source);
    PixMapARGB32 destination(GPoint(200, 200));
    colourcheck::CountingProgress<FxGaussBlurSel> counting;
    counting.InitParams(false);
    counting.Sigma = 4.0f; // 160000 / (5 / 5 + 1) = 80000 pixels
    // The rectangle has 10000 pixels, below the 80000 for this radius, so no progress is begun.
    EXPECT_EQ(counting.Apply(GRect(0, 0, 100, 100), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(counting.begins, 0);
    counting.Sigma = 20.0f; // 160000 / (21 / 5 + 1) = 32000 pixels
    // 40000 pixels exceed the 32000 for this radius, though they would have stayed below the 80000
    // of the smaller one. The larger window is what brings the limit down.
    EXPECT_EQ(counting.Apply(GRect(0, 0, 200, 200), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(counting.begins, 1);
    // The total is the number of rows less one.
    EXPECT_EQ(counting.lastTotal, 199u);
    colourcheck::CheckRowProgress<FxGaussBlurSel>([](FxGaussBlurSel& fx) { fx.Sigma = 2.0f; });
}

TEST(FxGaussBlurSel, ParametersNamesAndTable)
{
    testenv::UsePixelMemory();
    FxGaussBlurSel effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.Sigma, 4.0f);
    EXPECT_EQ(effect.Threshold, 40);
    // The radius alone decides neutrality: it is what changes here, while the threshold keeps its
    // 40.
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.Threshold, 40);

    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    table->SetValue(0, 33);
    // Zero becomes 1 on this path, whereas loading from a parameter set accepts a threshold of 0.
    table->SetValue(1, 0);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Sigma, 20.0f);
    EXPECT_EQ(effect.Threshold, 1);
    // The third number on a line is the default, not the current value: the effect holds 20 and 1
    // at this point, the table says 4 and 40.
    EXPECT_EQ(tonetest::ReadDescriptors(effect, "gauss-sel-table"), "size=176 version=1 id=14 count=2\n"
                                                                    "int 0 20 4 Radius\n"
                                                                    "int 1 255 40 Threshold\n");
}

TEST(FxGaussBlurSel, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxGaussBlurSel effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxGaussBlurSelDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Gaussian blur (smart)");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Radius:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Threshold:");
    EXPECT_EQ(panel->ValueBar->GetMax(), 20);
    EXPECT_EQ(panel->ThresBar->GetMax(), 255);

    // The controls hold whole numbers, so 6.9 is cut to 6 and not rounded to 7. Filling them must
    // not report a change.
    effect.Sigma = 6.9f;
    effect.Threshold = 120;
    effect.UpdatePanel();
    EXPECT_EQ(panel->ValueBar->GetPosition(), 6);
    EXPECT_EQ(panel->ValueEdit->GetPosition(), 6);
    EXPECT_EQ(panel->ThresBar->GetPosition(), 120);
    EXPECT_EQ(panel->ThresEdit->GetPosition(), 120);
    EXPECT_EQ(counter.calls, 0);

    // Moving the bar sets the effect and the edit beside it. The count of 2 after both moves shows
    // that the edit following its bar does not report a second time.
    panel->ValueBar->SetPosition(11);
    EXPECT_EQ(effect.Sigma, 11.0f);
    EXPECT_EQ(panel->ValueEdit->GetPosition(), 11);
    panel->ThresBar->SetPosition(7);
    EXPECT_EQ(effect.Threshold, 7);
    EXPECT_EQ(panel->ThresEdit->GetPosition(), 7);
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "gauss-blur-sel-panel.png");
}

} // namespace
