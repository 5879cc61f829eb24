// Mixing pixel maps: the blend of one map into another, and the compose through a mask.
#include "PixMapARGB32.h"

#include "ColorConv.h"
#include "PixChannel.h"
#include "PixelBlend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// Compose: the live preview of every effect goes through here. The scalar row below is the
// definition; the vector row computes the same integers four pixels at a time for every
// operation that stays in byte arithmetic.

namespace
{

inline int Max3(const uint8_t* p)
{
    return std::max(p[0], std::max(p[1], p[2]));
}

// Back from HSBToRGB: times 255, truncated (held to a byte).
inline int FromUnit(float v)
{
    const float scaled = v * 255.0f;
    if (!(scaled >= 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

void MixHSB(int op, const uint8_t* b, const uint8_t* e, int* out)
{
    constexpr float kInv = 1.0f / 255.0f;
    const HSBFloat bh = RGBToHSB(b[2] * kInv, b[1] * kInv, b[0] * kInv);
    HSBFloat r = bh;
    if (op == 11)
        r.brightness = static_cast<float>(Max3(e)) / 255.0f;
    else
    {
        const HSBFloat eh = RGBToHSB(e[2] * kInv, e[1] * kInv, e[0] * kInv);
        if (op == 8 || op == 9)
            r.hue = eh.hue;
        if (op == 8 || op == 10)
            r.saturation = eh.saturation;
    }
    const RGBFloat rgb = HSBToRGB(r);
    out[0] = FromUnit(rgb.blue);
    out[1] = FromUnit(rgb.green);
    out[2] = FromUnit(rgb.red);
}

// The colour of one mix operation (base b and effect e, bytes blue, green, red, alpha) into
// out[0..2]; out[3] is the effect's alpha.
template <int Op> inline void MixPixel(const uint8_t* b, const uint8_t* e, int* out)
{
    if constexpr (Op == 6 || Op == 7)
    {
        const bool takeEffect = Op == 6 ? Max3(e) > Max3(b) : Max3(e) < Max3(b);
        const uint8_t* p = takeEffect ? e : b;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
    else if constexpr (Op >= 8 && Op <= 11)
        MixHSB(Op, b, e, out);
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            const int bc = b[i], ec = e[i];
            int r;
            switch (Op)
            {
            case 1:
                r = bc + ec > 255 ? 255 : bc + ec;
                break;
            case 2:
                r = bc - ec < 0 ? 0 : bc - ec;
                break;
            case 3:
                r = bc * ec / 255;
                break;
            case 4:
                r = ec == 0 ? bc : bc / ec;
                break;
            case 5:
                r = bc > ec ? bc - ec : ec - bc;
                break;
            case 12:
                r = 255 - ec;
                break;
            case 13:
                r = bc & ec;
                break;
            case 14:
                r = bc | ec;
                break;
            case 15:
                r = bc ^ ec;
                break;
            case 16:
                r = i == 2 ? ec : bc;
                break;
            case 17:
                r = i == 1 ? ec : bc;
                break;
            case 18:
                r = i == 0 ? ec : bc;
                break;
            default:
                r = ec;
                break;
            }
            out[i] = r;
        }
    }
    out[3] = e[3];
}

// One pixel: the mix, the pull toward the base by the mask byte m, and the transparency mix
// with the base (weights g = 256 - f for the result and f for the base).
template <int Op> inline void ComposePixel(const uint8_t* b, const uint8_t* e, int m, uint8_t* d, int f)
{
    int res[4];
    if (m == 0)
    {
        res[0] = b[0];
        res[1] = b[1];
        res[2] = b[2];
        res[3] = b[3];
    }
    else
    {
        MixPixel<Op>(b, e, res);
        if (m < 255)
        {
            const int X = ((255 - m) * 256) / 255;
            for (int c = 0; c < 3; ++c)
                res[c] += ((b[c] - res[c]) * X) >> 8;
        }
    }
    const int g = 256 - f;
    uint8_t out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<uint8_t>((res[c] * g + b[c] * f) >> 8);
    // The destination may be the base or the effect: written only after both were read.
    std::memcpy(d, out, 4);
}

template <int Op, bool HasMask>
[[gnu::always_inline]] inline void ComposeRowScalar(const uint8_t* b, const uint8_t* e, const uint8_t* m,
                                                    uint8_t* d, int n, int f)
{
    for (int i = 0; i < n; ++i)
        ComposePixel<Op>(b + 4 * i, e + 4 * i, HasMask ? m[i] : 255, d + 4 * i, f);
}

// Four pixels as sixteen 16-bit lanes. The helpers taking and returning them are always inlined,
// so the calling convention for 32-byte vectors never applies (GCC reports it at the end of the
// file, hence no pop).
#pragma GCC diagnostic ignored "-Wpsabi"
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));
using I16x16 = int16_t __attribute__((vector_size(32)));

constexpr bool HasVectorRow(int op)
{
    return op != 4 && !(op >= 8 && op <= 11);
}

[[gnu::always_inline]] inline U16x16 Load16(const uint8_t* p)
{
    U8x16 v;
    std::memcpy(&v, p, 16);
    return __builtin_convertvector(v, U16x16);
}

[[gnu::always_inline]] inline U16x16 Select(U16x16 mask, U16x16 a, U16x16 b)
{
    return (a & mask) | (b & ~mask);
}

[[gnu::always_inline]] inline U16x16 Greater(U16x16 a, U16x16 b)
{
    return (U16x16)(a > b);
}

// The largest of blue, green and red of each pixel, in all four lanes of the pixel.
[[gnu::always_inline]] inline U16x16 PixelMax3(U16x16 v)
{
    const I16x16 rot1 = {1, 2, 0, 0, 5, 6, 4, 4, 9, 10, 8, 8, 13, 14, 12, 12};
    const I16x16 rot2 = {2, 0, 1, 1, 6, 4, 5, 5, 10, 8, 9, 9, 14, 12, 13, 13};
    const U16x16 a = __builtin_shuffle(v, rot1);
    const U16x16 b = __builtin_shuffle(v, rot2);
    U16x16 m = Select(Greater(a, v), a, v);
    m = Select(Greater(b, m), b, m);
    return m;
}

template <int Op, bool HasMask>
[[gnu::always_inline]] inline void ComposeRowVector(const uint8_t* b, const uint8_t* e, const uint8_t* m,
                                                    uint8_t* d, int n, int f)
{
    const U16x16 alphaLanes = {0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
    const U16x16 lane = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    const U16x16 full = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const U16x16 zero = {};
    const uint16_t g = static_cast<uint16_t>(256 - f), fw = static_cast<uint16_t>(f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const U16x16 B = Load16(b + 4 * i);
        const U16x16 E = Load16(e + 4 * i);
        U16x16 R;
        switch (Op)
        {
        case 1:
            R = B + E;
            R = Select(Greater(R, full), full, R);
            break;
        case 2:
            R = Select(Greater(B, E), B - E, zero);
            break;
        case 3:
        {
            // x / 255 for x <= 255 * 255, without a division.
            const U16x16 x = B * E;
            R = (x + 1 + (x >> 8)) >> 8;
            break;
        }
        case 5:
            R = Select(Greater(B, E), B - E, E - B);
            break;
        case 6:
            R = Select(Greater(PixelMax3(E), PixelMax3(B)), E, B);
            break;
        case 7:
            R = Select(Greater(PixelMax3(B), PixelMax3(E)), E, B);
            break;
        case 12:
            R = full - E;
            break;
        case 13:
            R = B & E;
            break;
        case 14:
            R = B | E;
            break;
        case 15:
            R = B ^ E;
            break;
        case 16:
            R = Select((U16x16)(lane == 2), E, B);
            break;
        case 17:
            R = Select((U16x16)(lane == 1), E, B);
            break;
        case 18:
            R = Select((U16x16)(lane == 0), E, B);
            break;
        default:
            R = E;
            break;
        }
        R = Select(alphaLanes, E, R);
        if (HasMask)
        {
            uint32_t four;
            std::memcpy(&four, m + i, 4);
            if (four == 0)
            {
                // Unselected: the base, whatever the operation and transparency.
                std::memmove(d + 4 * i, b + 4 * i, 16);
                continue;
            }
            if (four != 0xFFFFFFFFu)
            {
                U8x16 m4 = {};
                std::memcpy(&m4, &four, 4);
                const U8x16 m8 = __builtin_shuffle(m4, U8x16{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
                const U16x16 M = __builtin_convertvector(m8, U16x16);
                // X = (255 - m) * 256 / 255 by the same exact shift form (m = 0 is replaced below).
                const U16x16 t = (full - M) << 8;
                const U16x16 X = (t + 1 + (t >> 8)) >> 8;
                // R + floor((B - R) * X / 256), in unsigned halves: up when B >= R, down otherwise.
                const U16x16 up = Greater(R, B);
                const U16x16 diff = Select(up, R - B, B - R);
                const U16x16 p = diff * X;
                const U16x16 pulled = Select(up, R - ((p + 255) >> 8), R + (p >> 8));
                R = Select(alphaLanes, R, pulled);
                R = Select((U16x16)(M == 0), B, R);
            }
        }
        // Both products fit 16 bits and so does their sum: (256 - f) * r + f * b <= 256 * 255.
        const U16x16 out = (R * g + B * fw) >> 8;
        const U8x16 o = __builtin_convertvector(out, U8x16);
        std::memcpy(d + 4 * i, &o, 16);
    }
    ComposeRowScalar<Op, HasMask>(b + 4 * i, e + 4 * i, HasMask ? m + i : m, d + 4 * i, n - i, f);
}

// Blend: a layer laid onto the one below when the picture is flattened. The scalar definition is
// BlendPixelARGB; the vector row gives its very integers four pixels at a time for every mix
// operation that stays in byte arithmetic (ties of the lighten and darken tests go to the layer).

constexpr bool HasBlendVectorRow(int op)
{
    return op != 4 && !(op >= 8 && op <= 11);
}

// d: the pixels below, s: the layer's; k = transparency * 256 / 100 (0 .. 256).
template <int Op>
[[gnu::always_inline]] inline void BlendRowVector(uint32_t* d, const uint32_t* s, int n, int k,
                                                  int transparency)
{
    const U16x16 alphaLanes = {0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
    const U16x16 lane = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    const I16x16 alphaOfPixel = {3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
    const U16x16 full = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const U16x16 zero = {};
    const U16x16 one = zero + 1;
    const uint16_t opaqueWeight = static_cast<uint16_t>(255 - k);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const U16x16 D = Load16(reinterpret_cast<const uint8_t*>(d + i));
        const U16x16 S = Load16(reinterpret_cast<const uint8_t*>(s + i));
        U16x16 R;
        switch (Op)
        {
        case 1:
            R = D + S;
            R = Select(Greater(R, full), full, R);
            break;
        case 2:
            R = Select(Greater(D, S), D - S, zero);
            break;
        case 3:
        {
            // x / 255 for x <= 255 * 255, without a division.
            const U16x16 x = S * D;
            R = (x + 1 + (x >> 8)) >> 8;
            break;
        }
        case 5:
            R = Select(Greater(D, S), D - S, S - D);
            break;
        case 6:
            R = Select(Greater(PixelMax3(D), PixelMax3(S)), D, S);
            break;
        case 7:
            R = Select(Greater(PixelMax3(S), PixelMax3(D)), D, S);
            break;
        case 12:
            R = full - S;
            break;
        case 13:
            R = S & D;
            break;
        case 14:
            R = S | D;
            break;
        case 15:
            R = S ^ D;
            break;
        case 16:
            R = Select((U16x16)(lane == 2), S, D);
            break;
        case 17:
            R = Select((U16x16)(lane == 1), S, D);
            break;
        case 18:
            R = Select((U16x16)(lane == 0), S, D);
            break;
        default:
            R = S;
            break;
        }
        // The weight of the pixel below: w = 255 - (((255 - k) * a) >> 8) with a the layer's alpha
        // counted one more from 128 up; k = 256 makes the shifted product -1 for any a > 0.
        const U16x16 sA = __builtin_shuffle(S, alphaOfPixel);
        const U16x16 a = sA + (sA >> 7);
        U16x16 w;
        if (k == 256)
            w = Select((U16x16)(a == 0), full, full + one);
        else
            w = full - ((a * opaqueWeight) >> 8);
        // rc * (256 - w) + dc * w stays within 256 * 255.
        U16x16 out = (R * ((full + one) - w) + D * w) >> 8;
        const U16x16 alpha = ((U16x16)(zero + 0xFFFF) - (full - D) * (full - sA)) >> 8;
        out = Select(alphaLanes, alpha, out);
        const U8x16 o = __builtin_convertvector(out, U8x16);
        std::memcpy(d + i, &o, 16);
    }
    for (; i < n; ++i)
        d[i] = BlendPixelARGB(d[i], s[i], static_cast<signed char>(Op), transparency);
}

struct BlendJob
{
    uint32_t* dst;
    const uint32_t* src;
    size_t dstStride, srcStride; // pixels per row
    int width, height, transparency;
};

template <int Op> [[gnu::always_inline]] inline void BlendRows(const BlendJob& j)
{
    const int k = std::clamp(j.transparency, 0, 100) * 256 / 100;
    for (int y = 0; y < j.height; ++y)
        BlendRowVector<Op>(j.dst + size_t(y) * j.dstStride, j.src + size_t(y) * j.srcStride, j.width, k,
                           j.transparency);
}

__attribute__((target_clones("avx2", "default"))) void RunBlend(int op, const BlendJob& j)
{
    switch (op)
    {
    case 1:
        return BlendRows<1>(j);
    case 2:
        return BlendRows<2>(j);
    case 3:
        return BlendRows<3>(j);
    case 5:
        return BlendRows<5>(j);
    case 6:
        return BlendRows<6>(j);
    case 7:
        return BlendRows<7>(j);
    case 12:
        return BlendRows<12>(j);
    case 13:
        return BlendRows<13>(j);
    case 14:
        return BlendRows<14>(j);
    case 15:
        return BlendRows<15>(j);
    case 16:
        return BlendRows<16>(j);
    case 17:
        return BlendRows<17>(j);
    case 18:
        return BlendRows<18>(j);
    default:
        return BlendRows<0>(j);
    }
}

struct ComposeJob
{
    const uint8_t* base;
    const uint8_t* effect;
    const uint8_t* mask; // row 0 of the rectangle, or null
    uint8_t* dst;
    size_t stride;     // bytes per row of the maps
    size_t maskStride; // bytes per row of the mask
    int width, height, f;
};

// The colour modes (8 to 11) eight pixels at a time in single precision: the very operations of
// RGBToHSB and HSBToRGB, with selects in place of their branches.
using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline F8 SelectF(I8 mask, F8 a, F8 b)
{
    return (F8)((mask & (I8)a) | (~mask & (I8)b));
}

struct HSB8
{
    F8 hue, saturation, brightness;
};

[[gnu::always_inline]] inline HSB8 ToHSB8(F8 r, F8 g, F8 b)
{
    F8 max = SelectF(r > g, r, g);
    max = SelectF(max > b, max, b);
    F8 min = SelectF(r < g, r, g);
    min = SelectF(min < b, min, b);
    const F8 d = max - min;
    const F8 zero = {};
    const F8 saturation = SelectF(max == 0.0f, zero, d / max);
    const F8 hr = (g - b) * 60.0f / d;
    const F8 hg = (b - r) * 60.0f / d + 120.0f;
    const F8 hb = (r - g) * 60.0f / d + 240.0f;
    F8 h = SelectF(b == max, hb, zero);
    h = SelectF(g == max, hg, h);
    h = SelectF(r == max, hr, h);
    h = SelectF(saturation != 0.0f, h, zero);
    h = SelectF(h < 0.0f, h + 360.0f, SelectF(h > 360.0f, h - 360.0f, h));
    return {h, saturation, max};
}

// False when a hue falls outside the sectors (the scalar conversion then wraps it); the caller
// takes the scalar path for those pixels.
[[gnu::always_inline]] inline bool ToRGB8(const HSB8& c, F8* red, F8* green, F8* blue)
{
    const F8 s = c.saturation, v = c.brightness;
    F8 h = SelectF(c.hue == 360.0f, F8{}, c.hue);
    const F8 h6 = SelectF(h == 0.0f, F8{}, h * (1.0f / 60.0f));
    const I8 inside = (h6 >= 0.0f) & (h6 < 6.0f);
    const I8 grey = s == 0.0f;
    for (int k = 0; k < 8; ++k)
        if (!inside[k] && !grey[k])
            return false;
    const I8 i = __builtin_convertvector(SelectF(inside, h6, F8{}), I8);
    const F8 f = h6 - __builtin_convertvector(i, F8);
    const F8 p = (1.0f - s) * v;
    const F8 q = (1.0f - s * f) * v;
    const F8 t = (1.0f - (1.0f - f) * s) * v;
    // Sectors 0 to 5: (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q).
    const I8 s0 = i == 0, s1 = i == 1, s2 = i == 2, s3 = i == 3, s4 = i == 4;
    F8 r = SelectF(s0, v, SelectF(s1, q, SelectF(s2, p, SelectF(s3, p, SelectF(s4, t, v)))));
    F8 g = SelectF(s0, t, SelectF(s1, v, SelectF(s2, v, SelectF(s3, q, SelectF(s4, p, p)))));
    F8 b = SelectF(s0, p, SelectF(s1, p, SelectF(s2, t, SelectF(s3, v, SelectF(s4, v, q)))));
    *red = SelectF(grey, v, r);
    *green = SelectF(grey, v, g);
    *blue = SelectF(grey, v, b);
    return true;
}

[[gnu::always_inline]] inline I8 FromUnit8(F8 value)
{
    const F8 scaled = value * 255.0f;
    const I8 truncated = __builtin_convertvector(SelectF(scaled >= 0.0f, scaled, F8{}), I8);
    const I8 high = scaled >= 255.0f;
    const I8 valid = scaled >= 0.0f;
    return ((high & 255) | (~high & truncated)) & valid;
}

// mixed[i] = the colour of mode Op for pixel i (alpha from the effect), n pixels.
template <int Op>
[[gnu::always_inline]] inline void MixHSBRow(const uint8_t* base, const uint8_t* effect, uint8_t* mixed,
                                             int n)
{
    constexpr float kInv = 1.0f / 255.0f;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        F8 br, bg, bb, er, eg, eb;
        I8 emax;
        for (int k = 0; k < 8; ++k)
        {
            const uint8_t* b = base + 4 * (i + k);
            const uint8_t* e = effect + 4 * (i + k);
            br[k] = float(b[2]);
            bg[k] = float(b[1]);
            bb[k] = float(b[0]);
            er[k] = float(e[2]);
            eg[k] = float(e[1]);
            eb[k] = float(e[0]);
            emax[k] = Max3(e);
        }
        HSB8 r = ToHSB8(br * kInv, bg * kInv, bb * kInv);
        if constexpr (Op == 11)
            r.brightness = __builtin_convertvector(emax, F8) / 255.0f;
        else
        {
            const HSB8 eh = ToHSB8(er * kInv, eg * kInv, eb * kInv);
            if constexpr (Op == 8 || Op == 9)
                r.hue = eh.hue;
            if constexpr (Op == 8 || Op == 10)
                r.saturation = eh.saturation;
        }
        F8 red, green, blue;
        if (!ToRGB8(r, &red, &green, &blue))
        {
            for (int k = 0; k < 8; ++k)
            {
                int out[4];
                MixPixel<Op>(base + 4 * (i + k), effect + 4 * (i + k), out);
                uint8_t* d = mixed + 4 * (i + k);
                d[0] = uint8_t(out[0]), d[1] = uint8_t(out[1]), d[2] = uint8_t(out[2]),
                d[3] = uint8_t(out[3]);
            }
            continue;
        }
        const I8 R = FromUnit8(red), G = FromUnit8(green), B = FromUnit8(blue);
        for (int k = 0; k < 8; ++k)
        {
            uint8_t* d = mixed + 4 * (i + k);
            d[0] = uint8_t(B[k]);
            d[1] = uint8_t(G[k]);
            d[2] = uint8_t(R[k]);
            d[3] = effect[4 * (i + k) + 3];
        }
    }
    for (; i < n; ++i)
    {
        int out[4];
        MixPixel<Op>(base + 4 * i, effect + 4 * i, out);
        uint8_t* d = mixed + 4 * i;
        d[0] = uint8_t(out[0]), d[1] = uint8_t(out[1]), d[2] = uint8_t(out[2]), d[3] = uint8_t(out[3]);
    }
}

// The colour modes: the mixed colours of a stretch of the row first, then the mask and the
// transparency as for "Normal" over those colours.
template <int Op, bool HasMask>
[[gnu::always_inline]] inline void ComposeRowHSB(const uint8_t* b, const uint8_t* e, const uint8_t* m,
                                                 uint8_t* d, int n, int f)
{
    constexpr int kChunk = 256;
    alignas(32) uint8_t mixed[kChunk * 4];
    for (int i = 0; i < n; i += kChunk)
    {
        const int c = std::min(kChunk, n - i);
        MixHSBRow<Op>(b + 4 * i, e + 4 * i, mixed, c);
        ComposeRowVector<0, HasMask>(b + 4 * i, mixed, HasMask ? m + i : m, d + 4 * i, c, f);
    }
}

template <int Op, bool HasMask> [[gnu::always_inline]] inline void ComposeRows(const ComposeJob& j)
{
    for (int y = 0; y < j.height; ++y)
    {
        const size_t o = size_t(y) * j.stride;
        const uint8_t* m = HasMask ? j.mask + size_t(y) * j.maskStride : nullptr;
        if constexpr (Op >= 8 && Op <= 11)
            ComposeRowHSB<Op, HasMask>(j.base + o, j.effect + o, m, j.dst + o, j.width, j.f);
        else if constexpr (HasVectorRow(Op))
            ComposeRowVector<Op, HasMask>(j.base + o, j.effect + o, m, j.dst + o, j.width, j.f);
        else
            ComposeRowScalar<Op, HasMask>(j.base + o, j.effect + o, m, j.dst + o, j.width, j.f);
    }
}

template <bool HasMask> [[gnu::always_inline]] inline void ComposeOp(int op, const ComposeJob& j)
{
    switch (op)
    {
    case 1:
        return ComposeRows<1, HasMask>(j);
    case 2:
        return ComposeRows<2, HasMask>(j);
    case 3:
        return ComposeRows<3, HasMask>(j);
    case 4:
        return ComposeRows<4, HasMask>(j);
    case 5:
        return ComposeRows<5, HasMask>(j);
    case 6:
        return ComposeRows<6, HasMask>(j);
    case 7:
        return ComposeRows<7, HasMask>(j);
    case 8:
        return ComposeRows<8, HasMask>(j);
    case 9:
        return ComposeRows<9, HasMask>(j);
    case 10:
        return ComposeRows<10, HasMask>(j);
    case 11:
        return ComposeRows<11, HasMask>(j);
    case 12:
        return ComposeRows<12, HasMask>(j);
    case 13:
        return ComposeRows<13, HasMask>(j);
    case 14:
        return ComposeRows<14, HasMask>(j);
    case 15:
        return ComposeRows<15, HasMask>(j);
    case 16:
        return ComposeRows<16, HasMask>(j);
    case 17:
        return ComposeRows<17, HasMask>(j);
    case 18:
        return ComposeRows<18, HasMask>(j);
    default:
        return ComposeRows<0, HasMask>(j);
    }
}

// Built for the wider vector units too; the integers are the same on every path.
__attribute__((target_clones("avx2", "default"))) void RunCompose(int op, bool hasMask, const ComposeJob& j)
{
    if (hasMask)
        ComposeOp<true>(op, j);
    else
        ComposeOp<false>(op, j);
}

} // namespace

void PixMapARGB32::Compose(const PixMapARGB32& base, const PixMapARGB32& effect, const PixChannel* mask,
                           int transparency, signed char mixOp, int left, int top, int right, int bottom)
{
    const int w = m_size.x, h = m_size.y;
    if (right < 0 || bottom < 0 || left >= w || top >= h)
        return;
    // Past the maps' edges there are no pixels to read: the rectangle is held to all three.
    right = std::min({right, w, base.GetWidth(), effect.GetWidth()});
    bottom = std::min({bottom, h, base.GetHeight(), effect.GetHeight()});
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (right <= left || bottom <= top || !GetBits() || !base.GetBits() || !effect.GetBits())
        return;
    // Percentages outside 0..100 would push the weights out of 0..256 and let bytes spill.
    transparency = std::clamp(transparency, 0, 100);
    const int f = transparency * 256 / 100;
    const int op = mixOp >= 0 && mixOp <= 18 ? mixOp : 0;
    const int n = right - left;

    if (op == 0 && !mask && (f == 0 || f == 256))
    {
        // The result is one of the two maps unchanged.
        const PixMapARGB32& from = f == 0 ? effect : base;
        if (&from != this)
            for (int y = top; y < bottom; ++y)
                std::memmove(GetPixelPtr(left, y), from.GetPixelPtr(left, y), size_t(n) * 4);
        return;
    }

    // Rows of maps of another width than this one's are walked one by one.
    const bool sameLayout = base.GetWidth() == w && effect.GetWidth() == w;
    const uint8_t* maskBits = mask ? mask->GetBits() : nullptr;
    const int maskW = maskBits ? mask->GetWidth() : 0;
    const int maskH = maskBits ? mask->GetHeight() : 0;
    // Mask bytes past a smaller mask read as 0 (the base stays): such a mask is widened row by row.
    const bool maskFits = !mask || (maskW >= right && maskH >= bottom);
    if (sameLayout && maskFits)
    {
        const ComposeJob job{reinterpret_cast<const uint8_t*>(base.GetPixelPtr(left, top)),
                             reinterpret_cast<const uint8_t*>(effect.GetPixelPtr(left, top)),
                             mask ? maskBits + size_t(top) * size_t(maskW) + size_t(left) : nullptr,
                             reinterpret_cast<uint8_t*>(GetPixelPtr(left, top)),
                             size_t(w) * 4,
                             size_t(maskW),
                             n,
                             bottom - top,
                             f};
        RunCompose(op, mask != nullptr, job);
        return;
    }
    std::unique_ptr<uint8_t[]> maskRow;
    if (mask)
    {
        maskRow.reset(new (std::nothrow) uint8_t[size_t(n)]);
        if (!maskRow)
            return;
    }
    for (int y = top; y < bottom; ++y)
    {
        if (mask)
        {
            std::memset(maskRow.get(), 0, size_t(n));
            if (maskBits && y < maskH && left < maskW)
                std::memcpy(maskRow.get(), maskBits + size_t(y) * size_t(maskW) + size_t(left),
                            size_t(std::min(right, maskW) - left));
        }
        const ComposeJob row{reinterpret_cast<const uint8_t*>(base.GetPixelPtr(left, y)),
                             reinterpret_cast<const uint8_t*>(effect.GetPixelPtr(left, y)),
                             maskRow.get(),
                             reinterpret_cast<uint8_t*>(GetPixelPtr(left, y)),
                             0,
                             0,
                             n,
                             1,
                             f};
        RunCompose(op, mask != nullptr, row);
    }
}

void PixMapARGB32::BlendFrom(const PixMapARGB32& source, const GPoint& position, int transparency,
                             signed char mixOp)
{
    GPoint from;
    GRect to;
    if (!GetBits() || !source.GetBits() ||
        !ClipCopy(source.GetSize(), GRect::FromSize(source.GetSize()), m_size, position, &from, &to))
        return;
    const int w = to.right - to.left;
    const int op = mixOp >= 0 && mixOp <= 18 ? mixOp : 0;
    // A map blended into itself reads what it has just written: only pixel by pixel.
    if (&source != this && HasBlendVectorRow(op))
    {
        const BlendJob job{GetPixelPtr(to.left, to.top),
                           source.GetPixelPtr(from.x, from.y),
                           size_t(m_size.x),
                           size_t(source.GetWidth()),
                           w,
                           to.bottom - to.top,
                           transparency};
        RunBlend(op, job);
        return;
    }
    for (int y = to.top; y < to.bottom; ++y)
    {
        const uint32_t* s = source.GetPixelPtr(from.x, from.y + (y - to.top));
        uint32_t* d = GetPixelPtr(to.left, y);
        for (int x = 0; x < w; ++x)
            d[x] = BlendPixelARGB(d[x], s[x], mixOp, transparency);
    }
}
