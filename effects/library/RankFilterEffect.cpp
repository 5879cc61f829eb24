/*
 * Ties both window radii to one table of integer parameters whose upper bound is the limit the
 * renders clamp to, so in-range values pass unchanged.
 */
#include "RankFilterEffect.h"

#include "MedianRender.h"

namespace
{
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
} // namespace

const EffectParam RankFilterEffect::kRadiiParams[2] = {
    EffectParam::Int<&RankFilterEffect::RadiusX>("RadiusX", 0, kMedianMaxRadius, 2)
        .Neutral(0)
        .Label(kHorizontalId),
    EffectParam::Int<&RankFilterEffect::RadiusY>("RadiusY", 0, kMedianMaxRadius, 2)
        .Neutral(0)
        .Label(kVerticalId),
};
