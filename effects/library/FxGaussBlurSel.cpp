/*
 * Replaces each colour channel of a pixel by a Gaussian average over the neighbours whose value in
 * that channel is close to the pixel's own. Render turns the sigma into a whole radius, tabulates
 * the weights by distance, then walks the clipped rectangle row by row and leaves the
 * destination's alpha alone. Neighbours come from the source, so it must be a separate buffer, or
 * blurred pixels would feed later ones. Source and mask are indexed with the destination's width
 * and must match its size.
 */
#include "FxGaussBlurSel.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxGaussBlurSelDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
const int kNameId = 49531;
const int kRadiusId = 49921;
const int kThresholdId = 49541;
// Sizes the weight table in Render: offsets reach radius - 1, so 20 entries per axis cover indices
// 0..19.
const int kMaxRadius = int(FxGaussBlurSel::kMaxSigma);
// Rounding in the sums may leave a flat colour a hair below its value; truncation must not turn
// that into the level below.
const double kRoundingGuard = 1e-9;

// Whole radii in the descriptor table, and thresholds from 1 there.
const EffectParam kParams[] = {
    EffectParam::Float<&FxGaussBlurSel::Sigma>("Sigma", 0.0f, FxGaussBlurSel::kMaxSigma, 4.0f)
        .Neutral(0)
        .Label(kRadiusId),
    EffectParam::Int<&FxGaussBlurSel::Threshold>("Threshold", 0, 255, 40)
        .ResetWhenNeutral()
        .Label(kThresholdId)
        .Described(1, 255, 40),
};
const EffectInfo kInfo{kEffectIdGaussBlurSel, "GaussBlurSel", 12000, kNameId, kParams};
} // namespace

Effect* FxGaussBlurSel::Create()
{
    return new (std::nothrow) FxGaussBlurSel();
}

int FxGaussBlurSel::RadiusOf(float sigma)
{
    // Not a number blurs nothing.
    if (!(sigma > 0.0f))
        return 0;
    // The small addition keeps a sigma a hair under a whole number from losing a pixel: 2.9995
    // becomes 3.0005 and yields 3, while 2.9 still yields 2.
    return int(std::min(sigma, kMaxSigma) + 0.001f);
}

const EffectInfo* FxGaussBlurSel::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxGaussBlurSel::CreatePanel()
{
    return new (std::nothrow) TFxGaussBlurSelDlg(this);
}

int FxGaussBlurSel::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int radius = RadiusOf(Sigma);
    const int threshold = std::clamp(Threshold, 0, 255);
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const GRect area(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                     std::min(rect.bottom, height));
    if (area.left >= area.right || area.top >= area.bottom)
        return kEffectDone;

    // Large windows cost more per pixel, so they report progress for smaller rectangles.
    const long long pixels = (long long)(area.right - area.left) * (area.bottom - area.top);
    // A radius of 4 halves the area from which progress is reported, and 20 cuts it to a fifth. A
    // single row is left out, as its step count would be 0.
    if (area.bottom - area.top > 1 &&
        (pixels > kProgressArea || pixels > kProgressArea / ((radius + 1) / 5 + 1)))
        ProgressBegin(unsigned(area.bottom - area.top - 1));

    // The weights by distance along each axis; the constant factor cancels in the average.
    const float s = float(radius) * 0.3030303f;
    const float f = 1.0f / std::sqrt(float(2.0 * M_PI) * s);
    const float q = -2.0f * s * s;
    // One quadrant is enough because the lookup takes absolute offsets. At radius 0 nothing is
    // filled in, so the infinite f computed above is not used.
    double weights[kMaxRadius][kMaxRadius];
    for (int i = 0; i < radius; ++i)
        for (int j = 0; j < radius; ++j)
            weights[i][j] = std::exp(double(i * i + j * j) / double(q)) * double(f);

    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    for (int y = area.top; y < area.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - area.top)))
            return kEffectCancelled;
        // The window is cut at the picture's borders: radius 4 at y = 1 gives -1..3. Radius 0
        // gives 1..-1, an empty range.
        const int dy0 = std::max(-(radius - 1), -y), dy1 = std::min(radius - 1, height - 1 - y);
        const size_t row = size_t(y) * size_t(width);
        for (int x = area.left; x < area.right; ++x)
        {
            const size_t i = row + size_t(x);
            uint32_t colour = src[i];
            if (!m || m[i])
            {
                const int own[3] = {int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)};
                double weight[3] = {0.0, 0.0, 0.0}, sum[3] = {0.0, 0.0, 0.0};
                const int dx0 = std::max(-(radius - 1), -x), dx1 = std::min(radius - 1, width - 1 - x);
                for (int dx = dx0; dx <= dx1; ++dx)
                    for (int dy = dy0; dy <= dy1; ++dy)
                    {
                        const double w = weights[std::abs(dx)][std::abs(dy)];
                        const uint32_t p = src[size_t(y + dy) * size_t(width) + size_t(x + dx)];
                        for (int c = 0; c < 3; ++c)
                        {
                            const int n = int(p >> (8 * c) & 0xFF);
                            // Each channel decides for itself: with an own value of 100 and a
                            // threshold of 40, a neighbour at 140 counts and one at 141 does not.
                            if (std::abs(own[c] - n) <= threshold)
                            {
                                weight[c] += w;
                                sum[c] += w * double(n);
                            }
                        }
                    }
                colour = 0;
                for (int c = 0; c < 3; ++c)
                {
                    // The pixel itself passes its own threshold, so the weight is 0 only for
                    // radius 0, where the value stays as it was.
                    const uint32_t v =
                        weight[c] > 0.0 ? uint32_t(sum[c] / weight[c] + kRoundingGuard) : uint32_t(own[c]);
                    colour |= std::min(v, 255u) << (8 * c);
                }
            }
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
