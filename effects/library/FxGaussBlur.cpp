#include "FxGaussBlur.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxGaussBlurDlg.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const int kNameId = 49530;
const int kRadiusId = 49921;

// Weight of the opaque pixels, then the weighted blue, green and red, in one vector so that each
// tap is one multiply and one add of four lanes. Single precision: four lanes fill one SSE
// register; the sums of at most 201 × 201 taps keep far more digits than an 8-bit level needs.
using Sums = float __attribute__((vector_size(16)));

// Windows whose opaque pixels weigh no more than this come out black.
const float kLeastWeight = 0.001f;
// Rounding in the sums may leave a flat colour a hair below its value; truncation must not turn
// that into the level below.
const float kRoundingGuard = 1e-3f;

using Lanes = int32_t __attribute__((vector_size(16)));

// Lanes blue, green, red, then weight: 1 for a pixel that is not fully transparent, else all 0.
// Branch-free: min(alpha, 1) is that weight, and multiplying by 1 or 0 keeps or clears exactly.
inline Sums Load(uint32_t pixel)
{
    const Lanes bytes = Lanes{int32_t(pixel), int32_t(pixel >> 8), int32_t(pixel >> 16), int32_t(pixel >> 24)} & 0xFF;
    Sums v = __builtin_convertvector(bytes, Sums);
    const Sums cap = {255.0f, 255.0f, 255.0f, 1.0f};
    v = v < cap ? v : cap;
    return v * v[3];
}

// The three levels of a window's sums in the pixel's low 24 bits; black when the opaque pixels
// weigh too little. Each lane rounds as a scalar sum * inverse + guard would, then truncates.
inline uint32_t Colour(const Sums& total)
{
    if (!(total[3] > kLeastWeight))
        return 0;
    const float inverse = 1.0f / total[3];
    Sums v = total * inverse + kRoundingGuard;
    const Sums top = {255.0f, 255.0f, 255.0f, 255.0f};
    v = v < top ? v : top;
    const Lanes levels = __builtin_convertvector(v, Lanes);
    return uint32_t(levels[2]) << 16 | uint32_t(levels[1]) << 8 | uint32_t(levels[0]);
}
} // namespace

Effect* FxGaussBlur::Create()
{
    return new (std::nothrow) FxGaussBlur();
}

int FxGaussBlur::RadiusOf(float sigma)
{
    // Not a number blurs nothing.
    if (!(sigma > 0.0f))
        return 0;
    return int(std::min(sigma, kMaxSigma) + 0.001f);
}

std::vector<double> FxGaussBlur::Kernel(int radius)
{
    // Each of the n equal parts of -3.3 .. +3.3 standard deviations sampled at its middle, so that
    // the kernel is symmetric and a blur moves nothing. A radius of 0 leaves one weight: a pixel
    // keeps its colour.
    const int n = 2 * radius + 1;
    std::vector<double> kernel(static_cast<size_t>(n));
    const double scale = 1.0 / (2.0 * M_PI);
    for (int j = 0; j < n; ++j)
    {
        const double x = double(j - radius) * 6.6 / double(n);
        kernel[size_t(j)] = std::exp(-x * x / 2.0) * scale;
    }
    return kernel;
}

void FxGaussBlur::SaveParamsToSet(GParamSet& params)
{
    params.SetFloat("Sigma", Sigma);
}

void FxGaussBlur::LoadParamsFromSet(const GParamSet& params)
{
    LoadFloat(params, "Sigma", Sigma, 0.0f, kMaxSigma);
}

void FxGaussBlur::ResetParams()
{
    Sigma = 2.0f;
}

GString FxGaussBlur::GetInternalName()
{
    return GString("GaussBlur");
}

GString FxGaussBlur::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxGaussBlur::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdGaussBlur);
    table.AddInteger(0, int(kMaxSigma), 2, ParamName(kRadiusId));
    return table;
}

void FxGaussBlur::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    Sigma = float(table.GetClampedValue(0));
}

bool FxGaussBlur::SetNeutralParams()
{
    Sigma = 0.0f;
    return true;
}

std::pair<int, int> FxGaussBlur::GetMargin(const GPoint*)
{
    const int n = RadiusOf(Sigma) + 1;
    return {n, n};
}

InternEffectPanel* FxGaussBlur::CreatePanel()
{
    return new (std::nothrow) TFxGaussBlurDlg(this);
}

