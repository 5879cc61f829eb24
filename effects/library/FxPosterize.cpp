#include "FxPosterize.h"

#include "RStr.h"
#include "TFxPosterizeDlg.h"
#include "ToneLookupRender.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49913;
const int kLayersId = 49677;

const EffectParam kParams[] = {
    EffectParam::Int<&FxPosterize::Levels>("Levels", 2, 256, 3).Neutral(256).Label(kLayersId),
};
const EffectInfo kInfo{kEffectIdPosterize, "Posterize", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxPosterize::Create()
{
    return new (std::nothrow) FxPosterize();
}

std::array<uint8_t, 256> FxPosterize::BuildTable(int levels)
{
    // Fewer than 2 levels would divide by zero below.
    const int l = std::clamp(levels, 2, 256);
    const int step = 255 / (l - 1);
    // Maps 0..255 onto 0..255 + step, so that the top inputs reach the last multiple of step.
    const int scale = (step + 255) * 65536 / 255;
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i)
    {
        int v = (i * scale) >> 16;
        v -= v % step;
        table[size_t(i)] = uint8_t(std::min(v, 255));
    }
    return table;
}

const EffectInfo* FxPosterize::GetInfo() const
{
    return &kInfo;
}

void FxPosterize::LoadPreset(int preset)
{
    if (preset == 0)
        Levels = 3;
}

InternEffectPanel* FxPosterize::CreatePanel()
{
    return new (std::nothrow) TFxPosterizeDlg(this);
}

int FxPosterize::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // Built from one reading of the levels: the panel may change them while a preview renders.
    ToneTables tables;
    tables.SetAll(BuildTable(Levels));
    return RenderToneTables(*this, tables, rect, destination, source, mask);
}
