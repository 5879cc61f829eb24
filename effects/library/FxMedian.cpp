/*
 * Runs the shared histogram filter as a median, with the radii and their parameter table taken
 * from RankFilterEffect.
 */
#include "FxMedian.h"

#include "MedianRender.h"
#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 49743;
const EffectInfo kInfo{kEffectIdMedian, "Median", 7000, kNameId, RankFilterEffect::kRadiiParams};
} // namespace

Effect* FxMedian::Create()
{
    return new (std::nothrow) FxMedian();
}

const EffectInfo* FxMedian::GetInfo() const
{
    return &kInfo;
}

// Only preset 0 sets radii, and larger ones than the 2 used by FxMaximum and FxMinimum.
void FxMedian::LoadPreset(int preset)
{
    if (preset == 0)
    {
        RadiusX = 5;
        RadiusY = 5;
    }
}

int FxMedian::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                     const PixChannel* mask)
{
    BeginRowProgress(rect);
    return RenderHistogramFilter(rect, destination, source, mask, RadiusX, RadiusY, -1,
                                 [this](unsigned row) { return Step(row); });
}
