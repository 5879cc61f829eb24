#include "FxBarrelPin.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "RadialMapRender.h"
#include "TFxBarrelPinDlg.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const int kNameId = 50086;
const int kEffectLabelId = 50195;
const int kNoBordersId = 49632;

// The colour fills what the picture no longer covers; a descriptor table has no entry for it.
const EffectParam kParams[] = {
    EffectParam::Int<&FxBarrelPin::Value>("Value", -100, 100, 0).Neutral(0).Label(kEffectLabelId),
    EffectParam::Bool<&FxBarrelPin::AvoidBorders>("AvoidBorders", false)
        .Label(kNoBordersId)
        .Shown(ParamControl::kCheckBoxOff),
    EffectParam::Color<&FxBarrelPin::Color>("Color", FxBarrelPin::kDefaultColor).ResetWhenDescribed(),
};
const EffectInfo kInfo{kEffectIdBarrelPin, "BarrelPin", 10000, kNameId, kParams};
} // namespace

Effect* FxBarrelPin::Create()
{
    return new (std::nothrow) FxBarrelPin();
}

const EffectInfo* FxBarrelPin::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxBarrelPin::CreatePanel()
{
    return new (std::nothrow) TFxBarrelPinDlg(this);
}

int FxBarrelPin::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int value = std::clamp(Value, -100, 100);
    const bool avoidBorders = AvoidBorders;
    const double w = destination.GetWidth(), h = destination.GetHeight();
    RadialMap map;
    map.strength = value * (1.0 / 750);
    const double cx = w * 0.5, cy = h * 0.5;
    // The half diagonal keeps the background out of a barrel with borders avoided, and out of a
    // pincushion otherwise; else half the smaller side.
    if ((avoidBorders && map.strength > 0) || (!avoidBorders && map.strength < 0))
        map.radius = std::sqrt(cx * cx + cy * cy);
    else
        map.radius = w < h ? w * 0.5 : h * 0.5;
    if (map.radius == 0)
        map.radius = 1;
    map.background = 0xFF000000u | (Color & 0x00FFFFFFu);
    BeginRowProgress(rect);
    return RenderRadialMap(map, *this, rect, destination, source, mask);
}
