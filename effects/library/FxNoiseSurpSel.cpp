#include "FxNoiseSurpSel.h"

#include "NoiseSurpRender.h"
#include "RStr.h"
#include "TFxNoiseSurpSelDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49938;
const int kEffectNameId = 50195;
const int kVeryStrongId = 50002;
} // namespace

Effect* FxNoiseSurpSel::Create()
{
    return new (std::nothrow) FxNoiseSurpSel();
}

void FxNoiseSurpSel::SaveParamsToSet(GParamSet& params)
{
    params.SetInt("Amount", Amount);
    params.SetBool("HQ", HQ);
}

void FxNoiseSurpSel::LoadParamsFromSet(const GParamSet& params)
{
    LoadInt(params, "Amount", Amount, 0, 100);
    LoadBool(params, "HQ", HQ);
}

void FxNoiseSurpSel::ResetParams()
{
    Amount = 60;
    HQ = false;
}

GString FxNoiseSurpSel::GetInternalName()
{
    return GString("NoiseSurpSel");
}

GString FxNoiseSurpSel::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxNoiseSurpSel::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdNoiseSurpSel);
    table.AddInteger(0, 100, 60, ParamName(kEffectNameId));
    table.AddSwitch(false, ParamName(kVeryStrongId));
    return table;
}

void FxNoiseSurpSel::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    Amount = table.GetClampedValue(0);
    HQ = table.GetClampedValue(1) != 0;
}

bool FxNoiseSurpSel::SetNeutralParams()
{
    Amount = 0;
    return true;
}

void FxNoiseSurpSel::LoadPreset(int preset)
{
    if (preset == 0)
    {
        Amount = 88;
        HQ = true;
    }
}

InternEffectPanel* FxNoiseSurpSel::CreatePanel()
{
    return new (std::nothrow) TFxNoiseSurpSelDlg(this);
}

int FxNoiseSurpSel::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int tolerance = std::clamp(Amount, 0, 100) * 128 / 100;
    const int radius = HQ ? 2 : 1;
    BeginRowProgress(rect);
    return RenderNoiseSurpSel(rect, destination, source, mask, radius, tolerance,
                              [this](unsigned row) { return ProgressStep(row); });
}
