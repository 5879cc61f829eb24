// What the rotation and the zoom blur share: amount 1 is neutral in the render as in the short
// cut while 2 is a real blur, and every tiling, the mask, alpha, a copy and flat pictures agree
// in every mode.
#include "FxRotationBlur.h"
#include "FxZoomBlur.h"

#include "SampledBlurCheck.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// Renders without the neutral short cut of Apply.
template <class Fx> class Open : public Fx
{
  public:
    using Fx::Render;
};

struct RotationBlurCase
{
    using Effect = Open<FxRotationBlur>;
    // Large enough that pixels more than 510 from the centre exist, where a step of the smallest
    // angle would reach one pixel.
    static std::vector<std::pair<int, int>> NeutralSizes() { return {{1100, 1100}}; }
    static constexpr int kTilingDistance = 30;
};

struct ZoomBlurCase
{
    using Effect = Open<FxZoomBlur>;
    // The corners lie at the full radius, where the smallest strength would still take one step.
    static std::vector<std::pair<int, int>> NeutralSizes() { return {{97, 64}, {64, 97}, {100, 100}}; }
    static constexpr int kTilingDistance = 37;
};

PixMapARGB32 RandomPicture(int w, int h)
{
    testenv::UsePixelMemory();
    PixMapARGB32 picture(GPoint(w, h));
    tonetest::FillSource(picture);
    return picture;
}

template <class Case> class RadialBlur : public ::testing::Test
{
};

using Cases = ::testing::Types<RotationBlurCase, ZoomBlurCase>;
TYPED_TEST_SUITE(RadialBlur, Cases);

TYPED_TEST(RadialBlur, AmountOneLeavesThePictureAsTheNeutralShortCutDoes)
{
    for (const auto& [w, h] : TypeParam::NeutralSizes())
    {
        const PixMapARGB32 source = RandomPicture(w, h);
        typename TypeParam::Effect effect;
        effect.InitParams(false);
        for (int mode = 0; mode < 3; ++mode)
        {
            effect.Distance = 1;
            effect.Mode = mode;
            EXPECT_TRUE(effect.IsNeutral());
            const std::vector<uint32_t> shortCut = tonetest::RenderWhole(effect, source, nullptr);
            PixMapARGB32 destination(source.GetSize());
            tonetest::FillDestination(destination);
            ASSERT_EQ(effect.Render(GRect(0, 0, w, h), destination, source, nullptr), kEffectDone);
            EXPECT_EQ(tonetest::Pixels(destination), shortCut) << w << "x" << h << " mode " << mode;
        }
        // Amount 2 is a real blur at the corners.
        effect.Distance = 2;
        effect.Mode = 0;
        EXPECT_FALSE(effect.IsNeutral());
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
        EXPECT_NE(blurcheck::At(out, w, 0, 0), *source.GetPixelPtr(0, 0) & 0xFFFFFF);
    }
}

TYPED_TEST(RadialBlur, TilesRowsMaskAlphaCopyAndFlatPictures)
{
    const PixMapARGB32 source = RandomPicture(tonetest::kWidth, tonetest::kHeight);
    typename TypeParam::Effect effect;
    effect.InitParams(false);
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        effect.Distance = TypeParam::kTilingDistance;
        effect.Mode = mode;
        blurcheck::CheckRender(effect, source, tonetest::kWidth * tonetest::kHeight / 2);
        effect.Distance = 100;
        blurcheck::CheckFlatStaysFlat(effect, 61, 40);
    }
    // A mode from nowhere blurs both ways.
    effect.Distance = TypeParam::kTilingDistance;
    effect.Mode = 0;
    const std::vector<uint32_t> both = tonetest::RenderWhole(effect, source, nullptr);
    effect.Mode = 7;
    EXPECT_EQ(tonetest::RenderWhole(effect, source, nullptr), both);
}

} // namespace
