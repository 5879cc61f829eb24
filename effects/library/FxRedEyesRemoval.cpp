#include "FxRedEyesRemoval.h"

#include "GColor.h"
#include "HSB.h"
#include "PixelLoop.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49968;
const EffectInfo kInfo{kEffectIdRedEyesRemoval, "RedEyesRemoval", 1000, kNameId, {}};
} // namespace

Effect* FxRedEyesRemoval::Create()
{
    return new (std::nothrow) FxRedEyesRemoval();
}

const EffectInfo* FxRedEyesRemoval::GetInfo() const
{
    return &kInfo;
}

uint32_t FxRedEyesRemoval::Remove(uint32_t colour)
{
    const GColor in(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255);
    HSB hsb(in);
    // Distance of the hue from red: 0 at red, 0.5 at cyan. A small t is a red, saturated pixel.
    const double m = std::min(hsb.hue, 1.0 - hsb.hue);
    const double t = 6.0 * m + (1.0 - hsb.saturation);
    hsb.saturation *= std::min(0.6 * t, 1.0);
    hsb.brightness *= std::min(1.2 * t, 1.0);
    const GColor out(hsb);
    return uint32_t(out.red >> 8) << 16 | uint32_t(out.green >> 8) << 8 | uint32_t(out.blue >> 8);
}

int FxRedEyesRemoval::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                             const PixChannel* mask)
{
    // Neighbouring pixels of a photo often share their colour; the last one is remembered.
    uint32_t lastIn = 0xFFFFFFFFu, lastOut = 0;
    auto colour = [&](uint32_t c)
    {
        c &= 0x00FFFFFFu;
        if (c != lastIn)
        {
            lastIn = c;
            lastOut = Remove(c);
        }
        return lastOut;
    };
    return RenderPixels(
        rect, destination, source, mask, [](unsigned) { return true; }, colour);
}
