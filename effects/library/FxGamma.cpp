#include "FxGamma.h"

#include "RStr.h"
#include "TFxGammaDlg.h"
#include "ToneGammaTable.h"
#include "ToneLookupRender.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49526;
const int kRedPercentId = 49961;
const int kGreenPercentId = 49551;
const int kBluePercentId = 49339;
constexpr float kMinGamma = 0.25f;
constexpr float kMaxGamma = 7.0f;

std::array<uint8_t, 256> ChannelTable(float gamma)
{
    const std::array<int, 256> built = BuildGammaTable(gamma);
    std::array<uint8_t, 256> table;
    for (size_t i = 0; i < 256; ++i)
        table[i] = uint8_t(built[i]);
    return table;
}

// A descriptor value in hundredths, raised to the smallest gamma.
float FromHundredths(int value)
{
    return std::max(float(value) * 0.01f, kMinGamma);
}
} // namespace

Effect* FxGamma::Create()
{
    return new (std::nothrow) FxGamma();
}

void FxGamma::SaveParamsToSet(GParamSet& params)
{
    params.SetFloat("Red", Red);
    params.SetFloat("Green", Green);
    params.SetFloat("Blue", Blue);
    params.SetBool("Bind", Bind);
}

void FxGamma::LoadParamsFromSet(const GParamSet& params)
{
    LoadFloat(params, "Red", Red, kMinGamma, kMaxGamma);
    LoadFloat(params, "Green", Green, kMinGamma, kMaxGamma);
    LoadFloat(params, "Blue", Blue, kMinGamma, kMaxGamma);
    LoadBool(params, "Bind", Bind);
}

void FxGamma::ResetParams()
{
    Red = Green = Blue = 1.0f;
    Bind = true;
}

GString FxGamma::GetInternalName()
{
    return GString("Gamma");
}

GString FxGamma::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxGamma::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdGamma);
    table.AddInteger(0, 700, 100, ParamName(kRedPercentId));
    table.AddInteger(0, 700, 100, ParamName(kGreenPercentId));
    table.AddInteger(0, 700, 100, ParamName(kBluePercentId));
    return table;
}

void FxGamma::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    Red = FromHundredths(table.GetClampedValue(0));
    Green = FromHundredths(table.GetClampedValue(1));
    Blue = FromHundredths(table.GetClampedValue(2));
}

bool FxGamma::SetNeutralParams()
{
    ResetParams();
    return true;
}

void FxGamma::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Red = Green = Blue = 2.8f;
        Bind = true;
    }
}

InternEffectPanel* FxGamma::CreatePanel()
{
    return new (std::nothrow) TFxGammaDlg(this);
}

int FxGamma::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask)
{
    // Built from one reading of the gammas: the panel may change them while a preview renders.
    ToneTables tables;
    tables.red = ChannelTable(Red);
    tables.green = ChannelTable(Green);
    tables.blue = ChannelTable(Blue);
    return RenderToneTables(*this, tables, rect, destination, source, mask);
}
