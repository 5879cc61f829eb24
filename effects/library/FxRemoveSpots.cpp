/*
 * Runs the shared histogram filter with one radius for both directions and a threshold, and adapts
 * the panel inherited from MedianEffect to those two values. The panel's horizontal value stands
 * for Radius and its vertical value for Threshold, through the getters and setters of the class.
 */
#include "FxRemoveSpots.h"

#include "MedianRender.h"
#include "RStr.h"
#include "TFxMinMaxMedDlg.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49507;
const int kRadiusId = 49921;
const int kThresholdId = 49541;
const int kMaxThreshold = 255;

// The descriptor table offers radii from 1, starting at 16.
const EffectParam kParams[] = {
    EffectParam::Int<&FxRemoveSpots::Radius>("Radius", 0, kMedianMaxRadius, 5)
        .Neutral(0)
        .Label(kRadiusId)
        .Described(1, kMedianMaxRadius, 16),
    EffectParam::Int<&FxRemoveSpots::Threshold>("Threshold", 0, kMaxThreshold, 10)
        .ResetWhenNeutral()
        .Label(kThresholdId),
};
const EffectInfo kInfo{kEffectIdRemoveSpots, "RemoveSpots", 7000, kNameId, kParams};
} // namespace

Effect* FxRemoveSpots::Create()
{
    return new (std::nothrow) FxRemoveSpots();
}

const EffectInfo* FxRemoveSpots::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxRemoveSpots::CreatePanel()
{
    InternEffectPanel* made = MedianEffect::CreatePanel();
    // The cast is unchecked, so MedianEffect::CreatePanel must keep returning a TFxMinMaxMedDlg. A
    // null result stays null through the cast and is caught before the controls are touched.
    auto* panel = static_cast<TFxMinMaxMedDlg*>(made);
    if (!panel)
        return nullptr;
    // The bar and the edit field of a value get the same minimum, so that neither offers a 0 the
    // other refuses.
    panel->HorzBar->SetMin(1);
    panel->HorzEdit->SetMin(1);
    panel->VertBar->SetMin(1);
    panel->VertEdit->SetMin(1);
    panel->VertBar->SetMax(kMedianMaxRadius);
    panel->Label2->SetCaption(LoadRStr(kRadiusId));
    panel->Label1->SetCaption(LoadRStr(kThresholdId));
    return panel;
}

int FxRemoveSpots::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int radius = Radius;
    const int threshold = std::clamp(Threshold, 0, kMaxThreshold);
    BeginRowProgress(rect);
    return RenderHistogramFilter(rect, destination, source, mask, radius, radius, threshold,
                                 [this](unsigned row) { return Step(row); });
}
