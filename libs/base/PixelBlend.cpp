/*
 * Blends one packed pixel of a layer onto a base pixel. The mix code first selects a colour
 * computed from both, and that colour is then weighted against the base by the layer's alpha and
 * the transparency. Both public functions share BlendColour for this; they differ in the top byte,
 * which BlendPixel leaves 0 and BlendPixelARGB fills with a combined alpha.
 */
#include "PixelBlend.h"

#include "ColorConv.h"

#include <cstdlib>

namespace
{

struct Rgb8
{
    int r, g, b;
};

inline Rgb8 Split(uint32_t px)
{
    return {static_cast<int>(px >> 16 & 0xFF), static_cast<int>(px >> 8 & 0xFF), static_cast<int>(px & 0xFF)};
}

inline int Max3(const Rgb8& c)
{
    const int m = c.r > c.g ? c.r : c.g;
    return m > c.b ? m : c.b;
}

// Converts back a channel of HSBToRGB; the range clamp only guards the packing.
int ToByte(float value)
{
    const float scaled = value * 255.0f;
    // Negated so that a NaN, which fails every ordered comparison, also becomes 0 and does not
    // reach the integer cast, where its conversion is undefined.
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<int>(scaled);
}

// Codes 8 to 11, the only ones that leave integer arithmetic.
[[gnu::always_inline]] inline Rgb8 BlendHSB(int mixOp, Rgb8 s, Rgb8 d)
{
    constexpr float kInv = 1.0f / 255.0f;
    const HSBFloat dh = RGBToHSB(d.r * kInv, d.g * kInv, d.b * kInv);
    HSBFloat out = dh;
    if (mixOp == 11)
    {
        // The layer's largest channel is enough here, which saves converting the layer to HSB.
        out.brightness = static_cast<float>(Max3(s)) / 255.0f;
    }
    else
    {
        const HSBFloat sh = RGBToHSB(s.r * kInv, s.g * kInv, s.b * kInv);
        if (mixOp == 8)
        {
            out.hue = sh.hue;
            out.saturation = sh.saturation;
        }
        else if (mixOp == 9)
        {
            out.hue = sh.hue;
        }
        else
        {
            out.saturation = sh.saturation;
        }
    }
    const RGBFloat rgb = HSBToRGB(out);
    return {ToByte(rgb.red), ToByte(rgb.green), ToByte(rgb.blue)};
}

template <class Op> inline Rgb8 Each(const Rgb8& s, const Rgb8& d, Op op)
{
    return {op(s.r, d.r), op(s.g, d.g), op(s.b, d.b)};
}

// Gives the mixed colour before weighting. Each case keeps the channels within 0..255, which the
// packing in BlendColour relies on.
[[gnu::always_inline]] inline Rgb8 MixResult(int mixOp, const Rgb8& s, const Rgb8& d)
{
    switch (mixOp)
    {
    case 1:
        return Each(s, d, [](int a, int b) { return a + b > 255 ? 255 : a + b; });
    case 2:
        return Each(s, d, [](int a, int b) { return b - a < 0 ? 0 : b - a; });
    case 3:
        return Each(s, d, [](int a, int b) { return a * b / 255; });
    case 4:
        // A zero layer channel keeps the base channel, which also avoids dividing by zero;
        // otherwise 200 over 50 gives 4.
        return Each(s, d, [](int a, int b) { return a == 0 ? b : b / a; });
    case 5:
        return Each(s, d, [](int a, int b) { return std::abs(b - a); });
    case 6:
        // The whole pixel is taken, not the larger of each channel: layer (200, 0, 0) wins over
        // base (150, 150, 150).
        return Max3(s) >= Max3(d) ? s : d; // ties go to the layer
    case 7:
        return Max3(s) <= Max3(d) ? s : d;
    case 8:
    case 9:
    case 10:
    case 11:
        return BlendHSB(mixOp, s, d);
    case 12:
        return {255 - s.r, 255 - s.g, 255 - s.b};
    case 13:
        return Each(s, d, [](int a, int b) { return a & b; });
    case 14:
        return Each(s, d, [](int a, int b) { return a | b; });
    case 15:
        return Each(s, d, [](int a, int b) { return a ^ b; });
    case 16:
        return {s.r, d.g, d.b};
    case 17:
        return {d.r, s.g, d.b};
    case 18:
        return {d.r, d.g, s.b};
    default:
        return s; // 0 and every unknown code
    }
}

[[gnu::always_inline]] inline uint32_t BlendColour(uint32_t base, uint32_t blend, int mixOp, int transparency)
{
    const Rgb8 s = Split(blend);
    const Rgb8 d = Split(base);
    const Rgb8 r = MixResult(mixOp, s, d);

    // Out-of-range transparencies are held to 0..100 so the weight stays within 0..256 and no
    // channel can spill into its neighbour.
    if (transparency < 0)
        transparency = 0;
    else if (transparency > 100)
        transparency = 100;
    const int k = transparency * 256 / 100;
    const int sA = static_cast<int>(blend >> 24);
    const int a = sA + (sA >> 7);               // 128..255 count one more; no branch on random alphas
    // The base's share in 256ths. An opaque layer has a = 256, so transparency 0 gives w = 0 and
    // transparency 50 gives k = 128, w = 128.
    const int w = 255 - (((255 - k) * a) >> 8); // arithmetic shift: k = 256 gives w = 256

    // Equals ((256 - w) * rc + w * dc) / 256 rounded down, so it stays between the two channels:
    // rc 200, dc 100, w 128 gives 150.
    auto weigh = [w](int rc, int dc) { return static_cast<uint32_t>((rc * 256 + w * (dc - rc)) >> 8); };
    return weigh(r.r, d.r) << 16 | weigh(r.g, d.g) << 8 | weigh(r.b, d.b);
}

} // namespace

uint32_t BlendPixel(uint32_t base, uint32_t blend, signed char mixOp, int transparency)
{
    return BlendColour(base, blend, mixOp, transparency);
}

uint32_t BlendPixelARGB(uint32_t base, uint32_t blend, signed char mixOp, int transparency)
{
    const uint32_t dA = base >> 24;
    const uint32_t sA = blend >> 24;
    // Multiplies what both pixels let through and inverts it: 128 and 128 give (65535 - 127 * 127)
    // >> 8 = 192, and 255 on either side gives 255. The transparency does not enter here.
    const uint32_t alpha = ((65535 - (255 - dA) * (255 - sA)) >> 8) & 0xFF;
    return BlendColour(base, blend, mixOp, transparency) | alpha << 24;
}
