#include "FxClone.h"

#include "Layer.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 49639;
const EffectInfo kInfo{kEffectIdClone, "Clone", 0, kNameId, {}};
} // namespace

Effect* FxClone::Create()
{
    return new (std::nothrow) FxClone();
}

const EffectInfo* FxClone::GetInfo() const
{
    return &kInfo;
}

int FxClone::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask)
{
    const BV::Layer* layer = SourceLayer;
    if (!layer)
        return kEffectFailed;
    // Cloning within one layer reads its pixels from before the stroke, so that a stroke never
    // picks up what it has just painted. The layer renders its effect from that copy into a map of
    // its own; a caller rendering straight into the layer's pixels is recognised as well.
    const PixMapARGB32* current = layer->GetPixels(false);
    const PixMapARGB32* before = layer->GetPixels(true);
    const PixMapARGB32* from = current;
    if (&destination == current || (before && &source == before))
        from = before ? before : &source;
    if (!from)
        return kEffectFailed;
    const int dx = OffsetX;
    const int dy = OffsetY;
    const long long fromWidth = from->GetWidth();
    const long long fromHeight = from->GetHeight();
    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const uint32_t* f = reinterpret_cast<const uint32_t*>(from->GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        const size_t row = size_t(y) * size_t(width);
        // 64-bit sums: an offset near the integer limits must not wrap into the layer.
        const long long fy = (long long)y + dy;
        const bool rowInside = fy >= 0 && fy < fromHeight;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const size_t i = row + size_t(x);
            const long long fx = (long long)x + dx;
            if (rowInside && fx >= 0 && fx < fromWidth && (!m || m[i]))
                d[i] = f[size_t(fy) * size_t(fromWidth) + size_t(fx)];
            else
                d[i] = s[i];
        }
    }
    return kEffectDone;
}
