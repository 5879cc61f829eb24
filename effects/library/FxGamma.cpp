/*
 * Corrects each colour channel through a 256-entry table of its own, so the gamma curve is worked
 * out once per render and not for each pixel. Render builds the three tables from the members and
 * hands them to RenderToneTables, whose result it returns. Bind takes no part in the rendered
 * colours.
 */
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
// Bounds of the three gamma parameters as plain gammas; the Described figures in kParams are
// hundredths, so 700 there matches 7.0 here.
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

// Gammas in hundredths in the descriptor table; the link of the channels only serves the panel.
const EffectParam kParams[] = {
    EffectParam::Float<&FxGamma::Red>("Red", kMinGamma, kMaxGamma, 1.0f)
        .Neutral(1.0)
        .Label(kRedPercentId)
        .Described(0, 700, 100, 100),
    EffectParam::Float<&FxGamma::Green>("Green", kMinGamma, kMaxGamma, 1.0f)
        .Neutral(1.0)
        .Label(kGreenPercentId)
        .Described(0, 700, 100, 100),
    EffectParam::Float<&FxGamma::Blue>("Blue", kMinGamma, kMaxGamma, 1.0f)
        .Neutral(1.0)
        .Label(kBluePercentId)
        .Described(0, 700, 100, 100),
    EffectParam::Bool<&FxGamma::Bind>("Bind", true).ResetWhenNeutral(),
};
const EffectInfo kInfo{kEffectIdGamma, "Gamma", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxGamma::Create()
{
    return new (std::nothrow) FxGamma();
}

const EffectInfo* FxGamma::GetInfo() const
{
    return &kInfo;
}

void FxGamma::LoadPreset(int preset)
{
    if (preset == 0)
    {
        // The channels are set alike, which agrees with Bind being on; other preset numbers change
        // nothing.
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
