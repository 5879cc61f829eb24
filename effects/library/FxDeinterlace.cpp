#include "FxDeinterlace.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxDeinterlaceDlg.h"

#include <new>

namespace
{
const int kNameId = 49367;
const int kDoubleOddId = 50110;
const int kLinearId = 49684;

// Per byte (a + b) >> 1 of the three colour bytes, without carries between them.
inline uint32_t Mean(uint32_t a, uint32_t b)
{
    return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1);
}

// Each a choice of two, kept as a number.
const EffectParam kParams[] = {
    EffectParam::Int<&FxDeinterlace::Odd>("Odd", 0, 1, 0)
        .Label(kDoubleOddId)
        .DescribedAsSwitch()
        .Shown(ParamControl::kRadioGroup),
    EffectParam::Int<&FxDeinterlace::Interp>("Interp", 0, 1, 1)
        .Label(kLinearId)
        .DescribedAsSwitch()
        .Shown(ParamControl::kRadioGroup),
};
const EffectInfo kInfo{kEffectIdDeinterlace, "Deinterlace", 11000, kNameId, kParams, {0, 1}};
} // namespace

Effect* FxDeinterlace::Create()
{
    return new (std::nothrow) FxDeinterlace();
}

const EffectInfo* FxDeinterlace::GetInfo() const
{
    return &kInfo;
}

InternEffectPanel* FxDeinterlace::CreatePanel()
{
    return new (std::nothrow) TFxDeinterlaceDlg(this);
}

int FxDeinterlace::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const bool odd = Odd != 0;
    const bool interp = Interp != 0;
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
        // Parity counts from the top of the picture, so strips and tiles agree with the whole.
        const bool replaced = odd ? (y & 1) == 1 : (y & 1) == 0 && y + 1 < height;
        const bool twoNeighbours = replaced && interp && y > 0 && y + 1 < height;
        const size_t row = size_t(y) * size_t(width);
        const uint32_t* own = s + row;
        const uint32_t* above = y > 0 ? own - width : nullptr;
        const uint32_t* below = y + 1 < height ? own + width : nullptr;
        // Odd rows copy the row above, even rows the row below.
        const uint32_t* replacement = odd ? above : below;
        uint32_t* dr = d + row;
        const unsigned char* mr = m ? m + row : nullptr;
        for (int x = rect.left; x < rect.right; ++x)
        {
            if (mr && !mr[x])
                continue;
            uint32_t c = own[x];
            if (replaced)
            {
                c = replacement[x];
                if (twoNeighbours && (above[x] >> 24) != 0 && (below[x] >> 24) != 0)
                    c = Mean(above[x], below[x]);
            }
            dr[x] = (dr[x] & 0xFF000000u) | (c & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}
