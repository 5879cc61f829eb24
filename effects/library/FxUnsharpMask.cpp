#include "FxUnsharpMask.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxUnsharpMaskDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
const int kNameId = 50115;
const int kRadiusId = 49921;
const int kThresholdId = 49541;
// 1 / (2 pi): no effect on the blur, which is divided by the weights' sum.
const double kGaussScale = 0.15915494309189535;

// The channel moved away from its blur by the difference beyond the threshold (T >= 0), written
// without branches: the differences of a photo change sign at random.
inline uint32_t Sharpened(int s, int blur, int threshold)
{
    const int d = blur - s;
    const int beyond = std::max(d - threshold, 0) + std::min(d + threshold, 0);
    return uint32_t(std::clamp(s - beyond, 0, 255));
}

// The blur is truncated, as the exact sum would be, after a tolerance: the float sums of a flat
// area come out up to 2^-13 below its value (every radius, every level), and a flat area must
// stay as it is. Plain rounding would do that too, but moves half of all other values up by one.
constexpr float kBlurTolerance = 1.0f / 4096.0f;

inline int Blur(float sum)
{
    return int(sum + kBlurTolerance);
}

typedef float Floats4 __attribute__((vector_size(16)));
typedef uint32_t Pixels4 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));

inline Floats4 Load(const float* p)
{
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// sum[0..3] += k * v, a product then a sum, as the single-pixel loops do.
inline void AddProduct(float* sum, Floats4 k, Floats4 v)
{
    const Floats4 total = Load(sum) + k * v;
    std::memcpy(sum, &total, sizeof total);
}

// One pixel from its blurred channels; masked-out pixels keep the source's colour.
inline void Finish(uint32_t* d, const uint32_t* s, const unsigned char* mr, int x, float br, float bg,
                   float bb, int threshold)
{
    uint32_t colour = s[x] & 0xFFFFFFu;
    if (!mr || mr[x])
        colour = Sharpened(int(colour >> 16), Blur(br), threshold) << 16 |
                 Sharpened(int(colour >> 8 & 0xFF), Blur(bg), threshold) << 8 |
                 Sharpened(int(colour & 0xFF), Blur(bb), threshold);
    d[x] = (d[x] & 0xFF000000u) | colour;
}
// Four pixels from their blurred channels, as Finish makes each of them.
inline void FinishFour(uint32_t* d, const uint32_t* s, const unsigned char* mr, int x, Floats4 br, Floats4 bg,
                       Floats4 bb, int threshold)
{
    Pixels4 source;
    std::memcpy(&source, s + x, sizeof source);
    const Ints4 zero = {0, 0, 0, 0}, top = {255, 255, 255, 255};
    const Ints4 t = {threshold, threshold, threshold, threshold};
    const Floats4 tolerance = {kBlurTolerance, kBlurTolerance, kBlurTolerance, kBlurTolerance};
    const auto channel = [&](Ints4 value, Floats4 blur)
    {
        const Ints4 difference = __builtin_convertvector(blur + tolerance, Ints4) - value;
        Ints4 above = difference - t;
        above = above > zero ? above : zero;
        Ints4 below = difference + t;
        below = below < zero ? below : zero;
        Ints4 out = value - (above + below);
        out = out < zero ? zero : out;
        out = out > top ? top : out;
        return Pixels4(out);
    };
    const Pixels4 sharpened = channel(Ints4(source >> 16 & 0xFFu), br) << 16 |
                              channel(Ints4(source >> 8 & 0xFFu), bg) << 8 |
                              channel(Ints4(source & 0xFFu), bb);
    for (int j = 0; j < 4; ++j)
    {
        const uint32_t colour = !mr || mr[x + j] ? sharpened[j] : source[j] & 0xFFFFFFu;
        d[x + j] = (d[x + j] & 0xFF000000u) | colour;
    }
}

// Whole radii in the descriptor table.
const EffectParam kParams[] = {
    EffectParam::Float<&FxUnsharpMask::Sigma>("Sigma", 0.0f, FxUnsharpMask::kMaxSigma, 2.0f)
        .Neutral(0)
        .Label(kRadiusId),
    EffectParam::Int<&FxUnsharpMask::Threshold>("Threshold", 0, 255, 0)
        .ResetWhenNeutral()
        .Label(kThresholdId),
};
const EffectInfo kInfo{kEffectIdUnsharpMask, "UnsharpMask", 5000, kNameId, kParams};
} // namespace

Effect* FxUnsharpMask::Create()
{
    return new (std::nothrow) FxUnsharpMask();
}

