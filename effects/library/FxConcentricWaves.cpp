/*
 * Warps the picture backwards: for each target pixel Render works out a point on the ray from the
 * centre through that pixel and reads the source there. kInfo ties the members to their names and
 * ranges, and the panel made by CreatePanel edits the same object. Render therefore copies the
 * members first, then goes row by row, reading through SampleHQ or taking the nearest pixel.
 * Source, destination and mask share one index built from the picture's width, so their sizes must
 * agree.
 */
#include "FxConcentricWaves.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxConcentricWavesDlg.h"
#include "WaveSampling.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const int kNameId = 49653;
const int kWavelengthId = 50179;
const int kAmplitudeId = 49224;
const int kHighQualityId = 49577;

// The bilinear sample of Render's high quality: transparent neighbours take the colour of the first
// opaque one, so that transparent black does not bleed into the edges; all four transparent give
// transparent black.
uint32_t SampleHQ(const uint32_t* s, int width, int height, int x, int y, float sx, float sy)
{
    const wavesampling::Cell c = wavesampling::CellAt(sx, sy);
    int x0 = c.x0, x1 = c.x0 + 1, y0 = c.y0, y1 = c.y0 + 1;
    // A neighbour outside the picture is replaced by the pixel's own column or row, which is a
    // valid index as long as x and y are inside. With width 100 and x = 98, the columns 99 and 100
    // become 99 and 98.
    if (x0 < 0 || x0 >= width)
        x0 = x;
    if (x1 < 0 || x1 >= width)
        x1 = x;
    if (y0 < 0 || y0 >= height)
        y0 = y;
    if (y1 < 0 || y1 >= height)
        y1 = y;
    const size_t w = size_t(width);
    uint32_t p[4] = {s[size_t(y0) * w + size_t(x0)], s[size_t(y0) * w + size_t(x1)],
                     s[size_t(y1) * w + size_t(x0)], s[size_t(y1) * w + size_t(x1)]};
    int first = 0;
    while (first < 4 && (p[first] >> 24) == 0)
        ++first;
    if (first == 4)
        return 0;
    // Must be read before the loop below, which may overwrite p[0] with an opaque neighbour.
    const uint32_t alpha00 = p[0] >> 24;
    for (uint32_t& q : p)
        if ((q >> 24) == 0)
            q = p[first];
    const uint32_t colour = wavesampling::MixColour(p[0], p[1], p[2], p[3], c.fx, c.fy);
    // The alpha mix takes the first neighbour's own alpha, the others as replaced.
    const int alpha =
        wavesampling::MixByte(int(alpha00), int(p[1] >> 24), int(p[2] >> 24), int(p[3] >> 24), c.fx, c.fy);
    return uint32_t(alpha) << 24 | colour;
}

// The ranges match the clamps in Render, so change both together.
const EffectParam kParams[] = {
    EffectParam::Int<&FxConcentricWaves::Wave>("Wave", 1, 100, 20).ResetWhenNeutral().Label(kWavelengthId),
    EffectParam::Int<&FxConcentricWaves::Amplitude>("Amplitude", 0, 100, 10).Neutral(0).Label(kAmplitudeId),
    EffectParam::Bool<&FxConcentricWaves::HQ>("HQ", true).ResetWhenNeutral().Label(kHighQualityId),
};
const EffectInfo kInfo{kEffectIdConcentricWaves, "ConcentricWaves", 10000, kNameId, kParams};
} // namespace

Effect* FxConcentricWaves::Create()
{
    return new (std::nothrow) FxConcentricWaves();
}

const EffectInfo* FxConcentricWaves::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxConcentricWaves::CreatePanel()
{
    return new (std::nothrow) TFxConcentricWavesDlg(this);
}

int FxConcentricWaves::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                              const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const float q = float(std::clamp(Wave, 1, 100)) * 0.25f;
    const float amplitude = float(std::clamp(Amplitude, 0, 100));
    const bool hq = HQ;

    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    // The rings centre on the whole pixel, the sample offsets on the picture's middle.
    const int ix = width / 2, iy = height / 2;
    const float fx0 = float(width) * 0.5f, fy0 = float(height) * 0.5f;
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        // Cancelling leaves the rows above y already written and the rest untouched.
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * size_t(width);
        // The sign is lost in the square; the direction below is taken from y - iy instead.
        const double dy = double(iy - y);
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            const unsigned weight = m ? m[i] : 255u;
            if (weight == 0)
            {
                d[i] = s[i];
                continue;
            }
            const double dx = double(ix - x);
            const double dist = std::sqrt(dx * dx + dy * dy);
            // At the centre the direction has no meaning and dividing would be by zero; sin(0)
            // makes r 0 there, so any value serves.
            float ux = 1, uy = 1;
            if (dist != 0)
            {
                uy = float(double(y - iy) / dist);
                ux = float(double(x - ix) / dist);
            }
            // Rings repeat every 2 * pi * q pixels: Wave 20 gives q = 5, about 31 pixels. At
            // distance 7.85 the sine is about 1, so amplitude 10 at full weight reads 17.85 pixels
            // from the centre, and weight 51 reads 9.85.
            const float shift =
                float(std::sin(dist / double(q))) * amplitude * float(weight) * (1.0f / 255.0f);
            const float r = float(dist) + shift;
            const float sx = r * ux + fx0;
            const float sy = r * uy + fy0;
            if (hq)
            {
                d[i] = SampleHQ(s, width, height, x, y, sx, sy);
                continue;
            }
            const int X = int(sx), Y = int(sy);
            // The cast truncates toward zero, so positions between -1 and 0 count as column or row
            // 0; farther out the pixel keeps its source value.
            if (X >= 0 && X < width && Y >= 0 && Y < height)
                d[i] = s[size_t(Y) * size_t(width) + size_t(X)];
            else
                d[i] = s[i];
        }
    }
    return kEffectDone;
}
