// The channel swap effects: each permutation, their inverses, the mask and alpha, and the same
// output as ImageMagick's separated channels combined in the swapped order.
#include "FxChannelSwap.h"

#include "EffectSrv.h"
#include "EffectTable.h"
#include "GRect.h"
#include "OracleTools.h"
#include "PixelMemory.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Runs each of the five channel permutations on a small noise picture and checks the output pixel
// by pixel against a permutation computed here. The table kCases drives nearly every test, while
// the fixture holds the picture and ApplyAll feeds it through a chain of effects. The last test
// leaves the fixture aside: it runs the driver executable on a PNG and compares the decoded bytes
// with channels recombined by ImageMagick. Pixel memory has to be chosen before a picture map is
// made, which fixes the order of the fixture's members.
constexpr int kWidth = 37, kHeight = 23;

// The two notations count from opposite ends: channel k here, the byte's place in the pixel, is 2
// - k in imOrder. For RGB2GBR 0, 2, 1 becomes "2,0,1".
struct SwapCase
{
    EffectId id;
    const char* internalName;
    const char* displayName;
    // The old channels (0 blue, 1 green, 2 red) that become red, green and blue.
    int red, green, blue;
    // The order of ImageMagick's separated red, green, blue (0, 1, 2) that makes red, green, blue.
    const char* imOrder;
};

// The first two rows are rotations that undo each other; the last three swap one pair and undo
// themselves. RGB2GBR turns the colour 0x102030 into 0x301020.
const SwapCase kCases[] = {
    {kEffectIdChannelRGB2GBR, "RGB2GBR", "RGB<->GBR", 0, 2, 1, "2,0,1"},
    {kEffectIdChannelRGB2BRG, "RGB2BRG", "RGB<->BRG", 1, 0, 2, "1,2,0"},
    {kEffectIdChannelG2B, "G2B", "Green<->Blue", 2, 0, 1, "0,2,1"},
    {kEffectIdChannelR2G, "R2G", "Red<->Green", 1, 2, 0, "1,0,2"},
    {kEffectIdChannelR2B, "R2B", "Red<->Blue", 0, 1, 2, "2,1,0"},
};

class FxChannelSwapTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        // A fixed start value gives the same noise in every run, so a failing pixel number can be
        // reproduced.
        uint32_t state = 99;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // Unsigned overflow wraps, which this generator relies on. All 32 bits are stored,
                // so alpha varies as well as the colours.
                state = state * 1664525u + 1013904223u;
                *original.GetPixelPtr(x, y) = state;
            }
    }

    // A failed creation is recorded but does not end the test, so callers have to check for null.
    // The caller owns the effect.
    std::unique_ptr<Effect> Make(EffectId id)
    {
        std::unique_ptr<Effect> effect(effects.CreateEffect(id, true, -1));
        EXPECT_NE(effect, nullptr) << int(id);
        return effect;
    }

    // Applies the effects one after another to the whole picture, each to the last one's output.
    std::vector<uint32_t> ApplyAll(const std::vector<EffectId>& ids, const PixChannel* mask = nullptr)
    {
        PixMapARGB32 a(GPoint(kWidth, kHeight)), b(GPoint(kWidth, kHeight));
        Copy(original, a);
        for (EffectId id : ids)
        {
            std::unique_ptr<Effect> effect = Make(id);
            // The empty result differs from any picture, so callers fail on size or comparison.
            if (!effect)
                return {};
            // The destination starts out equal to the source, so a pixel the effect skips under
            // the mask keeps its source value.
            Copy(a, b);
            EXPECT_EQ(effect->Apply(GRect(0, 0, kWidth, kHeight), b, a, mask), kEffectDone);
            Copy(b, a);
        }
        return Pixels(a);
    }

    // Copies one unbroken run of pixels, so both maps must be kWidth by kHeight with no padding
    // between rows.
    static void Copy(const PixMapARGB32& from, PixMapARGB32& to)
    {
        std::copy_n(reinterpret_cast<const uint32_t*>(from.GetBits()), kWidth * kHeight,
                    reinterpret_cast<uint32_t*>(to.GetBits()));
    }
    // Returns a copy that outlives the map, as ApplyAll needs for its local one.
    static std::vector<uint32_t> Pixels(const PixMapARGB32& map)
    {
        const uint32_t* bits = reinterpret_cast<const uint32_t*>(map.GetBits());
        return std::vector<uint32_t>(bits, bits + kWidth * kHeight);
    }

    // The maps below take their storage from the pixel memory, set before they are made.
    bool m_memory = (testenv::UsePixelMemory(), true);
    EffectSrv effects{GetLibraryEffects()};
    PixMapARGB32 original{GPoint(kWidth, kHeight)};
};

