/*
 * Sets up the shared min/max filter to pick the largest values, with the radii inherited from
 * RankFilterEffect.
 */
#include "FxMaximum.h"

#include "MedianRender.h"
#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 50469;
const EffectInfo kInfo{kEffectIdMaximum, "Maximum", 7000, kNameId, RankFilterEffect::kRadiiParams};
} // namespace

Effect* FxMaximum::Create()
{
    return new (std::nothrow) FxMaximum();
}

const EffectInfo* FxMaximum::GetInfo() const
{
    return &kInfo;
}

// Presets other than 0 leave the radii as they are.
void FxMaximum::LoadPreset(int preset)
{
    if (preset == 0)
    {
        RadiusX = 2;
        RadiusY = 2;
    }
}

int FxMaximum::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask)
{
    BeginRowProgress(rect);
    // The true selects the maximum; FxMinimum makes the same call with false.
    return RenderMinMaxFilter(rect, destination, source, mask, RadiusX, RadiusY, true,
                              [this](unsigned row) { return Step(row); });
}
