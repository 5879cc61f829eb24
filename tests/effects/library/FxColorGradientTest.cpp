// The colour-gradient mapping: the index of each mode (hue indices included), the gradient's
// colour order and reversal, the render whole and in tiles under a mask with alpha kept, copies,
// stored sets, and the panel with its gradient glyph.
#include "FxColorGradient.h"
#include "TFxColorGradientDlg.h"

#include "GFunctor.h"
#include "GRect.h"
#include "Headless.h"
#include "OracleTools.h"
#include "PanelTesting.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TColor.h"
#include "TComboBox.h"
#include "TLabel.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The expected index is the hue in degrees times 255 / 360, truncated: yellow at 60 degrees gives
// 42.5 and so 42, blue at 240 gives exactly 170. Rounding instead of truncating would break the
// half-way cases 42, 127 and 212. The last row shows that one step above black already fixes the
// hue.
TEST(FxColorGradientIndex, HueIndicesOfPureAndMixedColours)
{
    const struct
    {
        uint32_t rgb;
        int index;
    } cases[] = {
        {0xFF0000, 0},  {0x00FF00, 85},  {0x0000FF, 170}, // the three primaries
        {0xFFFF00, 42}, {0x00FFFF, 127}, {0xFF00FF, 212}, // equal largest channels: red, then green wins
        {0xFF8000, 21}, {0x0080FF, 148}, {0xFF0080, 233}, // 30.1, 209.9 and 329.9 degrees
        {0x808080, 0},  {0x000000, 0},   {0xFFFFFF, 0},   // no saturation: hue 0
        {0x010000, 0},  {0x000001, 170},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FxColorGradient::IndexOf(c.rgb, FxColorGradient::ModeHue), c.index) << std::hex << c.rgb;
}

// Brightness is the largest channel wherever it stands, so 30, 100 and 200 give 200 in either
// order. Saturation is (largest - smallest) * 255 / largest, truncated: 0x030201 gives 2 * 255 / 3
// = 170. Black has a largest channel of 0 and must give 0 without dividing by it. The modes 6 and
// -1, outside the list, must give index 0.
TEST(FxColorGradientIndex, TheOtherModes)
{
    const struct
    {
        uint32_t rgb;
        int mode, index;
    } cases[] = {
        {0x1E64C8, FxColorGradient::ModeBrightness, 200},
        {0xC8641E, FxColorGradient::ModeBrightness, 200},
        {0xC86432, FxColorGradient::ModeSaturation, 191}, // (200 - 50) * 255 / 200
        {0x808080, FxColorGradient::ModeSaturation, 0},
        {0x000000, FxColorGradient::ModeSaturation, 0},
        {0x0000FF, FxColorGradient::ModeSaturation, 255},
        {0x030201, FxColorGradient::ModeSaturation, 170},
        {0x123456, FxColorGradient::ModeRed, 0x12},
        {0x123456, FxColorGradient::ModeGreen, 0x34},
        {0x123456, FxColorGradient::ModeBlue, 0x56},
        {0x123456, 6, 0},
        {0x123456, -1, 0},
    };
    // The stream goes back to std::dec after the colour because std::hex sticks and would print
    // the mode in hex too.
    for (const auto& c : cases)
        EXPECT_EQ(FxColorGradient::IndexOf(c.rgb, c.mode), c.index)
            << std::hex << c.rgb << std::dec << " mode " << c.mode;
}

