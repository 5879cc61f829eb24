/*
 * Ties the selective noise filter to its shared renderer. Render converts the two settings into a
 * radius and a tolerance, then RenderNoiseSurpSel does the pixel work and reports rows through the
 * ProgressStep callback.
 */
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

const EffectParam kParams[] = {
    EffectParam::Int<&FxNoiseSurpSel::Amount>("Amount", 0, 100, 60).Neutral(0).Label(kEffectNameId),
    EffectParam::Bool<&FxNoiseSurpSel::HQ>("HQ", false).Label(kVeryStrongId),
};
const EffectInfo kInfo{kEffectIdNoiseSurpSel, "NoiseSurpSel", 7000, kNameId, kParams};
} // namespace

Effect* FxNoiseSurpSel::Create()
{
    return new (std::nothrow) FxNoiseSurpSel();
}

const EffectInfo* FxNoiseSurpSel::GetInfo() const
{
    return &kInfo;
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
    // Integer division rounds the tolerance down: 60 gives 76, the preset's 88 gives 112, and 100
    // gives 128. Unlike in FxNoiseSurp, a higher strength means a higher tolerance. Radius 2 reads
    // 25 pixels for each result, radius 1 reads 9.
    const int radius = HQ ? 2 : 1;
    BeginRowProgress(rect);
    return RenderNoiseSurpSel(rect, destination, source, mask, radius, tolerance,
                              [this](unsigned row) { return ProgressStep(row); });
}
