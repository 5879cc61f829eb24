/*
 * Tints the picture by replacing each pixel with an entry of a 256-step ramp that runs from black
 * through the chosen colour to white. Render builds the ramp once with RampEntry, and RenderPixels
 * then applies a lookup by the pixel's largest channel. The colour is a single parameter here but
 * appears in the descriptor table as three integers.
 */
#include "FxColorize.h"

#include "PixelLoop.h"
#include "RStr.h"
#include "TFxColorizeDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49435;
const int kRedId = 49960;
const int kGreenId = 49549;
const int kBlueId = 49338;

// The descriptor table holds the colour's three channels (GetParamDescriptors).
const EffectParam kParams[] = {
    EffectParam::Color<&FxColorize::Color>("Color", FxColorize::kDefaultColor),
};
const EffectInfo kInfo{kEffectIdColorize, "Colorize", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxColorize::Create()
{
    return new (std::nothrow) FxColorize();
}

const EffectInfo* FxColorize::GetInfo() const
{
    return &kInfo;
}

std::optional<EffectParamTable> FxColorize::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdColorize);
    // Red, green and blue go in as entries 0, 1 and 2; TakeDescriptorValues reads them back by
    // these positions.
    table.AddInteger(0, 255, int32_t(kDefaultColor >> 16 & 0xFF), ParamName(kRedId));
    table.AddInteger(0, 255, int32_t(kDefaultColor >> 8 & 0xFF), ParamName(kGreenId));
    table.AddInteger(0, 255, int32_t(kDefaultColor & 0xFF), ParamName(kBlueId));
    return table;
}

void FxColorize::TakeDescriptorValues(const EffectParamTable& table)
{
    // A table that is not this effect's own leaves Color unchanged.
    if (!IsOwnTable(table))
        return;
    Color = uint32_t(table.GetClampedValue(0)) << 16 | uint32_t(table.GetClampedValue(1)) << 8 |
            uint32_t(table.GetClampedValue(2));
}

void FxColorize::LoadPreset(int preset)
{
    if (preset == 0)
        Color = kDefaultColor;
}

InternEffectPanel* FxColorize::CreatePanel()
{
    return new (std::nothrow) TFxColorizeDlg(this);
}

uint32_t FxColorize::RampEntry(int i, uint32_t v)
{
    // The lower half rises from 0 towards v: for v = 200, entry 64 is 100 and entry 127 is 198.
    if (i < 128)
        return (uint32_t(i) * v) >> 7;
    // The upper half starts at exactly v for entry 128, where k is 0, and reaches 255 at entry
    // 255, where k is 127.
    const uint32_t k = uint32_t(i - 128);
    return ((127 - k) * v + 255 * k) / 127;
}

int FxColorize::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    // Built from one reading of the colour: the panel may change it while a preview renders.
    const uint32_t color = Color & 0x00FFFFFFu;
    uint32_t ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = RampEntry(i, color >> 16 & 0xFF) << 16 | RampEntry(i, color >> 8 & 0xFF) << 8 |
                  RampEntry(i, color & 0xFF);
    auto colour = [&ramp](uint32_t c)
    {
        const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        // The largest channel serves as brightness, so pure red and white both pick entry 255,
        // which is white.
        const uint32_t m = r > g ? r : g;
        return ramp[m > b ? m : b];
    };
    BeginRowProgress(rect);
    return RenderPixels(
        rect, destination, source, mask, [this](unsigned row) { return ProgressStep(row); }, colour);
}