// Holds a pseudo-random source and a mask that the tests render through Render(), comparing pixel
// i of the result with Source(i), Alpha(i) and mask byte i. The index i stands for y * kWidth + x
// throughout, so the fixture relies on rows that follow each other without padding.
class FxColorGradientTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        // The seed is fixed, so a pixel number in a failure message means the same colour on the
        // next run.
        uint32_t state = 99;
        uint32_t* s = reinterpret_cast<uint32_t*>(source.GetBits());
        for (int i = 0; i < kWidth * kHeight; ++i)
        {
            // The product wraps modulo 2^32, which is well defined for uint32_t. The top byte
            // varies as well, so source alpha differs from the destination alpha that the tests
            // expect to be kept.
            state = state * 1664525u + 1013904223u;
            s[i] = state;
        }
        // Greys too, where hue and saturation are 0.
        for (int i = 0; i < kWidth * kHeight; i += 17)
            s[i] = (s[i] & 0xFF000000u) | (s[i] & 0xFF) * 0x010101u;
        // Runs of five bytes, about one run in four being 0; the i / 300 term shifts the pattern
        // as it goes down the picture. The other bytes lie between 1 and 250, so a zero comes from
        // the first branch alone.
        unsigned char* m = mask.GetBits();
        for (int i = 0; i < kWidth * kHeight; ++i)
            m[i] = (i / 5 + i / 300) % 4 == 0 ? 0 : (unsigned char)(1 + i % 250);
    }

    // Applies the effect to each part in turn on one fresh destination and returns all its pixels.
    // A caller that wants the full picture has to pass parts that cover it, since pixels outside
    // them keep the starting fill.
    std::vector<uint32_t> Render(FxColorGradient& fx, const std::vector<GRect>& parts,
                                 const PixChannel* withMask)
    {
        PixMapARGB32 destination(GPoint(kWidth, kHeight));
        uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
        // The destination starts with an alpha pattern unlike the source's and a flat grey, so an
        // overwritten alpha or a pixel that was never rendered shows up in the comparison.
        for (int i = 0; i < kWidth * kHeight; ++i)
            d[i] = uint32_t(i * 29 & 0xFF) << 24 | 0x00555555u;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a vector.
        for (const GRect& part : parts)
            EXPECT_EQ(fx.Apply(part, destination, source, withMask), kEffectDone);
        return std::vector<uint32_t>(d, d + kWidth * kHeight);
    }
    uint32_t Source(int i) const { return reinterpret_cast<const uint32_t*>(source.GetBits())[i]; }
    // Must stay the same formula as the destination fill in Render(), because the tests take it as
    // the alpha to be preserved.
    static uint32_t Alpha(int i) { return uint32_t(i * 29 & 0xFF); }

    static constexpr int kWidth = 401, kHeight = 400;
    // Members are initialised in the order of declaration, so this stands before the two pictures
    // to have the pixel memory chosen when they are constructed. SetUp() would be too late for
    // that. The comma operator only gives the call a value to store.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxColorGradient effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

// Relies on the default map being the grey ramp, where entry n is n in all three channels. A pixel
// 0x1E64C8 has 200 as its largest channel and becomes 0xC8C8C8; reversed it reads entry 255 - 200
// = 55 and becomes 0x373737.
TEST_F(FxColorGradientTest, TheDefaultGivesTheLargestChannelAsGreyAndReversedItsNegative)
{
    for (bool reverse : {false, true})
    {
        effect.Reverse = reverse;
        const std::vector<uint32_t> out = Render(effect, {GRect(0, 0, kWidth, kHeight)}, nullptr);
        for (int i = 0; i < kWidth * kHeight; ++i)
        {
            const uint32_t s = Source(i);
            const uint32_t high = std::max({s >> 16 & 0xFF, s >> 8 & 0xFF, s & 0xFF});
            const uint32_t grey = reverse ? 255 - high : high;
            ASSERT_EQ(out[i], Alpha(i) << 24 | grey * 0x010101u) << "pixel " << i << " reverse " << reverse;
        }
    }
}

