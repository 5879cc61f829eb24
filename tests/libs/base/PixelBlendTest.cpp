#include "PixelBlend.h"
#include "ColorConv.h"

#include <gtest/gtest.h>

namespace
{

uint32_t Pixel(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

uint32_t Colour(int r, int g, int b)
{
    return Pixel(0, r, g, b);
}

// The HSB modes built independently from the conversions: each channel truncated after * 255.
uint32_t FromHSB(float h, float s, float v)
{
    RGBFloat c = HSBToRGB(h, s, v);
    return Colour(static_cast<int>(c.red * 255.0f), static_cast<int>(c.green * 255.0f),
                  static_cast<int>(c.blue * 255.0f));
}

HSBFloat ToHSB(int r, int g, int b)
{
    return RGBToHSB(r * (1.0f / 255.0f), g * (1.0f / 255.0f), b * (1.0f / 255.0f));
}

constexpr int kS[3] = {200, 100, 30}; // the layer pixel
constexpr int kD[3] = {50, 150, 240}; // the pixel underneath

struct ModeCase
{
    int code;
    uint32_t expected;
};

std::vector<ModeCase> ModeTable()
{
    const HSBFloat s = ToHSB(kS[0], kS[1], kS[2]);
    const HSBFloat d = ToHSB(kD[0], kD[1], kD[2]);
    return {
        {0, Colour(200, 100, 30)},
        {1, Colour(250, 250, 255)},
        {2, Colour(0, 50, 210)},
        {3, Colour(39, 58, 28)}, // 39.2, 58.8, 28.2 truncated
        {4, Colour(0, 1, 8)},
        {5, Colour(150, 50, 210)},
        {6, Colour(50, 150, 240)}, // 200 < 240: the base
        {7, Colour(200, 100, 30)},
        {8, FromHSB(s.hue, s.saturation, d.brightness)},
        {9, FromHSB(s.hue, d.saturation, d.brightness)},
        {10, FromHSB(d.hue, s.saturation, d.brightness)},
        {11, FromHSB(d.hue, d.saturation, 200.0f / 255.0f)},
        {12, Colour(55, 155, 225)},
        {13, Colour(0, 4, 16)},
        {14, Colour(250, 246, 254)},
        {15, Colour(250, 242, 238)},
        {16, Colour(200, 150, 240)},
        {17, Colour(50, 100, 240)},
        {18, Colour(50, 150, 30)},
        {19, Colour(200, 100, 30)},
        {-1, Colour(200, 100, 30)},
        {127, Colour(200, 100, 30)},
        {-128, Colour(200, 100, 30)},
    };
}

} // namespace

TEST(PixelBlend, EveryMixOperationOpaque)
{
    const uint32_t blend = Pixel(255, kS[0], kS[1], kS[2]);
    const uint32_t base = Pixel(255, kD[0], kD[1], kD[2]);
    for (const ModeCase& c : ModeTable())
    {
        SCOPED_TRACE(c.code);
        const signed char code = static_cast<signed char>(c.code);
        EXPECT_EQ(BlendPixel(base, blend, code, 0), c.expected);
        EXPECT_EQ(BlendPixelARGB(base, blend, code, 0), c.expected | 0xFF000000u);
        // Fully transparent layer: the base comes back, whatever the operation.
        EXPECT_EQ(BlendPixel(base, blend, code, 100), Colour(kD[0], kD[1], kD[2]));
    }
}

TEST(PixelBlend, HSBModesDifferFromEachOther)
{
    // Guards the table above against degenerate colours where the HSB modes coincide.
    const uint32_t blend = Pixel(255, kS[0], kS[1], kS[2]);
    const uint32_t base = Pixel(255, kD[0], kD[1], kD[2]);
    for (int a = 8; a <= 11; ++a)
        for (int b = a + 1; b <= 11; ++b)
            EXPECT_NE(BlendPixel(base, blend, static_cast<signed char>(a), 0),
                      BlendPixel(base, blend, static_cast<signed char>(b), 0))
                << a << " " << b;
}

TEST(PixelBlend, HalfTransparencyAverages)
{
    // w = 128: each channel is (s + d) / 2 truncated.
    const uint32_t blend = Pixel(255, 201, 100, 31);
    const uint32_t base = Pixel(255, 50, 150, 240);
    EXPECT_EQ(BlendPixel(base, blend, 0, 50), Colour(125, 125, 135));
}

TEST(PixelBlend, WeightFromAlphaAndTransparency)
{
    struct Case
    {
        int alpha, transparency, expected; // black layer over a white base
    };
    const Case cases[] = {
        {0, 0, 254},                    // w = 255: an invisible pixel still darkens by one step
        {128, 0, 126},                  // 128 counts as 129: w = 127
        {127, 0, 128},                  // 127 stays: w = 129
        {255, 0, 0},                    // w = 0
        {255, 100, 255}, {1, 100, 255}, // (-1 * 1) >> 8 = -1, so w = 256 and the base stays
        {0, 100, 254},                  // alpha 0 gives a = 0 and w = 255 even at 100 %
        {255, 33, 83},                  // k = 84, w = 84
        {200, 60, 174},                 // k = 153, a = 201, w = 255 - ((102 * 201) >> 8) = 175
    };
    for (const Case& c : cases)
    {
        const uint32_t got =
            BlendPixel(Pixel(255, 255, 255, 255), Pixel(c.alpha, 0, 0, 0), 0, c.transparency);
        EXPECT_EQ(got, Colour(c.expected, c.expected, c.expected)) << c.alpha << " " << c.transparency;
    }

    // The weighing runs from the operation's result towards the base: r = 200, d = 50, w = 94
    // (transparency 37 gives k = 94): (200 * 256 + 94 * (50 - 200)) >> 8 = 144.
    EXPECT_EQ(BlendPixel(Pixel(0, 50, 50, 50), Pixel(255, 200, 200, 200), 0, 37), Colour(144, 144, 144));
}

TEST(PixelBlend, TransparencyOutsideThePercentRangeIsHeld)
{
    const uint32_t blend = Pixel(255, 200, 10, 90);
    const uint32_t base = Pixel(255, 20, 220, 60);
    EXPECT_EQ(BlendPixel(base, blend, 1, 250), BlendPixel(base, blend, 1, 100));
    EXPECT_EQ(BlendPixel(base, blend, 1, -40), BlendPixel(base, blend, 1, 0));
}

TEST(PixelBlend, OperationEdgeCases)
{
    const uint32_t opaque = 0xFF000000u;
    // Division: 250 / 100 = 2; by 0 keeps the base.
    EXPECT_EQ(BlendPixel(Colour(250, 250, 250), opaque | Colour(100, 0, 100), 4, 0), Colour(2, 250, 2));
    // Subtraction floors at 0, addition caps at 255.
    EXPECT_EQ(BlendPixel(Colour(50, 50, 50), opaque | Colour(200, 200, 200), 2, 0), Colour(0, 0, 0));
    EXPECT_EQ(BlendPixel(Colour(100, 100, 100), opaque | Colour(200, 200, 200), 1, 0), Colour(255, 255, 255));
    // If brighter / darker compare the largest channels; ties go to the layer.
    const uint32_t layer = opaque | Colour(10, 200, 10);
    EXPECT_EQ(BlendPixel(Colour(150, 150, 150), layer, 6, 0), Colour(10, 200, 10));
    EXPECT_EQ(BlendPixel(Colour(150, 150, 150), layer, 7, 0), Colour(150, 150, 150));
    EXPECT_EQ(BlendPixel(Colour(0, 0, 200), opaque | Colour(200, 0, 0), 6, 0), Colour(200, 0, 0));
    EXPECT_EQ(BlendPixel(Colour(0, 0, 200), opaque | Colour(200, 0, 0), 7, 0), Colour(200, 0, 0));
    // Invert ignores the base.
    EXPECT_EQ(BlendPixel(Colour(1, 2, 3), opaque | Colour(0, 128, 255), 12, 0), Colour(255, 127, 0));
    EXPECT_EQ(BlendPixel(Colour(90, 80, 70), opaque | Colour(0, 128, 255), 12, 0), Colour(255, 127, 0));
}

TEST(PixelBlend, BrightnessModeTakesTheLargestLayerByte)
{
    // The layer's brightness is its largest byte / 255, whatever its hue.
    const uint32_t base = Colour(100, 50, 0);
    const HSBFloat d = ToHSB(100, 50, 0);
    const uint32_t expected = FromHSB(d.hue, d.saturation, 204.0f / 255.0f);
    EXPECT_EQ(BlendPixel(base, 0xFF000000u | Colour(0, 0, 204), 11, 0), expected);
    EXPECT_EQ(BlendPixel(base, 0xFF000000u | Colour(204, 3, 17), 11, 0), expected);
    EXPECT_EQ(expected, Colour(204, 102, 0));
}

TEST(PixelBlend, ARGBAlpha)
{
    struct Case
    {
        int baseAlpha, blendAlpha, expected;
    };
    const Case cases[] = {{0, 0, 1}, {255, 0, 255}, {0, 255, 255}, {128, 64, 161}, {10, 20, 31}};
    for (const Case& c : cases)
    {
        const uint32_t base = Pixel(c.baseAlpha, 10, 20, 30);
        const uint32_t blend = Pixel(c.blendAlpha, 200, 100, 0);
        for (int code = 0; code <= 18; ++code)
        {
            const signed char op = static_cast<signed char>(code);
            const uint32_t got = BlendPixelARGB(base, blend, op, 25);
            EXPECT_EQ(got >> 24, static_cast<uint32_t>(c.expected)) << c.baseAlpha << " " << c.blendAlpha;
            EXPECT_EQ(got & 0xFFFFFFu, BlendPixel(base, blend, op, 25)) << code;
        }
    }
}
