/*
 * Shifts the red, green and blue levels of a picture by three separate signed offsets. Render
 * turns each member into a 256-entry lookup table through FillOffsetTable and hands the three
 * tables to RenderPixels, together with a callback that reports each row to ProgressStep.
 */
#include "FxRGB.h"

#include "PixelLoop.h"
#include "RStr.h"
#include "TFxRGBDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49965;
const int kRedId = 49960;
const int kGreenId = 49549;
const int kBlueId = 49338;
const int kLimit = 255;

const EffectParam kParams[] = {
    EffectParam::Int<&FxRGB::Red>("Red", -kLimit, kLimit, 0).Neutral(0).Label(kRedId),
    EffectParam::Int<&FxRGB::Green>("Green", -kLimit, kLimit, 0).Neutral(0).Label(kGreenId),
    EffectParam::Int<&FxRGB::Blue>("Blue", -kLimit, kLimit, 0).Neutral(0).Label(kBlueId),
};
const EffectInfo kInfo{kEffectIdRGB, "RGB", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxRGB::Create()
{
    return new (std::nothrow) FxRGB();
}

const EffectInfo* FxRGB::GetInfo() const
{
    return &kInfo;
}

void FxRGB::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Red = 77;
        Green = 10;
        Blue = -148;
    }
}

InternEffectPanel* FxRGB::CreatePanel()
{
    return new (std::nothrow) TFxRGBDlg(this);
}

void FxRGB::FillOffsetTable(uint8_t (&table)[256], int offset)
{
    // Clamping comes before the narrowing to a byte, which would otherwise wrap: with offset 77,
    // level 200 gives 277 and is stored as 255, not 21. With offset -148, level 100 gives -48 and
    // is stored as 0.
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(std::clamp(i + offset, 0, 255));
}

int FxRGB::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                  const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    ChannelTables tables;
    FillOffsetTable(tables.red, std::clamp(Red, -kLimit, kLimit));
    FillOffsetTable(tables.green, std::clamp(Green, -kLimit, kLimit));
    FillOffsetTable(tables.blue, std::clamp(Blue, -kLimit, kLimit));
    BeginRowProgress(rect);
    return RenderPixels(
        rect, destination, source, mask, [this](unsigned row) { return ProgressStep(row); }, tables);
}
