/*
 * Shifts hue, saturation and brightness of a picture by converting each colour to HSB, adjusting
 * it and converting it back. Render copies the settings into range and hands RenderPixels a colour
 * function that calls Adjust only when the colour differs from the previous one.
 */
#include "FxHSB.h"

#include "ColorConv.h"
#include "PixelLoop.h"
#include "RStr.h"
#include "TFxHSBDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 50084;
const int kHueId = 49481;
const int kSaturationId = 49973;
const int kBrightnessId = 49556;

// Rounds to the nearest level, so 0.5 gives 128. The clamp keeps a component outside 0..1 from
// spilling into the neighbouring channel when Adjust shifts the bytes together.
uint32_t ToByte(float value)
{
    const int v = int(value * 255.0f + 0.5f);
    return uint32_t(std::clamp(v, 0, 255));
}

const EffectParam kParams[] = {
    EffectParam::Int<&FxHSB::Hue>("Hue", 0, 360, 0).Neutral(0).Label(kHueId),
    EffectParam::Int<&FxHSB::Saturation>("Saturation", -100, 100, 0).Neutral(0).Label(kSaturationId),
    EffectParam::Int<&FxHSB::Brightness>("Brightness", -100, 100, 0).Neutral(0).Label(kBrightnessId),
};
const EffectInfo kInfo{kEffectIdHSB, "HSB", 1000, kNameId, kParams};
} // namespace

Effect* FxHSB::Create()
{
    return new (std::nothrow) FxHSB();
}

const EffectInfo* FxHSB::GetInfo() const
{
    return &kInfo;
}

void FxHSB::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Hue = 107;
        Saturation = 0;
        Brightness = 0;
    }
}

InternEffectPanel* FxHSB::CreatePanel()
{
    return new (std::nothrow) TFxHSBDlg(this);
}

// Expects settings already in range, as Render passes them; only the saturation is clamped here.
uint32_t FxHSB::Adjust(uint32_t colour, int hue, int saturation, int brightness)
{
    const float scale = 1.0f / 255.0f;
    HSBFloat c = RGBToHSB(float(colour >> 16 & 0xFF) * scale, float(colour >> 8 & 0xFF) * scale,
                          float(colour & 0xFF) * scale);
    // One wrap is enough because the shift is at most 360: a hue of 30 turned by 107 gives -77,
    // then 283.
    c.hue -= float(hue);
    if (c.hue < 0.0f)
        c.hue += 360.0f;
    if (saturation < 0)
        c.saturation = c.saturation * float(saturation + 100) * 0.01f;
    else
        c.saturation = std::clamp(c.saturation + c.saturation * float(saturation) * 0.02f, 0.0f, 1.0f);
    // Both branches stay within 0..1 without a clamp: 0.4 becomes 0.2 at -50, and 0.7 at +50, half
    // of the way to 1.
    if (brightness < 0)
        c.brightness = c.brightness * float(brightness + 100) * 0.01f;
    else
        c.brightness = c.brightness + (1.0f - c.brightness) * float(brightness) * 0.01f;
    const RGBFloat out = HSBToRGB(c);
    return ToByte(out.red) << 16 | ToByte(out.green) << 8 | ToByte(out.blue);
}

int FxHSB::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                  const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int hue = std::clamp(Hue, 0, 360);
    const int saturation = std::clamp(Saturation, -100, 100);
    const int brightness = std::clamp(Brightness, -100, 100);
    // Neighbouring pixels of a photo often share their colour; the last one is remembered.
    uint32_t lastIn = 0xFFFFFFFFu, lastOut = 0;
    auto colour = [&](uint32_t c)
    {
        // The top byte must go before the comparison: opaque white would otherwise equal the
        // initial lastIn and return 0, black.
        c &= 0x00FFFFFFu;
        if (c != lastIn)
        {
            lastIn = c;
            lastOut = Adjust(c, hue, saturation, brightness);
        }
        return lastOut;
    };
    BeginRowProgress(rect);
    return RenderPixels(
        rect, destination, source, mask, [this](unsigned row) { return ProgressStep(row); }, colour);
}
