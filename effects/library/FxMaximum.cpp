#include "FxMaximum.h"

#include "MedianRender.h"
#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 50469;
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
} // namespace

Effect* FxMaximum::Create()
{
    return new (std::nothrow) FxMaximum();
}

void FxMaximum::SaveParamsToSet(GParamSet& params)
{
    params.SetInt("RadiusX", RadiusX);
    params.SetInt("RadiusY", RadiusY);
}

void FxMaximum::LoadParamsFromSet(const GParamSet& params)
{
    LoadInt(params, "RadiusX", RadiusX, 0, kMedianMaxRadius);
    LoadInt(params, "RadiusY", RadiusY, 0, kMedianMaxRadius);
}

void FxMaximum::ResetParams()
{
    RadiusX = 2;
    RadiusY = 2;
}

GString FxMaximum::GetInternalName()
{
    return GString("Maximum");
}

GString FxMaximum::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxMaximum::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdMaximum);
    table.AddInteger(0, kMedianMaxRadius, 2, ParamName(kHorizontalId));
    table.AddInteger(0, kMedianMaxRadius, 2, ParamName(kVerticalId));
    return table;
}

void FxMaximum::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    RadiusX = table.GetClampedValue(0);
    RadiusY = table.GetClampedValue(1);
}

bool FxMaximum::SetNeutralParams()
{
    RadiusX = 0;
    RadiusY = 0;
    return true;
}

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
    return RenderMinMaxFilter(rect, destination, source, mask, RadiusX, RadiusY, true,
                              [this](unsigned row) { return Step(row); });
}
