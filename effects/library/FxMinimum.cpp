#include "FxMinimum.h"

#include "MedianRender.h"
#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 50468;
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
} // namespace

Effect* FxMinimum::Create()
{
    return new (std::nothrow) FxMinimum();
}

void FxMinimum::SaveParamsToSet(GParamSet& params)
{
    params.SetInt("RadiusX", RadiusX);
    params.SetInt("RadiusY", RadiusY);
}

void FxMinimum::LoadParamsFromSet(const GParamSet& params)
{
    LoadInt(params, "RadiusX", RadiusX, 0, kMedianMaxRadius);
    LoadInt(params, "RadiusY", RadiusY, 0, kMedianMaxRadius);
}

void FxMinimum::ResetParams()
{
    RadiusX = 2;
    RadiusY = 2;
}

GString FxMinimum::GetInternalName()
{
    return GString("Minimum");
}

GString FxMinimum::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxMinimum::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdMinimum);
    table.AddInteger(0, kMedianMaxRadius, 2, ParamName(kHorizontalId));
    table.AddInteger(0, kMedianMaxRadius, 2, ParamName(kVerticalId));
    return table;
}

void FxMinimum::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    RadiusX = table.GetClampedValue(0);
    RadiusY = table.GetClampedValue(1);
}

bool FxMinimum::SetNeutralParams()
{
    RadiusX = 0;
    RadiusY = 0;
    return true;
}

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
    return RenderMinMaxFilter(rect, destination, source, mask, RadiusX, RadiusY, false,
                              [this](unsigned row) { return Step(row); });
}