int FxGaussBlur::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // Read once: the panel may change the member while a preview renders.
    const int r = RadiusOf(Sigma);
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const GRect area(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                     std::min(rect.bottom, height));
    if (area.left >= area.right || area.top >= area.bottom)
        return kEffectDone;
    BeginRowProgress(area);

    const std::vector<double> weights = Kernel(r);
    const int taps = 2 * r + 1;
    // Each weight in all four lanes, so that a tap is one multiply and one add without a shuffle.
    std::vector<Sums> kernel(static_cast<size_t>(taps));
    for (int j = 0; j < taps; ++j)
        kernel[size_t(j)] = Sums{} + float(weights[size_t(j)]);
    // Every column a pixel of the rectangle reaches; the sums of a column over the window's rows
    // are the same whichever rectangle asks for them, so tiles give the bytes of a whole render.
    const int first = std::max(area.left - r, 0);
    const int last = std::min(area.right - 1 + r, width - 1);
    const size_t span = size_t(last - first + 1);
    // The source rows of the window, loaded once each; row i lives in slot i % taps.
    std::vector<Sums> rows(span * size_t(taps));
    std::vector<Sums> columns(span);
    int loaded = std::max(area.top - r, 0); // the next row to load
    std::vector<const Sums*> rowSlots(static_cast<size_t>(taps));

    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    for (int y = area.top; y < area.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - area.top)))
            return kEffectCancelled;
        const int y0 = std::max(y - r, 0), y1 = std::min(y + r, height - 1);
        for (; loaded <= y1; ++loaded)
        {
            Sums* slot = rows.data() + size_t(loaded % taps) * span;
            const uint32_t* sr = s + size_t(loaded) * size_t(width) + first;
            for (size_t c = 0; c < span; ++c)
                slot[c] = Load(sr[c]);
        }

        // Column sums over the window's rows, eight columns at a time so that independent sums
        // hide the latency of each addition; every column adds its rows in the same order.
        const int count = y1 - y0 + 1;
        for (int i = y0; i <= y1; ++i)
            rowSlots[size_t(i - y0)] = rows.data() + size_t(i % taps) * span;
        const Sums* rowWeights = kernel.data() + (y0 - (y - r));
        const Sums* const* slots = rowSlots.data();
        size_t c = 0;
        for (; c + 8 <= span; c += 8)
        {
            Sums a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
            for (int i = 0; i < count; ++i)
            {
                const Sums* slot = slots[i] + c;
                const Sums k = rowWeights[i];
                a0 += k * slot[0];
                a1 += k * slot[1];
                a2 += k * slot[2];
                a3 += k * slot[3];
                a4 += k * slot[4];
                a5 += k * slot[5];
                a6 += k * slot[6];
                a7 += k * slot[7];
            }
            Sums* out = columns.data() + c;
            out[0] = a0;
            out[1] = a1;
            out[2] = a2;
            out[3] = a3;
            out[4] = a4;
            out[5] = a5;
            out[6] = a6;
            out[7] = a7;
        }
        for (; c < span; ++c)
        {
            Sums a = {};
            for (int i = 0; i < count; ++i)
                a += rowWeights[i] * slots[i][c];
            columns[c] = a;
        }

        const size_t row = size_t(y) * size_t(width);
        auto write = [&](int x, const Sums& total)
        {
            const size_t i = row + size_t(x);
            const uint32_t colour = !m || m[i] ? Colour(total) : s[i];
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        };
        for (int x = area.left; x < area.right;)
        {
            // Four pixels whose windows lie inside the picture together; each adds its taps in
            // the same order as on its own, so the grouping changes no byte.
            if (x - r >= 0 && x + 3 + r <= width - 1 && x + 3 < area.right)
            {
                const Sums* col = columns.data() + (x - r - first);
                Sums t0 = {}, t1 = {}, t2 = {}, t3 = {};
                for (int j = 0; j < taps; ++j)
                {
                    const Sums k = kernel[size_t(j)];
                    t0 += k * col[j];
                    t1 += k * col[j + 1];
                    t2 += k * col[j + 2];
                    t3 += k * col[j + 3];
                }
                write(x, t0);
                write(x + 1, t1);
                write(x + 2, t2);
                write(x + 3, t3);
                x += 4;
                continue;
            }
            const int c0 = std::max(x - r, 0), c1 = std::min(x + r, width - 1);
            const Sums* k = kernel.data() + (c0 - (x - r));
            const Sums* col = columns.data() + (c0 - first);
            Sums total = {};
            for (int j = 0; j <= c1 - c0; ++j)
                total += k[j] * col[j];
            write(x, total);
            ++x;
        }
    }
    return kEffectDone;
}
