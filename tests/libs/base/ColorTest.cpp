#include "ColorConv.h"
#include "GColor.h"
#include "HSB.h"

#include <gtest/gtest.h>

namespace
{

struct Channels
{
    int r, g, b;
};

Channels Bytes(uint32_t bgr)
{
    return {static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF),
            static_cast<int>(bgr >> 16 & 0xFF)};
}

void ExpectRGB(const RGBFloat& c, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(c.red, r);
    EXPECT_FLOAT_EQ(c.green, g);
    EXPECT_FLOAT_EQ(c.blue, b);
}

} // namespace

TEST(GColor, PackedFormsUseTheHighBytes)
{
    GColor c(255, 128, 0, 255);
    EXPECT_EQ(c.red, 0xFF00);
    EXPECT_EQ(c.green, 0x8000);
    EXPECT_EQ(c.blue, 0);
    EXPECT_EQ(c.alpha, 0xFF00);
    EXPECT_EQ(c.GetARGB(), 0xFFFF8000u);
    EXPECT_EQ(c.GetABGR(), 0xFF0080FFu);
    EXPECT_EQ(c.GetRGB(), 0x00FF8000u);
    EXPECT_EQ(c.GetBGR(), 0x000080FFu);

    // The byte-order getters are virtual; calls through the base reach them.
    const GColor& ref = c;
    EXPECT_EQ(ref.GetBGR(), 0x000080FFu);
}

TEST(GColor, SettersAndPackedConstructor)
{
    GColor c;
    EXPECT_EQ(c.GetARGB(), 0u);
    EXPECT_EQ(c.alpha, 0);

    c.SetARGB(0x80112233);
    EXPECT_EQ(c.GetABGR(), 0x80332211u);
    EXPECT_EQ(c.red, 0x1100);
    EXPECT_EQ(c.green, 0x2200);
    EXPECT_EQ(c.blue, 0x3300);
    EXPECT_EQ(c.alpha, 0x8000);

    c.SetABGR(0x01020304);
    EXPECT_EQ(c.GetARGB(), 0x01040302u);

    // A colour packed 0x00RRGGBB given to the ABGR constructor lands with red and blue exchanged,
    // which is what callers filling through the exchanging fill rely on.
    GColor fromPacked(0x00A0B0C0u);
    EXPECT_EQ(fromPacked.red, 0xC000);
    EXPECT_EQ(fromPacked.blue, 0xA000);
    EXPECT_EQ(fromPacked.GetARGB(), 0x00C0B0A0u);

    GColor copy(fromPacked);
    EXPECT_EQ(copy.GetABGR(), fromPacked.GetABGR());
}

TEST(GColor, FromHSBTruncatesAndKeepsLowBytes)
{
    // 0.3 * 65536 = 19660.8: truncated, not rounded; the packed form shows only the high byte.
    GColor grey{HSB(0.5, 0.0, 0.3)};
    EXPECT_EQ(grey.red, 19660);
    EXPECT_EQ(grey.green, 19660);
    EXPECT_EQ(grey.blue, 19660);
    EXPECT_EQ(grey.alpha, 0);
    EXPECT_EQ(grey.GetRGB(), 0x004C4C4Cu);

    GColor copy(grey);
    EXPECT_EQ(copy.red, 19660);
}

TEST(GColor, FromHSBSectors)
{
    // Hue (i + 0.25) / 6 with saturation 1 and brightness 0.5: p = 0, q = 0.375, t = 0.125.
    const int v = 32768, q = 24576, t = 8192;
    const Channels expected[6] = {{v, t, 0}, {q, v, 0}, {0, v, t}, {0, q, v}, {t, 0, v}, {v, 0, q}};
    for (int i = 0; i < 6; ++i)
    {
        GColor c{HSB((i + 0.25) / 6.0, 1.0, 0.5)};
        SCOPED_TRACE(i);
        EXPECT_NEAR(c.red, expected[i].r, 1);
        EXPECT_NEAR(c.green, expected[i].g, 1);
        EXPECT_NEAR(c.blue, expected[i].b, 1);
    }
}

TEST(GColor, FromHSBOutOfRangeStaysInChannels)
{
    // Brightness 1.0 would need 65536; it is held at the top of the channel.
    GColor white{HSB(0.0, 0.0, 1.0)};
    EXPECT_EQ(white.red, 65535);
    // A hue of a full turn is the hue 0.
    GColor turn{HSB(1.0, 1.0, 0.5)};
    GColor zero{HSB(0.0, 1.0, 0.5)};
    EXPECT_EQ(turn.GetRGB(), zero.GetRGB());
}