TEST_F(FxChannelSwapTest, EachEffectPermutesTheChannelsTheMaskLetsThrough)
{
    PixChannel mask(GPoint(kWidth, kHeight));
    // Every third pixel is masked out; the others get 1 to 251, so the remainder never produces an
    // accidental zero.
    for (int i = 0; i < kWidth * kHeight; ++i)
        mask.GetBits()[i] = i % 3 == 0 ? 0 : (unsigned char)(i % 251 + 1);
    for (const SwapCase& c : kCases)
    {
        SCOPED_TRACE(c.internalName);
        std::unique_ptr<Effect> effect = Make(c.id);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetId(), c.id);
        EXPECT_EQ(std::string(effect->GetInternalName().GetData()), c.internalName);
        EXPECT_EQ(std::string(effect->GetDisplayName().GetData()), c.displayName);
        EXPECT_EQ(effect->GetCategory(), 1100);
        EXPECT_EQ(std::string(effect->GetCategoryName().GetData()), "Channels");
        EXPECT_FALSE(effect->HasParams());
        EXPECT_FALSE(effect->IsNeutral());
        EXPECT_EQ(effect->GetPanel(), nullptr);
        const std::optional<EffectParamTable> table = effect->GetParamDescriptors();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->GetSize(), 16);
        EXPECT_EQ(table->GetCount(), 0);
        EXPECT_EQ(table->GetEffectId(), c.id);

        const std::vector<uint32_t> out = ApplyAll({c.id}, &mask);
        // Guards the indexing below, since ApplyAll returns nothing when the effect cannot be
        // made.
        ASSERT_EQ(out.size(), size_t(kWidth * kHeight));
        const std::vector<uint32_t> in = Pixels(original);
        for (int i = 0; i < kWidth * kHeight; ++i)
        {
            const uint32_t s = in[i];
            uint32_t expected = s;
            // The mask is a gate and not a blend: pixel 1 has the mask value 2 and must still be
            // permuted in full. Alpha stays in place.
            if (mask.GetBits()[i])
                expected = (s & 0xFF000000u) | (s >> (8 * c.red) & 0xFF) << 16 |
                           (s >> (8 * c.green) & 0xFF) << 8 | (s >> (8 * c.blue) & 0xFF);
            ASSERT_EQ(out[i], expected) << "pixel " << i;
        }
    }
}

TEST_F(FxChannelSwapTest, InversesRestoreThePicture)
{
    const std::vector<uint32_t> in = Pixels(original);
    // A rotation needs its opposite or three rounds to come back, a swap only two.
    const std::vector<std::vector<EffectId>> restoring = {
        {kEffectIdChannelRGB2GBR, kEffectIdChannelRGB2BRG},
        {kEffectIdChannelRGB2BRG, kEffectIdChannelRGB2GBR},
        {kEffectIdChannelRGB2GBR, kEffectIdChannelRGB2GBR, kEffectIdChannelRGB2GBR},
        {kEffectIdChannelRGB2BRG, kEffectIdChannelRGB2BRG, kEffectIdChannelRGB2BRG},
        {kEffectIdChannelG2B, kEffectIdChannelG2B},
        {kEffectIdChannelR2G, kEffectIdChannelR2G},
        {kEffectIdChannelR2B, kEffectIdChannelR2B},
    };
    for (size_t k = 0; k < restoring.size(); ++k)
        EXPECT_EQ(ApplyAll(restoring[k]), in) << "sequence " << k;
    // And none of them alone restores it.
    for (const SwapCase& c : kCases)
        EXPECT_NE(ApplyAll({c.id}), in) << c.internalName;
}

