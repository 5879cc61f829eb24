/*
 * Renders a radial distortion by inverse mapping: for each destination pixel in the rectangle it
 * works out which source point to read, so none is left unfilled. Each row first reports progress
 * and may cancel; then each pixel's distance from the centre is rescaled and the source sampled
 * along the same direction.
 */
#include "RadialMapRender.h"

#include "BilinearSample.h"
#include "InternEffect.h"

#include <cmath>
#include <cstddef>

int RenderRadialMap(const RadialMap& map, InternEffect& effect, const GRect& rect, PixMapARGB32& destination,
                    const PixMapARGB32& source, const PixChannel* mask)
{
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const double k = map.strength;
    const double c = 1 - k;
    const double radius = map.radius > 0 ? map.radius : 1;
    const double cx = width * 0.5, cy = height * 0.5;
    const uint32_t background = map.background;

    const bilinear::Sampler sampler(reinterpret_cast<const uint32_t*>(source.GetBits()), source.GetWidth(),
                                    source.GetHeight());
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* dst = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!effect.ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * size_t(width);
        const double offY = y - cy;
        const double offY2 = (cy - y) * (cy - y);
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            if (m && !m[i])
            {
                dst[i] = src[i];
                continue;
            }
            const double offX = x - cx;
            const double d = std::sqrt((cx - x) * (cx - x) + offY2);
            double ux = 1, uy = 1;
            // At the exact centre the direction would be 0 / 0; any direction serves there, since
            // dist is 0 too.
            if (d != 0)
            {
                ux = offX / d;
                uy = offY / d;
            }
            const double v = d / radius;
            // The factor is 1 at v = 1, so that circle stays fixed whatever k is. With R = 100, k
            // = 0.5 and d = 50, dist is 50 · 0.625 = 31.25.
            const double dist = radius * v * (k * (v * v) + c);
            dst[i] = sampler.Sample(cx + dist * ux, cy + dist * uy, background);
        }
    }
    return kEffectDone;
}