TEST(HSB, FromPureRed)
{
    HSB h(GColor(255, 0, 0, 0));
    EXPECT_EQ(h.hue, 0.0);
    EXPECT_EQ(h.saturation, 1.0);
    EXPECT_EQ(h.brightness, 0.99609375);

    GColor back(h);
    EXPECT_EQ(back.red, 0xFF00);
    EXPECT_EQ(back.green, 0);
    EXPECT_EQ(back.blue, 0);
    EXPECT_EQ(back.alpha, 0);
}

TEST(HSB, GreysHaveNoHueOrSaturation)
{
    for (int v : {0, 1, 77, 128, 255})
    {
        HSB h(GColor(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 255));
        EXPECT_EQ(h.hue, 0.0) << v;
        EXPECT_EQ(h.saturation, 0.0) << v;
        EXPECT_EQ(h.brightness, v * 256 / 65536.0) << v;
    }
}

TEST(HSB, HueBranchesAndWrap)
{
    const double u = 1.0 / 65536.0;
    // Red largest with blue above green: the hue comes out negative and wraps by a full turn.
    HSB magenta(GColor(255, 0, 128, 0));
    EXPECT_DOUBLE_EQ(magenta.hue, 1.0 + (0 - 128 * 256 * u) / (6 * (255 * 256 * u)));
    EXPECT_DOUBLE_EQ(magenta.saturation, 1.0);

    HSB green(GColor(51, 204, 102, 0));
    const double g = 204 * 256 * u, r = 51 * 256 * u, b = 102 * 256 * u;
    EXPECT_DOUBLE_EQ(green.hue, (b - r) / (6 * (g - r)) + 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(green.saturation, (g - r) / g);

    HSB blue(GColor(100, 20, 200, 0));
    EXPECT_DOUBLE_EQ(blue.hue, (100 - 20) / (6.0 * (200 - 20)) + 2.0 / 3.0);
}

TEST(HSB, RoundTrip)
{
    // Greys, the primaries, yellow and cyan come back exactly.
    for (uint32_t argb : {0x00000000u, 0x00FFFFFFu, 0x00808080u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu,
                          0x00FFFF00u, 0x0000FFFFu})
    {
        GColor c;
        c.SetARGB(argb);
        GColor back{HSB(c)};
        EXPECT_EQ(back.GetARGB(), argb) << std::hex << argb;
    }
    // Elsewhere the truncation to 16 bits may lose one unit (so a packed byte may drop by one:
    // (0, 17, 5) comes back as (0, 17, 4)); never more.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 5)
            {
                GColor c(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0);
                GColor back{HSB(c)};
                ASSERT_NEAR(back.red, c.red, 1) << r << "," << g << "," << b;
                ASSERT_NEAR(back.green, c.green, 1) << r << "," << g << "," << b;
                ASSERT_NEAR(back.blue, c.blue, 1) << r << "," << g << "," << b;
            }
}

TEST(ColorConv, RGBToHSB)
{
    HSBFloat h = RGBToHSB(1.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(h.hue, 330.0f);
    EXPECT_FLOAT_EQ(h.saturation, 1.0f);
    EXPECT_FLOAT_EQ(h.brightness, 1.0f);

    h = RGBToHSB(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(h.hue, 240.0f);
    EXPECT_EQ(h.saturation, 1.0f);
    EXPECT_EQ(h.brightness, 1.0f);

    h = RGBToHSB(1.0f, 1.0f, 0.0f);
    EXPECT_EQ(h.hue, 60.0f);

    h = RGBToHSB(0.2f, 0.6f, 0.4f);
    EXPECT_FLOAT_EQ(h.hue, 150.0f);
    EXPECT_FLOAT_EQ(h.saturation, (0.6f - 0.2f) / 0.6f);
    EXPECT_EQ(h.brightness, 0.6f);

    h = RGBToHSB(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(h.hue, 0.0f);
    EXPECT_EQ(h.saturation, 0.0f);
    EXPECT_EQ(h.brightness, 0.5f);

    h = RGBToHSB(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(h.hue, 0.0f);
    EXPECT_EQ(h.saturation, 0.0f);
    EXPECT_EQ(h.brightness, 0.0f);
}

TEST(ColorConv, HSBToRGB)
{
    ExpectRGB(HSBToRGB(0.0f, 1.0f, 1.0f), 1.0f, 0.0f, 0.0f);
    ExpectRGB(HSBToRGB(360.0f, 1.0f, 1.0f), 1.0f, 0.0f, 0.0f);
    ExpectRGB(HSBToRGB(200.0f, 0.0f, 0.3f), 0.3f, 0.3f, 0.3f);
    ExpectRGB(HSBToRGB(30.0f, 0.5f, 0.8f), 0.8f, 0.6f, 0.4f);

    // f = 0.25 in every sector: q = 0.75, t = 0.25, p = 0.
    const float expected[6][3] = {{1, 0.25f, 0}, {0.75f, 1, 0}, {0, 1, 0.25f},
                                  {0, 0.75f, 1}, {0.25f, 0, 1}, {1, 0, 0.75f}};
    for (int i = 0; i < 6; ++i)
    {
        // The hue is scaled by the float 1/60, so f is 0.25 only to within a few ulps.
        const RGBFloat c = HSBToRGB(60.0f * i + 15.0f, 1.0f, 1.0f);
        EXPECT_NEAR(c.red, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(c.green, expected[i][1], 1e-5f) << i;
        EXPECT_NEAR(c.blue, expected[i][2], 1e-5f) << i;
    }
}

TEST(ColorConv, HSBToRGBHuesOffTheCircleWrap)
{
    // A hue summed up in floats can end just past 360; it is red, not garbage.
    RGBFloat c = HSBToRGB(360.00018f, 1.0f, 1.0f);
    EXPECT_EQ(c.red, 1.0f);
    EXPECT_LT(c.green, 1e-4f);
    EXPECT_EQ(c.blue, 0.0f);
    ExpectRGB(HSBToRGB(-30.0f, 1.0f, 1.0f), 1.0f, 0.0f, 0.5f);
}

TEST(ColorConv, HSBToColorRef)
{
    EXPECT_EQ(HSBToColorRef(120.0f, 1.0f, 1.0f), 0x0000FF00u);
    Channels c = Bytes(HSBToColorRef(30.0f, 1.0f, 1.0f));
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 127);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(HSBToColorRef(0.0f, 0.0f, 0.5f), 0x007F7F7Fu);
    EXPECT_EQ(HSBToColorRef(0.0f, 0.0f, 0.999f), 0x00FEFEFEu); // 254.7 truncated
    EXPECT_EQ(HSBToColorRef(360.0f, 1.0f, 1.0f), 0x000000FFu);

    // Hue 60 i + 30: f = 127, so t = 127 and q = 128 tell the two apart.
    const Channels expected[6] = {{255, 127, 0}, {128, 255, 0}, {0, 255, 127},
                                  {0, 128, 255}, {127, 0, 255}, {255, 0, 128}};
    for (int i = 0; i < 6; ++i)
    {
        Channels got = Bytes(HSBToColorRef(60.0f * i + 30.0f, 1.0f, 1.0f));
        EXPECT_EQ(got.r, expected[i].r) << i;
        EXPECT_EQ(got.g, expected[i].g) << i;
        EXPECT_EQ(got.b, expected[i].b) << i;
    }

    // Half saturation at hue 90: V = 255, S = 127, hh = 382, sector 1, f = 127:
    // q = 255 * (255 - 127 * 127 / 255) / 255 = 192, p = 255 * 128 / 255 = 128.
    c = Bytes(HSBToColorRef(90.0f, 0.5f, 1.0f));
    EXPECT_EQ(c.r, 192);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 128);
}

TEST(ColorConv, HSBToColorRefOutOfRangeStaysInBytes)
{
    EXPECT_EQ(HSBToColorRef(0.0f, 0.0f, 2.0f), 0x00FFFFFFu);
    EXPECT_EQ(HSBToColorRef(-60.0f, 1.0f, 1.0f), HSBToColorRef(300.0f, 1.0f, 1.0f));
}

TEST(ColorConv, RGBToColorRefRounds)
{
    EXPECT_EQ(RGBToColorRef(1.0f, 0.5f, 0.0f), 0x000080FFu);
    // 100.6 -> 101, 100.4 -> 100, 0.502 -> 1.
    EXPECT_EQ(RGBToColorRef(100.6f / 255.0f, 100.4f / 255.0f, 0.502f / 255.0f), 0x00016465u);
    EXPECT_EQ(RGBToColorRef(0.498f / 255.0f, 0.0f, 1.0f), 0x00FF0000u);
    // Out of range: held to the byte instead of spilling into the next one.
    EXPECT_EQ(RGBToColorRef(1.5f, -0.2f, 0.0f), 0x000000FFu);
}

TEST(ColorConv, ColorRefToRGB)
{
    ExpectRGB(ColorRefToRGB(0xAB0080FFu), 1.0f, 128.0f / 255.0f, 0.0f);
    // Every byte survives the trip through floats and back.
    for (uint32_t v = 0; v < 256; ++v)
    {
        const uint32_t c = v | (255 - v) << 8 | (v * 7 & 0xFF) << 16;
        ASSERT_EQ(RGBToColorRef(ColorRefToRGB(c)), c) << v;
    }
}

TEST(ColorConv, RGBAndHSBRoundTrip)
{
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 15)
            {
                const uint32_t c = static_cast<uint32_t>(r | g << 8 | b << 16);
                ASSERT_EQ(RGBToColorRef(HSBToRGB(RGBToHSB(ColorRefToRGB(c)))), c)
                    << r << "," << g << "," << b;
            }
}