TEST_F(FxChannelSwapTest, AGreyPictureIsUnchanged)
{
    // Replaces the noise from SetUp. The largest values, 36 * 7 = 252 and 22 * 11 = 242, fit a
    // byte, so nothing carries into a neighbouring channel.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            *original.GetPixelPtr(x, y) = uint32_t(x * 7) << 24 | uint32_t(y * 11) * 0x010101u;
    const std::vector<uint32_t> in = Pixels(original);
    for (const SwapCase& c : kCases)
        EXPECT_EQ(ApplyAll({c.id}), in) << c.internalName;
}

// Makes one shell word: a quote inside closes the string, adds an escaped quote and reopens it, so
// it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// The RGB bytes ImageMagick reads from the file; empty when it cannot.
std::string Rgb(const std::string& path)
{
    int status = 0;
    // The pixels arrive on standard output, three bytes each, so messages are discarded and must
    // not be mixed in.
    const std::string bytes = testenv::RunCommand(
        "convert-im6.q16 " + Quote(path) + " -alpha off -depth 8 rgb:- 2>/dev/null", &status);
    return status == 0 ? bytes : std::string();
}

std::string Alpha(const std::string& path)
{
    int status = 0;
    const std::string bytes = testenv::RunCommand(
        "convert-im6.q16 " + Quote(path) + " -alpha extract -depth 8 gray:- 2>/dev/null", &status);
    return status == 0 ? bytes : std::string();
}

TEST(FxChannelSwapDriver, TheDriverOutputEqualsImageMagicksRecombinedChannels)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("channel-swap");
    const std::string input = dir + "in.png";
    int status = 0;
    // The fixed seed repeats the picture, and the ramp i/w makes alpha grow from left to right, so
    // a lost or altered alpha shows.
    testenv::RunCommand("convert-im6.q16 -size 61x47 -seed 5 plasma: \\( +clone -fx 'i/w' \\) -alpha off "
                        "-compose CopyOpacity -composite -depth 8 " +
                            Quote(input) + " 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    const std::string source = Rgb(input);
    ASSERT_EQ(source.size(), size_t(61 * 47 * 3));
    for (const SwapCase& c : kCases)
    {
        SCOPED_TRACE(c.internalName);
        const std::string ours = dir + c.internalName + "-ours.png";
        const std::string theirs = dir + c.internalName + "-im.png";
        std::string log =
            testenv::RunCommand(std::string(FXDRIVER_PATH) + " --effect " + std::to_string(c.id) + " " +
                                    Quote(input) + " " + Quote(ours) + " 2>&1",
                                &status);
        ASSERT_EQ(status, 0) << log;
        // The separated red, green and blue images, picked in the swapped order and combined.
        std::string order = c.imOrder;
        // For "2,0,1" this builds " -clone 2 -clone 0 -clone 1".
        std::string picks;
        for (char ch : order)
            if (ch != ',')
                picks += std::string(" -clone ") + ch;
        // The clones are added behind the separated images 0 to 2. Deleting those leaves the
        // picks, which are combined as red, green and blue in that order.
        log = testenv::RunCommand("convert-im6.q16 " + Quote(input) + " -alpha off -separate \\(" + picks +
                                      " \\) -delete 0-2 -combine -depth 8 " + Quote(theirs) + " 2>&1",
                                  &status);
        ASSERT_EQ(status, 0) << log;
        const std::string expected = Rgb(theirs);
        ASSERT_EQ(expected.size(), source.size());
        // Without a visible change, a driver that merely copied its input would pass.
        ASSERT_NE(expected, source);
        EXPECT_EQ(Rgb(ours), expected);
        // Compared with the input, because ImageMagick's result was made with alpha off.
        EXPECT_EQ(Alpha(ours), Alpha(input));
    }
}

} // namespace