// Takes the index from IndexOf(), which has its own tests above, and checks what the render does
// with it. The map's channels all follow different rules, so a swapped channel or a missed
// reversal cannot pass for the right colour.
TEST_F(FxColorGradientTest, EachModeTakesItsEntryInTheGradientsColourOrder)
{
    // Entries with red low, a transparency the render ignores, and every channel different.
    for (uint32_t i = 0; i < 256; ++i)
        effect.Map[i] = (i * 5 & 0xFF) << 24 | (255 - i) << 16 | (i * 3 & 0xFF) << 8 | i;
    for (int mode = 0; mode <= 5; ++mode)
        for (bool reverse : {false, true})
        {
            effect.Mode = mode;
            effect.Reverse = reverse;
            const std::vector<uint32_t> out = Render(effect, {GRect(0, 0, kWidth, kHeight)}, &mask);
            for (int i = 0; i < kWidth * kHeight; ++i)
            {
                const uint32_t s = Source(i);
                ASSERT_EQ(out[i] >> 24, Alpha(i)) << "alpha of pixel " << i;
                // Under a zero mask byte the pixel gets the source's colour, not the grey the
                // destination started with, while the alpha is still the destination's.
                if (mask.GetBits()[i] == 0)
                {
                    ASSERT_EQ(out[i] & 0xFFFFFF, s & 0xFFFFFF) << "masked pixel " << i;
                    continue;
                }
                const int e = FxColorGradient::IndexOf(s, mode);
                // Reversal mirrors the index and leaves the map alone. Entries hold red in the low
                // byte and pictures hold it in the third, so the outer two are exchanged: entry 10
                // is 0x32F51E0A and the pixel becomes 0x0A1EF5. A non-zero mask byte, even 1,
                // gives the full entry without blending.
                const uint32_t entry = effect.Map[reverse ? 255 - e : e];
                const uint32_t want = (entry & 0xFF) << 16 | (entry >> 8 & 0xFF) << 8 | (entry >> 16 & 0xFF);
                ASSERT_EQ(out[i] & 0xFFFFFF, want)
                    << "pixel " << i << " mode " << mode << " reverse " << reverse;
            }
        }
}

TEST_F(FxColorGradientTest, TilesCopiesAndWholeRendersGiveTheSameBytes)
{
    for (uint32_t i = 0; i < 256; ++i)
        effect.Map[i] = (i * 7 & 0xFF) << 16 | (255 - i) << 8 | (i * 13 & 0xFF);
    effect.Mode = FxColorGradient::ModeHue;
    effect.Reverse = true;
    // The casts give both elements one type; without them the braced list mixes nullptr_t with a
    // pointer and the loop's element type cannot be deduced.
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, (const PixChannel*)&mask})
    {
        const std::vector<uint32_t> whole = Render(effect, {GRect(0, 0, kWidth, kHeight)}, withMask);
        // Three rectangles of unequal size that meet at column 100 and row 250. They cover the
        // picture with no gap or overlap, as right and bottom edges are exclusive.
        const std::vector<GRect> tiles = {GRect(0, 0, 100, kHeight), GRect(100, 0, kWidth, 250),
                                          GRect(100, 250, kWidth, kHeight)};
        EXPECT_EQ(Render(effect, tiles, withMask), whole);
        // The copy starts from the defaults, so it can match the coloured, reversed hue render
        // only if the map, the mode and the reversal all came across.
        FxColorGradient copy;
        copy.InitParams(false);
        ASSERT_TRUE(copy.CopyParamsFrom(&effect));
        EXPECT_EQ(Render(copy, {GRect(0, 0, kWidth, kHeight)}, withMask), whole);
    }
}

TEST(FxColorGradient, ParametersStoredSetsAndPreset)
{
    FxColorGradient effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_EQ(effect.GetMargin(nullptr), std::make_pair(1, 1));
    EXPECT_TRUE(effect.HasParams());
    EXPECT_FALSE(effect.IsNeutral());
    EXPECT_FALSE(effect.GetParamDescriptors().has_value());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(effect.Map[i], uint32_t(i) * 0x010101u) << i;

    // The top byte is set as well, to show that a stored map keeps the whole 32-bit entry and not
    // just its colour.
    effect.Map[7] = 0xFF123456u;
    effect.Mode = 4;
    effect.Reverse = true;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxColorGradient other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Map[7], 0xFF123456u);
    EXPECT_EQ(other.Map[8], 0x080808u);
    EXPECT_EQ(other.Mode, 4);
    EXPECT_TRUE(other.Reverse);

    // A map of the wrong length is ignored as a whole: entry 0 stays 0 instead of becoming 1, and
    // entry 7 keeps the value loaded before. The mode is clamped, so 17 ends as 5.
    GParamSet damaged;
    const unsigned int shortMap[3] = {1, 2, 3};
    damaged.SetUInts("Map", shortMap, 3);
    damaged.SetInt("Mode", 17);
    other.LoadParamsFromSet(damaged);
    EXPECT_EQ(other.Map[0], 0u);
    EXPECT_EQ(other.Map[7], 0xFF123456u);
    EXPECT_EQ(other.Mode, 5);

    // Preset 0 must end with the gradient reversed and the chosen mode untouched; preset 1 must
    // leave a cleared reversal cleared.
    other.ResetParams();
    other.Mode = 2;
    other.SelectPreset(0);
    EXPECT_TRUE(other.Reverse);
    EXPECT_EQ(other.Mode, 2);
    other.Reverse = false;
    other.SelectPreset(1);
    EXPECT_FALSE(other.Reverse);
}

