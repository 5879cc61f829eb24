/*
 * Resamples the source once per colour channel, along the line from the picture's centre through
 * the pixel, at a distance scaled by that channel's factor. Value is limited and turned into the
 * three factors before the loop, so one render uses the same factors throughout. Rows are reported
 * as they start, and a refused step ends the render with the rows above already written.
 */
#include "FxChromAbber.h"

#include "BilinearSample.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxChromAbberDlg.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

namespace
{
const int kNameId = 49350;
const int kEffectLabelId = 50195;

const EffectParam kParams[] = {
    EffectParam::Int<&FxChromAbber::Value>("Value", -100, 100, 0).Neutral(0).Label(kEffectLabelId),
};
const EffectInfo kInfo{kEffectIdChromAbber, "ChromAbber", 1000, kNameId, kParams};
} // namespace

Effect* FxChromAbber::Create()
{
    return new (std::nothrow) FxChromAbber();
}

const EffectInfo* FxChromAbber::GetInfo() const
{
    return &kInfo;
}

void FxChromAbber::LoadPreset(int preset)
{
    // Preset 0 is the strongest negative correction; other numbers leave Value as it is.
    if (preset == 0)
        Value = -100;
}

InternEffectPanel* FxChromAbber::CreatePanel()
{
    return new (std::nothrow) TFxChromAbberDlg(this);
}

int FxChromAbber::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                         const PixChannel* mask)
{
    // Read once: the panel may change the member while a preview renders.
    const double c = std::clamp(Value, -100, 100) * 0.0001;
    // Factors of red, green and blue; none exceeds 1, so every sample lies inside the picture.
    const double factor[3] = {c >= 0 ? 1 : 1 + 2 * c, c >= 0 ? 1 - c : 1 + c, c >= 0 ? 1 - 2 * c : 1};
    const int width = destination.GetWidth();
    const double w = width, h = destination.GetHeight();
    const double cx = w * 0.5, cy = h * 0.5;
    double radius = w < h ? w * 0.5 : h * 0.5;
    // A picture without width or height would otherwise make d / radius a division by zero.
    if (radius == 0)
        radius = 1;

    const bilinear::Sampler sampler(reinterpret_cast<const uint32_t*>(source.GetBits()), source.GetWidth(),
                                    source.GetHeight());
    // Read with the destination's row length, so source and destination must be equally wide.
    const uint32_t* src = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* dst = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t row = size_t(y) * size_t(width);
        const double offY = y - cy;
        const double offY2 = (cy - y) * (cy - y);
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            // A masked-out pixel keeps this unsampled source colour.
            uint32_t colour = src[i] & 0x00FFFFFFu;
            if (!m || m[i])
            {
                const double d = std::sqrt((cx - x) * (cx - x) + offY2);
                // At the exact centre there is no direction to normalise. Any will do, since the
                // distance is 0 as well.
                double ux = 1, uy = 1;
                if (d != 0)
                {
                    ux = (x - cx) / d;
                    uy = offY / d;
                }
                colour = 0;
                for (int channel = 0; channel < 3; ++channel)
                {
                    // A factor below 1 reads nearer the centre, which enlarges that channel. With
                    // Value 100 the factors are 1, 0.99 and 0.98, so a pixel 100 from the centre
                    // takes red from 100, green from 99 and blue from 98.
                    const double dist = factor[channel] * (d / radius) * radius;
                    // Red, channel 0, is byte 2 of the pixel and blue is byte 0; the same number
                    // places the sample in the result.
                    const int byte = 2 - channel;
                    colour |= uint32_t(sampler.SampleByte(cx + dist * ux, cy + dist * uy, byte, 255))
                              << (byte * 8);
                }
            }
            dst[i] = (dst[i] & 0xFF000000u) | colour;
        }
    }
    return kEffectDone;
}
