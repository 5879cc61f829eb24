#include "FxRandomize.h"

#include "GRandom.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxRandomizeDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 50215;
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
const int kMaxReach = 100;
// Fixed, so that the same picture always diffuses the same way.
const std::int32_t kSeed = 0x23081973;
// The vertical offsets come from a second generator: drawn from the first one with the same index
// they would equal the horizontal ones, and every pixel would move along the diagonal.
const std::int32_t kVerticalSeed = 0x5BD1E995;

// A position moved outside 0..size-1 is mirrored back; one that still falls outside (a reach
// wider than the picture) keeps its own position.
inline int Mirror(int moved, int own, int size)
{
    if (moved < 0)
        moved = -moved;
    if (moved >= size)
        moved = 2 * size - moved - 1;
    return moved < 0 ? own : moved;
}

const EffectParam kParams[] = {
    EffectParam::Int<&FxRandomize::X>("X", 0, kMaxReach, 5).Neutral(0).Label(kHorizontalId),
    EffectParam::Int<&FxRandomize::Y>("Y", 0, kMaxReach, 5).Neutral(0).Label(kVerticalId),
};
const EffectInfo kInfo{kEffectIdRandomize, "Randomize", 7000, kNameId, kParams};
} // namespace

Effect* FxRandomize::Create()
{
    return new (std::nothrow) FxRandomize();
}

const EffectInfo* FxRandomize::GetInfo() const
{
    return &kInfo;
}

void FxRandomize::LoadPreset(int preset)
{
    if (preset == 0)
    {
        X = 8;
        Y = 8;
    }
}

InternEffectPanel* FxRandomize::CreatePanel()
{
    return new (std::nothrow) TFxRandomizeDlg(this);
}

int FxRandomize::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int rx = std::clamp(X, 0, kMaxReach);
    const int ry = std::clamp(Y, 0, kMaxReach);
    const GRandom horizontal(kSeed);
    const GRandom vertical(kVerticalSeed);

    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t rowStart = size_t(y) * size_t(width);
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = rowStart + size_t(x);
            if (m && !m[i])
            {
                d[i] = s[i];
                continue;
            }
            const std::int32_t index = std::int32_t(i);
            const int dx = int(horizontal.Get(uint32_t(2 * rx + 1), index)) - rx;
            const int dy = int(vertical.Get(uint32_t(2 * ry + 1), index)) - ry;
            const int sx = Mirror(x + dx, x, width);
            const int sy = Mirror(y + dy, y, height);
            d[i] = s[size_t(sy) * size_t(width) + size_t(sx)];
        }
    }
    return kEffectDone;
}
