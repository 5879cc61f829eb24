/*
 * Averages a rectangle around each pixel with running sums instead of adding up the whole window
 * every time. Render keeps one sum per column and channel over the window's rows, and moves down
 * by subtracting the rows that leave and adding those that enter. Within a row it slides a total
 * over these column sums in the same way. The total is divided by the number of cells counted,
 * which shrinks where the window is cut. Masked-out pixels take the source colour, and the
 * destination's top byte stays.
 */
#include "FxBlur.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxBlurDlg.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
const int kNameId = 50176;
const int kHorizontalId = 49582;
const int kVerticalId = 50144;

const EffectParam kParams[] = {
    EffectParam::Int<&FxBlur::X>("X", 0, FxBlur::kMaxRadius, 2).Neutral(0).Label(kHorizontalId),
    EffectParam::Int<&FxBlur::Y>("Y", 0, FxBlur::kMaxRadius, 2).Neutral(0).Label(kVerticalId),
};
const EffectInfo kInfo{kEffectIdBlur, "Blur", 12000, kNameId, kParams};
} // namespace

Effect* FxBlur::Create()
{
    return new (std::nothrow) FxBlur();
}

const EffectInfo* FxBlur::GetInfo() const
{
    return &kInfo;
}

std::pair<int, int> FxBlur::GetMargin(const GPoint*)
{
    // The margin is the window's reach to each side, clamped exactly as Render clamps the radii;
    // the two must stay in step.
    return {std::clamp(X, 0, kMaxRadius), std::clamp(Y, 0, kMaxRadius)};
}

void FxBlur::LoadPreset(int preset)
{
    if (preset == 0)
    {
        X = 3;
        Y = 3;
    }
}

InternEffectPanel* FxBlur::CreatePanel()
{
    return new (std::nothrow) TFxBlurDlg(this);
}

int FxBlur::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                   const PixChannel* mask)
{
    // Read once: the panel may change the members while a preview renders.
    const int rx = std::clamp(X, 0, kMaxRadius);
    const int ry = std::clamp(Y, 0, kMaxRadius);
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const GRect area(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                     std::min(rect.bottom, height));
    if (area.left >= area.right || area.top >= area.bottom)
        return kEffectDone;

    // Tall windows cost more per pixel, so they report progress for smaller rectangles.
    const long long progressArea = kProgressArea / ((ry + 1) / 5 + 1);
    // A vertical radius of 63 divides the threshold by 64 / 5 + 1 = 13. A single row is left out
    // below because its progress range would be 0.
    const long long pixels = (long long)(area.right - area.left) * (area.bottom - area.top);
    if (pixels > progressArea && area.bottom - area.top > 1)
        ProgressBegin(unsigned(area.bottom - area.top - 1));

    // Column sums over the window's rows, for every column a pixel of the rectangle can reach.
    const int first = std::max(area.left - rx, 0);
    const int last = std::min(area.right - 1 + rx, width - 1);
    const size_t span = size_t(last - first + 1);
    std::vector<int> sumB(span), sumG(span), sumR(span);

    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    // Adds a picture row to the column sums, or takes it out again with sign -1. Every row added
    // must later be subtracted once or cleared by the reset, or the sums drift.
    auto addRow = [&](int row, int sign)
    {
        const uint32_t* sr = s + size_t(row) * size_t(width) + first;
        for (size_t c = 0; c < span; ++c)
        {
            const uint32_t p = sr[c];
            sumB[c] += sign * int(p & 0xFF);
            sumG[c] += sign * int(p >> 8 & 0xFF);
            sumR[c] += sign * int(p >> 16 & 0xFF);
        }
    };

    // An empty range, so the first row takes the reset branch below and starts its sums at y0.
    int top = 0, bottom = -1; // the rows summed, inclusive
    for (int y = area.top; y < area.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - area.top)))
            return kEffectCancelled;
        const int y0 = std::max(y - ry, 0), y1 = std::min(y + ry, height - 1);
        if (y0 > bottom || y1 < top)
        {
            std::fill(sumB.begin(), sumB.end(), 0);
            std::fill(sumG.begin(), sumG.end(), 0);
            std::fill(sumR.begin(), sumR.end(), 0);
            top = y0;
            bottom = y0 - 1;
        }
        // After the first row, y0 and y1 each advance by at most one, so a step down costs at most
        // one row out and one in.
        for (; top < y0; ++top)
            addRow(top, -1);
        for (; bottom < y1; ++bottom)
            addRow(bottom + 1, 1);
        const int rows = y1 - y0 + 1;

        // The first pixel's window, then one column out and one in per step; columns beyond the
        // right edge are the last column again.
        const int x = area.left;
        // At most 127 * 127 cells of 255 are added, about 4.1 million, so int is wide enough.
        int b = 0, g = 0, r = 0;
        for (int c = x - rx; c <= x + rx; ++c)
        {
            if (c < 0)
                continue;
            const size_t i = size_t(std::min(c, width - 1) - first);
            b += sumB[i];
            g += sumG[i];
            r += sumR[i];
        }
        const size_t row = size_t(y) * size_t(width);
        for (int px = area.left;;)
        {
            // Cut at the left but not at the right, to match the columns really summed: with rx =
            // 2, pixel 0 counts 3 columns, while the last pixel counts 5, the last column three
            // times.
            const int columns = px + rx - std::max(px - rx, 0) + 1;
            const int count = columns * rows;
            const size_t i = row + size_t(px);
            uint32_t colour = s[i];
            if (!m || m[i])
                colour = uint32_t(r / count) << 16 | uint32_t(g / count) << 8 | uint32_t(b / count);
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
            // Leaving before the slide matters: the next column in could lie past the end of the
            // column sums.
            if (++px >= area.right)
                break;
            const int out = px - rx - 1;
            // Columns left of the picture were never added, so there is nothing to take out.
            if (out >= 0)
            {
                const size_t o = size_t(std::min(out, width - 1) - first);
                b -= sumB[o];
                g -= sumG[o];
                r -= sumR[o];
            }
            const size_t in = size_t(std::min(px + rx, width - 1) - first);
            b += sumB[in];
            g += sumG[in];
            r += sumR[in];
        }
    }
    return kEffectDone;
}
