/*
 * Paints a mosaic by walking each row of the rectangle cell by cell. Render finds the source row
 * that holds the cell's colour, then fills the run of pixels up to the cell's right edge or the
 * rectangle's, whichever comes first. The mask picks between cell colour and source colour per
 * pixel, and the destination keeps its alpha.
 */
#include "FxPixelize.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxPixelizeDlg.h"

#include <algorithm>
#include <new>

namespace
{
const int kNameId = 49770;
const int kColumnWidthId = 50030;
const int kLineHeightId = 50209;
const int kMinimum = 1, kMaximum = 200;

const EffectParam kParams[] = {
    EffectParam::Int<&FxPixelize::X>("X", kMinimum, kMaximum, 5).Neutral(1).Label(kColumnWidthId),
    EffectParam::Int<&FxPixelize::Y>("Y", kMinimum, kMaximum, 5).Neutral(1).Label(kLineHeightId),
};
const EffectInfo kInfo{kEffectIdPixelize, "Pixelize", 9000, kNameId, kParams};
} // namespace

Effect* FxPixelize::Create()
{
    return new (std::nothrow) FxPixelize();
}

const EffectInfo* FxPixelize::GetInfo() const
{
    return &kInfo;
}

void FxPixelize::LoadPreset(int preset)
{
    if (preset == 0)
    {
        X = 10;
        Y = 10;
    }
}

InternEffectPanel* FxPixelize::CreatePanel()
{
    return new (std::nothrow) TFxPixelizeDlg(this);
}

int FxPixelize::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    // Read once, within the range: the panel may change the members while a preview renders.
    const int cellWidth = std::clamp(X, kMinimum, kMaximum);
    // The lower limit of 1 also keeps the remainders below from dividing by zero.
    const int cellHeight = std::clamp(Y, kMinimum, kMaximum);
    const size_t width = size_t(destination.GetWidth());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    BeginRowProgress(rect);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - rect.top)))
            return kEffectCancelled;
        // The grid belongs to the picture, not to the rectangle: the cell may start left of it or above.
        const uint32_t* cellRow = s + size_t(y - y % cellHeight) * width;
        const uint32_t* sourceRow = s + size_t(y) * width;
        uint32_t* dr = d + size_t(y) * width;
        const unsigned char* mr = m ? m + size_t(y) * width : nullptr;
        int x = rect.left;
        while (x < rect.right)
        {
            // With cells 5 wide and a rectangle starting at x = 7, the first cell begins at 5 and
            // the run covers 7 to 9; the next starts at 10. The end always lies beyond x, so the
            // outer loop advances every time.
            const int cellLeft = x - x % cellWidth;
            const int cellEnd = std::min(cellLeft + cellWidth, rect.right);
            // Read from the source, because the corner may lie outside the rectangle or have been
            // overwritten in the destination already.
            const uint32_t colour = cellRow[cellLeft] & 0x00FFFFFFu;
            for (; x < cellEnd; ++x)
            {
                const uint32_t c = !mr || mr[x] ? colour : sourceRow[x] & 0x00FFFFFFu;
                dr[x] = (dr[x] & 0xFF000000u) | c;
            }
        }
    }
    return kEffectDone;
}
