/*
 * Ties a one-setting noise filter to the shared row renderer. Render turns the strength into a
 * tolerance and hands the pixel work to RenderNoiseSurp, with a callback that passes each row to
 * ProgressStep.
 */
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

const EffectParam kParams[] = {
    EffectParam::Int<&FxNoiseSurp::Amount>("Amount", 0, 100, 80).Neutral(0).Label(kStrengthId),
};
const EffectInfo kInfo{kEffectIdNoiseSurp, "NoiseSurp", 7000, kNameId, kParams};
} // namespace

Effect* FxNoiseSurp::Create()
{
    return new (std::nothrow) FxNoiseSurp();
}

const EffectInfo* FxNoiseSurp::GetInfo() const
{
    return &kInfo;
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
    // The tolerance runs against the strength: 0 gives 101, the default 80 gives 21 and 100 gives
    // 1, so it never reaches 0.
    BeginRowProgress(rect);
    return RenderNoiseSurp(rect, destination, source, mask, tolerance,
                           [this](unsigned row) { return ProgressStep(row); });
}