TEST(FxColorGradient, ThePanelFollowsTheEffectAndDrawsTheGradientOverACheckerboard)
{
    // The display and the pixel memory have to be set up before GetPanel() asks for the panel.
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxColorGradient effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxColorGradientDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Color with gradient");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Select color gradient:");
    EXPECT_EQ(std::string(panel->ReverseBox->GetCaption().c_str()), "Invert gradient");
    ASSERT_EQ(panel->ModeBox->GetItems()->GetCount(), 6);
    EXPECT_EQ(std::string(panel->ModeBox->GetItems()->GetStrings(1).c_str()), "Hue");
    EXPECT_EQ(std::string(panel->ModeBox->GetItems()->GetStrings(5).c_str()), "Blue");

    // Passing values from the effect to the controls must not count as a user's change, hence the
    // counter still at 0 afterwards.
    effect.Mode = 3;
    effect.Reverse = true;
    effect.UpdatePanel();
    EXPECT_EQ(panel->ModeBox->GetItemIndex(), 3);
    EXPECT_TRUE(panel->ReverseBox->GetChecked());
    EXPECT_EQ(counter.calls, 0);
    // The combo box handler is called by hand after the index is set, while SetChecked() below
    // reaches the effect by itself. The counter must then stand at 2, one for each control.
    panel->ModeBox->SetItemIndex(1);
    panel->ModeBox->OnChange(panel->ModeBox);
    EXPECT_EQ(effect.Mode, 1);
    panel->ReverseBox->SetChecked(false);
    EXPECT_FALSE(effect.Reverse);
    EXPECT_EQ(counter.calls, 2);

    // Fully transparent entries show the checkerboard, 8 x 8 squares of 255 and 136; opaque ones
    // their colour (through the monitor's gamma, the same for black and white here).
    for (int i = 0; i < 64; ++i)
        effect.Map[i] = 0xFF000000u;
    for (int i = 64; i < 128; ++i)
        effect.Map[i] = 0x00FFFFFFu;
    effect.UpdatePanel();
    // A square is dark when x / 8 + y / 8 is even: (0, 0) and (8, 8) give 0 and 2, while (8, 0)
    // and (3, 12) give 1.
    EXPECT_EQ(panel->GlyphPixel(0, 0), 0x888888u);
    EXPECT_EQ(panel->GlyphPixel(8, 0), 0xFFFFFFu);
    EXPECT_EQ(panel->GlyphPixel(8, 8), 0x888888u);
    EXPECT_EQ(panel->GlyphPixel(3, 12), 0xFFFFFFu);
    // Row 15 shows the button face, not the gradient. The system colour has red in its low byte,
    // so it is turned round before the comparison.
    const uint32_t face = ColorToRGB(clBtnFace);
    EXPECT_EQ(panel->GlyphPixel(0, 15), (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF));
    // Rows 3 and 12 at column 100 fall on a dark and a light square, so equal values prove that
    // nothing of the checkerboard shows through an opaque entry.
    const uint32_t white = panel->GlyphPixel(100, 3);
    EXPECT_EQ(panel->GlyphPixel(100, 12), white);
    EXPECT_EQ(panel->GlyphPixel(71, 3), white);

    // Red to blue, with the transparency in the top byte falling from 254 at entry 0 to 0 at entry
    // 127 and staying there.
    for (uint32_t i = 0; i < 256; ++i)
        effect.Map[i] = (i < 128 ? (127 - i) * 2 : 0) << 24 | i << 16 | (255 - i);
    effect.UpdatePanel();
    paneltest::ShowAndShoot(panel, "color-gradient-panel.png");
}

