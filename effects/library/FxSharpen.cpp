#include "FxSharpen.h"

#include "ConvolveRect.h"
#include "RStr.h"
#include "TFxSharpenDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49976;
const int kIntensityId = 49978;

// Each kernel's weights add up to its divisor, so that a flat area keeps its colour.
const int kKernels[3][9] = {
    {0, -1, 0, -1, 8, -1, 0, -1, 0},
    {0, -1, 0, -1, 6, -1, 0, -1, 0},
    {0, -1, 0, -1, 5, -1, 0, -1, 0},
};
const int kDivisors[3] = {4, 2, 1};

// The descriptor table starts from the slightest sharpening.
const EffectParam kParams[] = {
    EffectParam::Int<&FxSharpen::Sharp>("Sharp", 0, 2, 2).Label(kIntensityId).Described(0, 2, 0),
};
const EffectInfo kInfo{kEffectIdSharpen, "Sharpen", 5000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxSharpen::Create()
{
    return new (std::nothrow) FxSharpen();
}

const EffectInfo* FxSharpen::GetInfo() const
{
    return &kInfo;
}

void FxSharpen::LoadPreset(int preset)
{
    if (preset == 0)
        Sharp = 0;
}

InternEffectPanel* FxSharpen::CreatePanel()
{
    return new (std::nothrow) TFxSharpenDlg(this);
}

int FxSharpen::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask)
{
    // Read once; a strength from outside the range counts as the nearest one.
    const int strength = std::clamp(Sharp, 0, 2);
    return ConvolveRect(3, kKernels[strength], kDivisors[strength], 0, this, rect, destination, source, mask);
}
