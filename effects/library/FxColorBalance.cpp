/*
 * Turns the nine shifts into one lookup table per channel and sends the pixels through them with
 * RenderPixels. With KeepLum set, a further step converts the original and the shifted colour to
 * HSB and joins the new hue and saturation to the old brightness. The tables are complete before
 * the first pixel is handled. Range only follows the panel and has no part in the render.
 */
#include "FxColorBalance.h"

#include "ColorConv.h"
#include "PixelLoop.h"
#include "RStr.h"
#include "TFxColorBalanceDlg.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
const int kNameId = 49475;

// The members are public and can hold anything, so Render limits each shift here before it enters
// a table.
int Shift100(int value)
{
    return std::clamp(value, -100, 100);
}

// The shifts of each channel in the shadows, the middle tones and the lights; the panel shows one
// range at a time.
const EffectParam kParams[] = {
    EffectParam::Int<&FxColorBalance::LowRed>("LowRed", -100, 100, 0).Neutral(0),
    EffectParam::Int<&FxColorBalance::LowGreen>("LowGreen", -100, 100, 0).Neutral(0),
    EffectParam::Int<&FxColorBalance::LowBlue>("LowBlue", -100, 100, 0).Neutral(0),
    EffectParam::Int<&FxColorBalance::MedRed>("MedRed", -100, 100, 0).Neutral(0),
    EffectParam::Int<&FxColorBalance::MedGreen>("MedGreen", -100, 100, 0).Neutral(0),
    EffectParam::Int<&FxColorBalance::MedBlue>("MedBlue", -100, 100, 0).Neutral(0),
    EffectParam::Int<&FxColorBalance::HighRed>("HighRed", -100, 100, 0).Neutral(0),
    EffectParam::Int<&FxColorBalance::HighGreen>("HighGreen", -100, 100, 0).Neutral(0),
    EffectParam::Int<&FxColorBalance::HighBlue>("HighBlue", -100, 100, 0).Neutral(0),
    EffectParam::Bool<&FxColorBalance::KeepLum>("KeepLum", false).Neutral(0),
};
const EffectInfo kInfo{kEffectIdColorBalance, "ColorBalance", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxColorBalance::Create()
{
    return new (std::nothrow) FxColorBalance();
}

const EffectInfo* FxColorBalance::GetInfo() const
{
    return &kInfo;
}

void FxColorBalance::ResetParams()
{
    InternEffect::ResetParams();
    // Range is not in kParams, so it has to be reset separately.
    Range = 0;
}

bool FxColorBalance::SetNeutralParams()
{
    Range = 0;
    return InternEffect::SetNeutralParams();
}

InternEffectPanel* FxColorBalance::CreatePanel()
{
    return new (std::nothrow) TFxColorBalanceDlg(this);
}

int FxColorBalance::ShadowWeight(int level)
{
    // Falls from 255 at black to 1 at level 127 and is 0 from 128 on. At every level the three
    // weights add up to 255, so equal shifts in all ranges move each level by just that shift,
    // before clamping.
    return std::clamp(255 - 2 * level, 0, 255);
}

int FxColorBalance::MidWeight(int level)
{
    // 0 at both ends, with its peak of 254 at levels 127 and 128.
    return 255 - std::abs(255 - 2 * level);
}

int FxColorBalance::LightWeight(int level)
{
    // The mirror of ShadowWeight: 0 up to level 127, 1 at 128 and 255 at white.
    return std::clamp(2 * level - 255, 0, 255);
}

void FxColorBalance::FillTable(uint8_t (&table)[256], int low, int med, int high)
{
    for (int i = 0; i < 256; ++i)
    {
        // With low 100 and the others 0, level 64 has shadow weight 127: 12700 / 255 gives 49, and
        // the entry becomes 113.
        const int shift = (low * ShadowWeight(i) + med * MidWeight(i) + high * LightWeight(i)) / 255;
        // Without the clamp a sum outside 0..255 would wrap in the byte.
        table[i] = uint8_t(std::clamp(i + shift, 0, 255));
    }
}

int& FxColorBalance::Shift(int range, int channel)
{
    // The channels of each range together, shadows first.
    static int FxColorBalance::*const kShifts[] = {
        &FxColorBalance::LowRed,  &FxColorBalance::LowGreen,  &FxColorBalance::LowBlue,
        &FxColorBalance::MedRed,  &FxColorBalance::MedGreen,  &FxColorBalance::MedBlue,
        &FxColorBalance::HighRed, &FxColorBalance::HighGreen, &FxColorBalance::HighBlue,
    };
    // Range 1 with channel 2 gives index 5, MedBlue. Arguments out of range are pulled to the
    // nearest valid one, and writing through the returned reference changes the parameter itself.
    return this->*kShifts[std::clamp(range, 0, 2) * 3 + std::clamp(channel, 0, 2)];
}

int FxColorBalance::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    // Built from one reading of the members: the panel may change them while a preview renders.
    ChannelTables tables;
    FillTable(tables.red, Shift100(LowRed), Shift100(MedRed), Shift100(HighRed));
    FillTable(tables.green, Shift100(LowGreen), Shift100(MedGreen), Shift100(HighGreen));
    FillTable(tables.blue, Shift100(LowBlue), Shift100(MedBlue), Shift100(HighBlue));
    const bool keepLum = KeepLum;
    BeginRowProgress(rect);
    auto step = [this](unsigned row) { return ProgressStep(row); };
    if (!keepLum)
        return RenderPixels(rect, destination, source, mask, step, tables);
    // The new colour's hue and saturation with the source's brightness. Both conversions take the
    // pixel as a window colour (red and blue exchanged), so the exchange cancels out.
    uint32_t lastIn = 0xFFFFFFFFu, lastOut = 0;
    // Neighbouring pixels often share a colour, so the last result is reused and the two HSB
    // conversions are skipped.
    auto keep = [&](uint32_t c)
    {
        // Clearing the top byte also means that no colour can equal the starting value of lastIn,
        // so the first pixel is always computed.
        c &= 0x00FFFFFFu;
        if (c != lastIn)
        {
            lastIn = c;
            const HSBFloat before = RGBToHSB(ColorRefToRGB(c));
            const HSBFloat after = RGBToHSB(ColorRefToRGB(tables(c)));
            lastOut = RGBToColorRef(HSBToRGB(after.hue, after.saturation, before.brightness));
        }
        return lastOut;
    };
    return RenderPixels(rect, destination, source, mask, step, keep);
}
