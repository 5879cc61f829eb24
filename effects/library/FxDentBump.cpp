/*
 * Deforms a centred circle by reading each pixel from another distance on the same ray from the
 * centre. Render turns the strength into k, whose sign picks one of two radial curves, then blends
 * the curve with the plain distance by the mask weight and samples the source there. Both curves
 * return the plain distance at the centre and at the rim, so the circle joins its surroundings
 * without a step. The panel and LoadPreset write the members that Render copies at its start.
 */
#include "FxDentBump.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxDentBumpDlg.h"
#include "WaveSampling.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Also labels the strength in kParams, so a change here renames both.
const int kNameId = 49369;
const int kHighQualityId = 49577;
const float kPi = 3.14159265358979f;

const EffectParam kParams[] = {
    EffectParam::Int<&FxDentBump::Faktor>("Faktor", -100, 100, 0).Neutral(0).Label(kNameId),
    EffectParam::Bool<&FxDentBump::HQ>("HQ", true).Label(kHighQualityId),
};
const EffectInfo kInfo{kEffectIdDentBump, "DentBump", 10000, kNameId, kParams};
} // namespace

Effect* FxDentBump::Create()
{
    return new (std::nothrow) FxDentBump();
}

const EffectInfo* FxDentBump::GetInfo() const
{
    return &kInfo;
}

void FxDentBump::LoadPreset(int preset)
{
    // Any other preset number leaves the members as they are. The value -92 gives q = 0.92 in
    // Render, which is 92 percent arcsine curve and 8 percent plain distance.
    if (preset == 0)
    {
        Faktor = -92;
        HQ = true;
    }
}

InternEffectPanel* FxDentBump::CreatePanel()
{
    return new (std::nothrow) TFxDentBumpDlg(this);
}

int FxDentBump::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int faktor = std::clamp(Faktor, -100, 100);
    const bool hq = HQ;

    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const float cx = float(width) * 0.5f, cy = float(height) * 0.5f;
    const float radius = float(std::min(width, height)) * 0.5f;
    // A dent reaches 0.625, a bump -1.
    const float k = faktor > 0 ? float(faktor) * 0.00625f : float(faktor) * 0.01f;
    // Used by the bump branch only, where it runs from 0 to 1. Strength 0 also goes there, and q =
    // 0 then gives back the plain distance.
    const float q = -k;
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    const size_t w = size_t(width);
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * w;
        const double dy = double(cy - float(y));
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            const unsigned weight = m ? m[i] : 255u;
            // Nothing is written here, so the destination pixel keeps what it held.
            if (weight == 0)
                continue;
            const float wf = float(weight);
            const double dx = double(cx - float(x));
            const float dist = float(std::sqrt(dx * dx + dy * dy));
            float ux = 1, uy = 1;
            if (dist != 0)
            {
                ux = (float(x) - cx) / dist;
                uy = (float(y) - cy) / dist;
            }
            float from = dist;
            if (k > 0)
            {
                // Taken from farther out, most around t = 0.55, not at all at the centre and the rim.
                float f = 0;
                if (dist <= radius && radius > 0)
                {
                    // The factor t is 0 at the centre and the cosine is 0 at the rim. With
                    // strength 100, radius 100 and distance 50, f is 0.707 * 0.625 * 0.5 = 0.221,
                    // so at full weight the pixel is read from distance 61.
                    const float t = dist / radius;
                    f = std::cos(t * kPi / 2) * k * t;
                }
                from = (wf * f / 255.0f + 1.0f) * dist;
            }
            else
            {
                // Taken from nearer the centre: the middle swells.
                const float t = dist / radius;
                // Keeps asin within its domain; outside the circle the distance stays unchanged.
                if (t <= 1)
                {
                    // The angle is scaled so that 90 degrees equals the radius. With strength
                    // -100, radius 100 and distance 50, asin(0.5) is 30 degrees and g is 33.3;
                    // weight 128 blends that with 50 to about 41.6.
                    const float degrees = std::asin(t) * (180.0f / kPi);
                    const float g = degrees * radius / 90.0f * q + (1.0f - q) * dist;
                    from = (wf * g + (255.0f - wf) * dist) / 255.0f;
                }
            }
            const float sx = cx + from * ux;
            const float sy = cy + from * uy;
            if (hq)
            {
                const wavesampling::Cell c = wavesampling::CellAt(sx, sy);
                int x0 = c.x0, x1 = c.x0 + 1, y0 = c.y0, y1 = c.y0 + 1;
                // As x and y are inside the picture, falling back to them keeps the four reads
                // below within the source.
                if (x0 < 0 || x0 >= width)
                    x0 = x;
                if (x1 < 0 || x1 >= width)
                    x1 = x;
                if (y0 < 0 || y0 >= height)
                    y0 = y;
                if (y1 < 0 || y1 >= height)
                    y1 = y;
                const uint32_t colour = wavesampling::MixColour(
                    s[size_t(y0) * w + size_t(x0)], s[size_t(y0) * w + size_t(x1)],
                    s[size_t(y1) * w + size_t(x0)], s[size_t(y1) * w + size_t(x1)], c.fx, c.fy);
                // Only the colour is replaced and the destination's alpha stays; the OR needs a
                // zero top byte from MixColour.
                d[i] = (d[i] & 0xFF000000u) | colour;
                continue;
            }
            const int X = int(sx), Y = int(sy);
            // From the rim outwards the source pixel is copied as it is, so rounding in sx and sy
            // cannot shift it. This path writes the whole word, alpha included.
            if (from >= radius || X < 0 || X >= width || Y < 0 || Y >= height)
                d[i] = s[i];
            else
                d[i] = s[size_t(Y) * w + size_t(X)];
        }
    }
    return kEffectDone;
}
