/*
 * Sets up the shared min/max filter to pick the smallest values, with the radii inherited from
 * RankFilterEffect.
 */
#include "FxMinimum.h"

#include "MedianRender.h"
#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 50468;
const EffectInfo kInfo{kEffectIdMinimum, "Minimum", 7000, kNameId, RankFilterEffect::kRadiiParams};
} // namespace

Effect* FxMinimum::Create()
{
    return new (std::nothrow) FxMinimum();
}

const EffectInfo* FxMinimum::GetInfo() const
{
    return &kInfo;
}

// Presets other than 0 change nothing, so the current radii stay.
void FxMinimum::LoadPreset(int preset)
{
    if (preset == 0)
    {
        RadiusX = 2;
        RadiusY = 2;
    }
}

int FxMinimum::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask)
{
    BeginRowProgress(rect);
    // The false selects the minimum, and the lambda passes row progress to Step.
    return RenderMinMaxFilter(rect, destination, source, mask, RadiusX, RadiusY, false,
                              [this](unsigned row) { return Step(row); });
}
