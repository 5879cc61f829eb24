#include "FxThreshold.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxThresholdDlg.h"

#include <algorithm>
#include <array>
#include <new>

namespace
{
const int kNameId = 49541;
const int kMaximumId = 49741;
const int kMinimumId = 49749;

// The threshold reaches 256: above every level, so that all pixels take the minimum.
const EffectParam kParams[] = {
    EffectParam::Int<&FxThreshold::Max>("Max", 0, 255, 255).Label(kMaximumId),
    EffectParam::Int<&FxThreshold::Min>("Min", 0, 255, 0).Label(kMinimumId),
    EffectParam::Int<&FxThreshold::Threshold>("Threshold", 0, 256, 127).Label(kNameId),
};
const EffectInfo kInfo{kEffectIdThreshold, "Threshold", 1000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxThreshold::Create()
{
    return new (std::nothrow) FxThreshold();
}

const EffectInfo* FxThreshold::GetInfo() const
{
    return &kInfo;
}

void FxThreshold::LoadPreset(int preset)
{
    // An inverted picture.
    if (preset == 0)
    {
        Max = 0;
        Min = 255;
        Threshold = 187;
    }
}

InternEffectPanel* FxThreshold::CreatePanel()
{
    return new (std::nothrow) TFxThresholdDlg(this);
}

int FxThreshold::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const uint32_t low = uint32_t(Min) & 0xFF;
    const uint32_t high = uint32_t(Max) & 0xFF;
    const int threshold = std::clamp(Threshold, 0, 256);
    // The grey of every sum of the three channels (0..765): the mean truncated, against the
    // threshold, so that a pixel costs one table load instead of a division.
    std::array<uint32_t, 766> grey;
    for (int sum = 0; sum < 766; ++sum)
        grey[size_t(sum)] = (sum / 3 < threshold ? low : high) * 0x010101u;

    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t start = size_t(y) * size_t(width);
        uint32_t* dRow = d + start;
        const uint32_t* sRow = s + start;
        const unsigned char* mRow = m ? m + start : nullptr;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const uint32_t c = sRow[x];
            const uint32_t out = (!mRow || mRow[x])
                                     ? grey[(c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)]
                                     : c & 0x00FFFFFFu;
            dRow[x] = (dRow[x] & 0xFF000000u) | out;
        }
    }
    return kEffectDone;
}