std::vector<float> FxUnsharpMask::MakeKernel(int radius)
{
    // The Gaussian from -3.3 to 3.3 in 1024 steps; tap j takes the step where its slice of the
    // window begins, j / n of the way, so the taps lean half a slice to the left.
    const int n = 2 * radius + 1;
    std::vector<double> weights(static_cast<size_t>(n));
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
    {
        const int step = int(double(j) / double(n) * 1024.0);
        const double x = step * 6.6 / 1024.0 - 3.3;
        weights[size_t(j)] = std::exp(-x * x / 2.0) * kGaussScale;
        sum += weights[size_t(j)];
    }
    // Dividing each pass by the sum is dividing the blur by its square.
    std::vector<float> kernel(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        kernel[size_t(j)] = float(weights[size_t(j)] / sum);
    return kernel;
}

const EffectInfo* FxUnsharpMask::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxUnsharpMask::CreatePanel()
{
    return new (std::nothrow) TFxUnsharpMaskDlg(this);
}

int FxUnsharpMask::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders. A NaN counts as 0.
    const float sigma = Sigma > 0.0f ? std::min(Sigma, kMaxSigma) : 0.0f;
    const int threshold = std::clamp(Threshold, 0, 255);
    // Below a radius of one pixel the window is the pixel itself: the blur equals the pixel and
    // nothing changes.
    const int radius = int(sigma + 0.001f);
    const int n = 2 * radius + 1;
    const int w = destination.GetWidth(), h = destination.GetHeight();
    const int left = rect.left, right = rect.right;
    const int span = right - left + 2 * radius;

    std::vector<float> kernel;
    // The vertical blur of the row's columns from left - R to right + R (edge columns repeated),
    // one array per channel, then the row's result.
    std::vector<float> columns;
    try
    {
        kernel = MakeKernel(radius);
        columns.assign(size_t(span) * 3, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }
    float* vb = columns.data();
    float* vg = vb + span;
    float* vr = vg + span;
    const unsigned char* m = mask ? mask->GetBits() : nullptr;

    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        uint32_t* d = destination.GetPixelPtr(0, y);
        const uint32_t* s = source.GetPixelPtr(0, y);
        const unsigned char* mr = m ? m + size_t(y) * size_t(w) : nullptr;
        if (radius == 0)
        {
            for (int x = left; x < right; ++x)
                d[x] = (d[x] & 0xFF000000u) | (s[x] & 0xFFFFFFu);
            continue;
        }

        std::fill(columns.begin(), columns.end(), 0.0f);
        // The columns inside the picture; those beyond its edges copy the edge columns below.
        const int inFrom = std::max(left - radius, 0), inTo = std::min(right + radius, w);
        for (int t = 0; t < n; ++t)
        {
            const uint32_t* row = source.GetPixelPtr(0, std::clamp(y - radius + t, 0, h - 1));
            const float k = kernel[size_t(t)];
            const int offset = left - radius;
            int c = inFrom;
            const Floats4 k4 = {k, k, k, k};
            for (; c + 4 <= inTo; c += 4)
            {
                Pixels4 p;
                std::memcpy(&p, row + c, sizeof p);
                AddProduct(vb + (c - offset), k4, __builtin_convertvector(Ints4(p & 0xFFu), Floats4));
                AddProduct(vg + (c - offset), k4, __builtin_convertvector(Ints4(p >> 8 & 0xFFu), Floats4));
                AddProduct(vr + (c - offset), k4, __builtin_convertvector(Ints4(p >> 16 & 0xFFu), Floats4));
            }
            for (; c < inTo; ++c)
            {
                const uint32_t p = row[c];
                vb[c - offset] += k * float(p & 0xFF);
                vg[c - offset] += k * float(p >> 8 & 0xFF);
                vr[c - offset] += k * float(p >> 16 & 0xFF);
            }
        }
        for (int c = left - radius; c < inFrom; ++c)
        {
            const int i = c - (left - radius), edge = inFrom - (left - radius);
            vb[i] = vb[edge];
            vg[i] = vg[edge];
            vr[i] = vr[edge];
        }
        for (int c = inTo; c < right + radius; ++c)
        {
            const int i = c - (left - radius), edge = inTo - 1 - (left - radius);
            vb[i] = vb[edge];
            vg[i] = vg[edge];
            vr[i] = vr[edge];
        }

        // The horizontal pass, four pixels at a time where it can; each pixel's sum is made in the
        // same order either way.
        int x = left;
        for (; x + 4 <= right; x += 4)
        {
            const int i = x - left;
            Floats4 bb = {}, bg = {}, br = {};
            for (int t = 0; t < n; ++t)
            {
                const float k = kernel[size_t(t)];
                const Floats4 k4 = {k, k, k, k};
                bb += k4 * Load(vb + i + t);
                bg += k4 * Load(vg + i + t);
                br += k4 * Load(vr + i + t);
            }
            FinishFour(d, s, mr, x, br, bg, bb, threshold);
        }
        for (; x < right; ++x)
        {
            const int i = x - left;
            float bb = 0.0f, bg = 0.0f, br = 0.0f;
            for (int t = 0; t < n; ++t)
            {
                bb += kernel[size_t(t)] * vb[i + t];
                bg += kernel[size_t(t)] * vg[i + t];
                br += kernel[size_t(t)] * vr[i + t];
            }
            Finish(d, s, mr, x, br, bg, bb, threshold);
        }
    }
    return kEffectDone;
}
