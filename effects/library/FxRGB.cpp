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
} // namespace

Effect* FxRGB::Create()
{
    return new (std::nothrow) FxRGB();
}

void FxRGB::SaveParamsToSet(GParamSet& params)
{
    params.SetInt("Red", Red);
    params.SetInt("Green", Green);
    params.SetInt("Blue", Blue);
}

void FxRGB::LoadParamsFromSet(const GParamSet& params)
{
    LoadInt(params, "Red", Red, -kLimit, kLimit);
    LoadInt(params, "Green", Green, -kLimit, kLimit);
    LoadInt(params, "Blue", Blue, -kLimit, kLimit);
}

void FxRGB::ResetParams()
{
    Red = Green = Blue = 0;
}

GString FxRGB::GetInternalName()
{
    return GString("RGB");
}

GString FxRGB::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxRGB::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdRGB);
    table.AddInteger(-kLimit, kLimit, 0, ParamName(kRedId));
    table.AddInteger(-kLimit, kLimit, 0, ParamName(kGreenId));
    table.AddInteger(-kLimit, kLimit, 0, ParamName(kBlueId));
    return table;
}

void FxRGB::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    Red = table.GetClampedValue(0);
    Green = table.GetClampedValue(1);
    Blue = table.GetClampedValue(2);
}

bool FxRGB::SetNeutralParams()
{
    ResetParams();
    return true;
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
