/*
 * Inverts colours in a single pass over one rectangle, reading the source and writing the
 * destination. Destination, source and mask are all addressed with the destination's width, so the
 * three buffers must share one row length. There are no settings, which is why the info entry
 * lists no parameters and the descriptor table holds only the effect's id.
 */
#include "FxNegative.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"

#include <new>

namespace
{
const int kNameId = 49784;
const EffectInfo kInfo{kEffectIdNegative, "Negative", 1000, kNameId, {}};
} // namespace

Effect* FxNegative::Create()
{
    return new (std::nothrow) FxNegative();
}

const EffectInfo* FxNegative::GetInfo() const
{
    return &kInfo;
}

std::optional<EffectParamTable> FxNegative::GetParamDescriptors()
{
    return EffectParamTable(kEffectIdNegative);
}

int FxNegative::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        const size_t start = size_t(y) * size_t(width);
        uint32_t* dRow = d + start;
        const uint32_t* sRow = s + start;
        const unsigned char* mRow = m ? m + start : nullptr;
        for (int x = rect.left; x < rect.right; ++x)
        {
            // 255 - v for each of the three bytes at once.
            const uint32_t c = (!mRow || mRow[x]) ? ~sRow[x] : sRow[x];
            // The complement flips the alpha byte too, so the top byte is taken from the
            // destination: source 0x80102030 contributes only 0xEFDFCF.
            dRow[x] = (dRow[x] & 0xFF000000u) | (c & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
