#include "FxMedian.h"

#include "MedianRender.h"
#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 49743;
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
} // namespace

Effect* FxMedian::Create()
{
    return new (std::nothrow) FxMedian();
}

void FxMedian::SaveParamsToSet(GParamSet& params)
{
    params.SetInt("RadiusX", RadiusX);
    params.SetInt("RadiusY", RadiusY);
}

void FxMedian::LoadParamsFromSet(const GParamSet& params)
{
    LoadInt(params, "RadiusX", RadiusX, 0, kMedianMaxRadius);
    LoadInt(params, "RadiusY", RadiusY, 0, kMedianMaxRadius);
}

void FxMedian::ResetParams()
{
    RadiusX = 2;
    RadiusY = 2;
}

GString FxMedian::GetInternalName()
{
    return GString("Median");
}

GString FxMedian::GetDisplayName()
{
    return LoadRStrGString(kNameId);
}

std::optional<EffectParamTable> FxMedian::GetParamDescriptors()
{
    EffectParamTable table(kEffectIdMedian);
    table.AddInteger(0, kMedianMaxRadius, 2, ParamName(kHorizontalId));
    table.AddInteger(0, kMedianMaxRadius, 2, ParamName(kVerticalId));
    return table;
}

void FxMedian::TakeDescriptorValues(const EffectParamTable& table)
{
    if (!IsOwnTable(table))
        return;
    RadiusX = table.GetClampedValue(0);
    RadiusY = table.GetClampedValue(1);
}

bool FxMedian::SetNeutralParams()
{
    RadiusX = 0;
    RadiusY = 0;
    return true;
}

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
