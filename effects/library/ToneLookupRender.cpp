#include "ToneLookupRender.h"

#include "InternEffect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

namespace
{
// The tables with each entry already in its channel's place, so a pixel costs three loads and
// two ors.
struct PlacedTables
{
    explicit PlacedTables(const ToneTables& t)
    {
        for (int i = 0; i < 256; ++i)
        {
            red[i] = uint32_t(t.red[size_t(i)]) << 16;
            green[i] = uint32_t(t.green[size_t(i)]) << 8;
            blue[i] = t.blue[size_t(i)];
        }
    }
    uint32_t Map(uint32_t s) const { return red[(s >> 16) & 0xFF] | green[(s >> 8) & 0xFF] | blue[s & 0xFF]; }
    uint32_t red[256], green[256], blue[256];
};
} // namespace

int RenderToneTables(InternEffect& effect, const ToneTables& tables, const GRect& rect,
                     PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    const PlacedTables placed(tables);
    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    // As InternEffect's row progress: a single row has no steps, and a total of 0 would switch the
    // display off for good.
    if ((long long)(rect.right - rect.left) * (rect.bottom - rect.top) > InternEffect::kProgressArea &&
        rect.bottom - rect.top > 1)
        effect.ProgressBegin(unsigned(rect.bottom - rect.top - 1));
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!effect.ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        const size_t start = size_t(y) * size_t(width);
        uint32_t* dRow = d + start;
        const uint32_t* sRow = s + start;
        if (m)
        {
            const unsigned char* mRow = m + start;
            for (int x = rect.left; x < rect.right; ++x)
            {
                const uint32_t c = sRow[x];
                dRow[x] = (dRow[x] & 0xFF000000u) | (mRow[x] ? placed.Map(c) : c & 0x00FFFFFFu);
            }
        }
        else
        {
            for (int x = rect.left; x < rect.right; ++x)
                dRow[x] = (dRow[x] & 0xFF000000u) | placed.Map(sRow[x]);
        }
    }
    return kEffectDone;
}
