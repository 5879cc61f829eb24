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
// tap is one multiply and one add of four lanes.
using Sums = double __attribute__((vector_size(32)));

// Windows whose opaque pixels weigh no more than this come out black.
const double kLeastWeight = 0.001;
// Rounding in the sums may leave a flat colour a hair below its value; truncation must not turn
// that into the level below.
const double kRoundingGuard = 1e-9;

// Written through a reference: a vector of this size in a return value or argument changes the
// calling convention without AVX.
inline void Load(uint32_t pixel, Sums& sums)
{
    if ((pixel >> 24) == 0)
        sums = Sums{0.0, 0.0, 0.0, 0.0};
    else
        sums = Sums{1.0, double(pixel & 0xFF), double(pixel >> 8 & 0xFF), double(pixel >> 16 & 0xFF)};
}

inline uint32_t Level(double sum, double weight)
{
    const double v = sum / weight + kRoundingGuard;
    return v >= 255.0 ? 255u : uint32_t(v);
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

    const std::vector<double> kernel = Kernel(r);
    const int taps = 2 * r + 1;
    // Every column a pixel of the rectangle reaches; the sums of a column over the window's rows
    // are the same whichever rectangle asks for them, so tiles give the bytes of a whole render.
    const int first = std::max(area.left - r, 0);
    const int last = std::min(area.right - 1 + r, width - 1);
    const size_t span = size_t(last - first + 1);
    // The source rows of the window, loaded once each; row i lives in slot i % taps.
    std::vector<Sums> rows(span * size_t(taps));
    std::vector<Sums> columns(span);
    int loaded = std::max(area.top - r, 0); // the next row to load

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
                Load(sr[c], slot[c]);
        }

        std::fill(columns.begin(), columns.end(), Sums{0.0, 0.0, 0.0, 0.0});
        for (int i = y0; i <= y1; ++i)
        {
            const double k = kernel[size_t(i - (y - r))];
            const Sums* slot = rows.data() + size_t(i % taps) * span;
            Sums* col = columns.data();
            for (size_t c = 0; c < span; ++c)
                col[c] += k * slot[c];
        }

        const size_t row = size_t(y) * size_t(width);
        for (int x = area.left; x < area.right; ++x)
        {
            const size_t i = row + size_t(x);
            uint32_t colour = s[i];
            if (!m || m[i])
            {
                const int c0 = std::max(x - r, 0), c1 = std::min(x + r, width - 1);
                const double* k = kernel.data() + (c0 - (x - r));
                const Sums* col = columns.data() + (c0 - first);
                Sums t = {0.0, 0.0, 0.0, 0.0};
                for (int c = 0; c <= c1 - c0; ++c)
                    t += k[c] * col[c];
                colour = 0;
                if (t[0] > kLeastWeight)
                    colour = Level(t[3], t[0]) << 16 | Level(t[2], t[0]) << 8 | Level(t[1], t[0]);
            }
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