// Wraps the text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// Has ImageMagick write bare samples to standard output, without a header. Its messages are
// discarded, and a failed command yields an empty string, which the caller's size checks catch.
std::string Bytes(const std::string& path, const std::string& operation, const std::string& format)
{
    int status = 0;
    const std::string bytes = testenv::RunCommand("convert-im6.q16 " + Quote(path) + " " + operation +
                                                      " -depth 8 " + format + ":- 2>/dev/null",
                                                  &status);
    return status == 0 ? bytes : std::string();
}

// The grey gradient through the effect driver on a photo, beside ImageMagick's own reduction of
// each pixel to its largest channel, one channel, or its HSB hue and saturation.
TEST(FxColorGradientDriver, TheGreyGradientAgreesWithImageMagicksChannels)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("color-gradient");
    const std::string input = dir + "photo.png";
    int status = 0;
    // The built-in rose picture is 70 x 46, so doubling it gives the 140 x 92 pixels that the size
    // check below counts on.
    testenv::RunCommand("convert-im6.q16 rose: -resize 200% -depth 8 " + Quote(input) + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    const struct
    {
        int mode;
        bool reverse;
        const char* operation; // ImageMagick's grey picture of the same index
        int tolerance;
    } cases[] = {
        {0, false, "-grayscale Brightness", 0},
        {0, true, "-grayscale Brightness -negate", 0},
        {3, false, "-channel R -separate", 0},
        {4, true, "-channel G -separate +channel -negate", 0},
        {5, false, "-channel B -separate", 0},
        // ImageMagick computes in double precision and rounds; the effect truncates.
        {1, false, "-colorspace HSB -channel R -separate", 1},
        {2, false, "-colorspace HSB -channel G -separate", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + (c.reverse ? " reversed" : ""));
        const std::string ini = dir + "mode.ini";
        // The file names just the mode and the reversal. The map is left out so that the grey ramp
        // of the defaults applies and the output can be read as the index itself.
        ASSERT_TRUE(testenv::WriteFile(ini, "[Gradient]\nMode=Int[1]:" + std::to_string(c.mode) +
                                                "\nReverse=Bool[1]:" + (c.reverse ? "1" : "0") + "\n"));
        const std::string ours = dir + "ours.png";
        const std::string log =
            testenv::RunCommand(std::string(FXDRIVER_PATH) + " --effect 40 --params " + Quote(ini) + " " +
                                    Quote(input) + " " + Quote(ours) + " 2>&1",
                                &status);
        ASSERT_EQ(status, 0) << log;
        const std::string got = Bytes(ours, "", "rgb");
        const std::string want = Bytes(input, c.operation, "gray");
        // Ours has three bytes a pixel and ImageMagick's grey has one, hence the division by 3 and
        // the 3 * i below.
        ASSERT_EQ(got.size(), size_t(140 * 92 * 3));
        ASSERT_EQ(want.size(), got.size() / 3);
        int differing = 0;
        for (size_t i = 0; i < want.size(); ++i)
        {
            // Plain char may be signed, and then a sample of 200 would read as -56 without the
            // cast.
            const int r = (unsigned char)got[3 * i];
            const int g = (unsigned char)got[3 * i + 1];
            const int b = (unsigned char)got[3 * i + 2];
            ASSERT_TRUE(r == g && g == b) << "pixel " << i << " is not grey";
            int expected = (unsigned char)want[i];
            int diff = std::abs(r - expected);
            // Hue runs round: 255 and 0 lie next to each other.
            if (c.mode == 1)
                diff = std::min(diff, 256 - diff);
            differing += diff != 0;
            ASSERT_LE(diff, c.tolerance) << "pixel " << i;
        }
        if (c.tolerance == 0)
        {
            EXPECT_EQ(differing, 0);
        }
    }
}

} // namespace
