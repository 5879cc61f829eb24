#include "FxNoiseSurp.h"

#include "NoiseSurpRender.h"
#include "RStr.h"
#include "TFxNoiseSurpDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49937;
const int kStrengthId = 50049;
} // namespace

Effect* FxNoiseSurp::Create()
{
    return new (std::nothrow) FxNoiseSurp();
}

void FxNoiseSurp::SaveParamsToSet(GParamSet& params)
{
    params.SetInt("Amount", Amount);
}

void FxNoiseSurp::LoadParamsFromSet(const GParamSet& params)
{
    LoadInt(params, "Amount", Amount, 0, 100);
}

void FxNoiseSurp::ResetParams()
{
    Amount = 80;
}

GString FxNoiseSurp::GetInternalName()
{
    return GString("NoiseSurp");
}

GString FxNoiseSurp::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxNoiseSurp::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdNoiseSurp);
    table.AddInteger(0, 100, 80, ParamName(kStrengthId));
    return table;
}

void FxNoiseSurp::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    Amount = table.GetClampedValue(0);
}

bool FxNoiseSurp::SetNeutralParams()
{
    Amount = 0;
    return true;
}

void FxNoiseSurp::LoadPreset(int preset)
{
    if (preset == 0)
        Amount = 100;
}

InternEffectPanel* FxNoiseSurp::CreatePanel()
{
    return new (std::nothrow) TFxNoiseSurpDlg(this);
}

int FxNoiseSurp::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int tolerance = 101 - std::clamp(Amount, 0, 100);
    BeginRowProgress(rect);
    return RenderNoiseSurp(rect, destination, source, mask, tolerance,
                           [this](unsigned row) { return ProgressStep(row); });
}
