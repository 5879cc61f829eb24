#include "FxFishEye.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "RadialMapRender.h"
#include "TFxFishEyeDlg.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const int kNameId = 50402;
const int kEffectLabelId = 50195;

// A stored set or the descriptor table may hold a negative strength.
const EffectParam kParams[] = {
    EffectParam::Int<&FxFishEye::Value>("Value", -100, 100, 0).Neutral(0).Label(kEffectLabelId),
};
const EffectInfo kInfo{kEffectIdFishEye, "FishEye", 10000, kNameId, kParams};
} // namespace

Effect* FxFishEye::Create()
{
    return new (std::nothrow) FxFishEye();
}

const EffectInfo* FxFishEye::GetInfo() const
{
    return &kInfo;
}

std::pair<int, int> FxFishEye::GetMargin(const GPoint* size)
{
    if (!size)
        return {0, 0};
    // A negative strength pulls the picture inwards and needs no margin.
    const int m = std::max(0, int(std::max(size->x, size->y) / 2 * Value * 0.01));
    return {m, m};
}

InternEffectPanel* FxFishEye::CreatePanel()
{
    return new (std::nothrow) TFxFishEyeDlg(this);
}

int FxFishEye::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask)
{
    // Read once: the panel may change the member while a preview renders.
    const int value = std::clamp(Value, -100, 100);
    const double w = destination.GetWidth(), h = destination.GetHeight();
    RadialMap map;
    map.strength = value * 7.3 * (1.0 / 750);
    const double cx = w * 0.5, cy = h * 0.5;
    // The half diagonal keeps every source distance within the destination's for a bulge.
    if (map.strength > 0)
        map.radius = std::sqrt(cx * cx + cy * cy);
    else
        map.radius = w < h ? w * 0.5 : h * 0.5;
    if (map.radius == 0)
        map.radius = 1;
    map.background = 0xFF000000u;
    BeginRowProgress(rect);
    return RenderRadialMap(map, *this, rect, destination, source, mask);
}
