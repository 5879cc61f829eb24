// The negative and the paint effect: the two effects without parameters of the tone family.
#include "FxNegative.h"
#include "FxPaint.h"

#include "EffectSrv.h"
#include "EffectTable.h"
#include "ToneEffectTesting.h"

#include <memory>

namespace
{

using namespace tonetest;

// Gives each test its own effect, source and mask, so a test that changes one of them cannot
// disturb the others.
class FxNegativeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        FillSource(source);
        FillMask(mask);
    }

    // Members are built in the order of their declaration, so this one has to stay above the
    // pictures: its initialiser sets up the pixel memory before source and mask are created. The
    // value itself is not read.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxNegative effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

TEST_F(FxNegativeTest, EveryChannelBecomes255MinusTheSource)
{
    // The function turns a source colour into the expected one with the top byte 0: 0x102030
    // becomes 0xEFDFCF.
    CheckRender(effect, source, mask,
                [](uint32_t c)
                {
                    const uint32_t r = 255 - (c >> 16 & 0xFF), g = 255 - (c >> 8 & 0xFF),
                                   b = 255 - (c & 0xFF);
                    return r << 16 | g << 8 | b;
                });
}

TEST_F(FxNegativeTest, TwiceGivesBackTheColoursAndInPlaceWorks)
{
    // In place, as the picture window draws the negative of its frames.
    PixMapARGB32 picture(GPoint(kWidth, kHeight));
    FillSource(picture);
    const std::vector<uint32_t> original = Pixels(picture);
    const GRect all(0, 0, kWidth, kHeight);
    // Source and destination are the same picture, so a pixel must be read before it is
    // overwritten and no later pixel may depend on it.
    ASSERT_EQ(effect.Apply(all, picture, picture, nullptr), kEffectDone);
    const std::vector<uint32_t> once = Pixels(picture);
    // Inverting the low 24 bits equals 255 minus each byte, as no borrow passes between the bytes.
    // The top byte must be the original one.
    for (size_t i = 0; i < once.size(); ++i)
        ASSERT_EQ(once[i], (original[i] & 0xFF000000u) | (~original[i] & 0xFFFFFF)) << i;
    ASSERT_EQ(effect.Apply(all, picture, picture, nullptr), kEffectDone);
    EXPECT_EQ(Pixels(picture), original);
}

TEST(FxNegative, NamesAndNoParameters)
{
    testenv::UsePixelMemory();
    EffectSrv service(GetLibraryEffects());
    std::unique_ptr<Effect> effect(service.CreateEffect(kEffectIdNegative, true, -1));
    // The cast checks two things at once: that the service knew the id and that it built the right
    // class.
    ASSERT_NE(dynamic_cast<FxNegative*>(effect.get()), nullptr);
    EXPECT_EQ(std::string(effect->GetCategoryName().GetData()), "Color filter");
    EXPECT_FALSE(effect->HasParams());
    // Having no parameters must not make it neutral, or the negative would be skipped as if it
    // changed nothing.
    EXPECT_FALSE(effect->IsNeutral());
    EXPECT_EQ(effect->GetPanel(), nullptr);
    // The table exists but is empty, unlike the paint effect below, which returns no table at all.
    const std::optional<EffectParamTable> table = effect->GetParamDescriptors();
    ASSERT_TRUE(table);
    const std::vector<unsigned char> bytes = table->ToBytes();
    // The header alone: four values of four bytes, stored with the low byte first.
    ASSERT_EQ(bytes.size(), 16u);
    // Size 16, version 1, id 0, no entries.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 16);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[12], 0);
}

TEST(FxPaint, NamesAndARenderThatWritesNothing)
{
    testenv::UsePixelMemory();
    EffectSrv service(GetLibraryEffects());
    std::unique_ptr<Effect> effect(service.CreateEffect(kEffectIdPaint, true, -1));
    ASSERT_NE(dynamic_cast<FxPaint*>(effect.get()), nullptr);
    EXPECT_FALSE(effect->HasParams());
    EXPECT_FALSE(effect->IsNeutral());
    EXPECT_FALSE(effect->GetParamDescriptors());
    EXPECT_EQ(effect->GetPanel(), nullptr);

    PixMapARGB32 source(GPoint(kWidth, kHeight)), destination(GPoint(kWidth, kHeight));
    FillSource(source);
    FillDestination(destination);
    // Taken after the fill, so that a plain copy of the source would show up as well as a
    // rendering.
    const std::vector<uint32_t> before = Pixels(destination);
    // Small and large rectangles alike: nothing rendered, nothing written.
    EXPECT_EQ(effect->Apply(GRect(3, 4, 50, 60), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect->Apply(GRect(0, 0, kWidth, kHeight), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(Pixels(destination), before);
}

TEST(FxNegativeImageMagick, TheDriverOutputEqualsNegate)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("negative");
    const std::string input = dir + "in.png";
    // A photo with an alpha ramp, so that the kept alpha shows.
    int status = 0;
    // The ramp i/w runs from 0 at the left to nearly 1 at the right and is copied into the alpha
    // channel. PNG32 forces the file to keep all four channels.
    testenv::RunCommand(std::string(Convert()) +
                            " rose: \\( +clone -fx 'i/w' \\) -alpha off -compose CopyOpacity "
                            "-composite -depth 8 PNG32:" +
                            Quote(input) + " 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    const std::string output = dir + "out.png";
    std::string log;
    ASSERT_TRUE(RunDriver(kEffectIdNegative, input, output, log)) << log;
    const std::string expected = ImageMagickRgb(Quote(input), "-negate");
    ASSERT_EQ(expected.size(), size_t(70 * 46 * 3));
    // Shows that the negated bytes differ from the input, so an effect that leaves the picture
    // alone could not pass the next comparison.
    ASSERT_NE(expected, ImageMagickRgb(Quote(input)));
    EXPECT_EQ(ImageMagickRgb(Quote(output)), expected);
    // Colour and alpha are compared separately because the negative must leave the alpha ramp as
    // it was.
    EXPECT_EQ(ImageMagickAlpha(output), ImageMagickAlpha(input));
}

} // namespace
