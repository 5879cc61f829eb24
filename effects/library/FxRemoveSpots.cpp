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
} // namespace

Effect* FxRemoveSpots::Create()
{
    return new (std::nothrow) FxRemoveSpots();
}

void FxRemoveSpots::SaveParamsToSet(GParamSet& params)
{
    params.SetInt("Radius", Radius);
    params.SetInt("Threshold", Threshold);
}

void FxRemoveSpots::LoadParamsFromSet(const GParamSet& params)
{
    LoadInt(params, "Radius", Radius, 0, kMedianMaxRadius);
    LoadInt(params, "Threshold", Threshold, 0, kMaxThreshold);
}

void FxRemoveSpots::ResetParams()
{
    Radius = 5;
    Threshold = 10;
}

GString FxRemoveSpots::GetInternalName()
{
    return GString("RemoveSpots");
}

GString FxRemoveSpots::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxRemoveSpots::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdRemoveSpots);
    table.AddInteger(1, kMedianMaxRadius, 16, ParamName(kRadiusId));
    table.AddInteger(0, kMaxThreshold, 10, ParamName(kThresholdId));
    return table;
}

void FxRemoveSpots::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    Radius = table.GetClampedValue(0);
    Threshold = table.GetClampedValue(1);
}

bool FxRemoveSpots::SetNeutralParams()
{
    Radius = 0;
    Threshold = 10;
    return true;
}

InternEffectPanel* FxRemoveSpots::CreatePanel()
{
    InternEffectPanel* made = MedianEffect::CreatePanel();
    auto* panel = static_cast<TFxMinMaxMedDlg*>(made);
    if (!panel)
        return nullptr;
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
