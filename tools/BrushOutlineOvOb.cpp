#include "BrushOutlineOvOb.h"

#include "OverlayView.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <cmath>

namespace
{

BrushOutlineOvOb::ToolTipHook s_toolTip = nullptr;

} // namespace

void BrushOutlineOvOb::SetToolTipHook(ToolTipHook hook)
{
    s_toolTip = hook;
}

BrushOutlineOvOb::Tip BrushOutlineOvOb::GetToolTip()
{
    Tip tip = s_toolTip ? s_toolTip() : Tip();
    if (tip.size <= 0 || !tip.bits)
        return Tip();
    return tip;
}

GRect BrushOutlineOvOb::OutlineBounds(int tipSize, double zoom, const GPoint& centre)
{
    if (tipSize <= 0 || !(zoom > 0))
        return GRect();
    const int s = tipSize == 1 ? 3 : tipSize + 1;
    const int n = int(std::ceil(s * zoom));
    const int h = n / 2;
    return GRect(centre.x - h, centre.y - h, centre.x - h + n, centre.y - h + n);
}

GRect BrushOutlineOvOb::GetBounds() const
{
    const OverlayView* view = GetView();
    if (!view)
        return GRect();
    return OutlineBounds(GetToolTip().size, view->GetZoom(),
                         view->PictureToWindow(GetPosition().x, GetPosition().y));
}

void BrushOutlineOvOb::Draw(const OverlayDrawContext& context)
{
    const OverlayView* view = GetView();
    const Tip tip = GetToolTip();
    if (!view || !context.target || !tip.bits)
        return;
    DrawOutline(tip, view->GetZoom(), view->PictureToWindow(GetPosition().x, GetPosition().y),
                *context.target, context.origin);
}

void BrushOutlineOvOb::DrawOutline(const Tip& tip, double zoom, const GPoint& centre, PixMapARGB32& target,
                                   const GPoint& origin)
{
    const int n = tip.size;
    if (n <= 0 || !tip.bits || !(zoom > 0))
        return;
    const auto T = [&](int64_t row, int64_t column) { return tip.bits[row * n + column] != 0; };
    // Source pixels per window pixel in 16.16, the scaled tip's side and its half (of the even size).
    const int64_t step = int64_t(65536 / zoom);
    const int64_t S = int64_t(n * zoom);
    const int64_t H = int64_t((n & ~1) * zoom * 0.5);
    if (step <= 0 || S <= 0)
        return;
    // Tip row k and column j lie at window (left + j, top + k), target (left + j - origin.x, ...).
    const int64_t left = int64_t(centre.x) - origin.x - H;
    const int64_t top = int64_t(centre.y) - origin.y - H;
    const int64_t k0 = std::max<int64_t>(0, -top);
    const int64_t k1 = std::min<int64_t>(S, target.GetHeight() - top);
    const int64_t j0 = std::max<int64_t>(0, -left);
    const int64_t j1 = std::min<int64_t>(S, target.GetWidth() - left);
    if (k0 >= k1 || j0 >= j1)
        return;
    for (int64_t k = k0; k < k1; ++k)
    {
        const int64_t fy = k * step;
        const int64_t r = fy >> 16;
        // Whether the walk along the row is inside the tip when it reaches column j0. Each column
        // takes the flag to "its pixel is set" from outside and to "the next one is not cut off"
        // from inside; over a stretch of columns with the same source pixels those answers are the
        // same, so a stretch either fixes the flag, keeps it or flips it once per column.
        bool inside = false;
        for (int64_t j = 0; j < j0;)
        {
            const int64_t fx = j * step;
            const int64_t c = fx >> 16;
            const int64_t c2 = (fx + step) >> 16;
            const int64_t nextC = (((c + 1) << 16) + step - 1) / step;
            const int64_t nextC2 = (((c2 + 1) << 16) + step - 1) / step - 1;
            const int64_t end = std::min({nextC, nextC2, j0});
            const bool set = T(r, c);
            const bool goesOn = !(c2 < n && !T(r, c2));
            if (set == goesOn)
                inside = set;
            else if (set)
                inside ^= ((end - j) & 1) != 0;
            j = end;
        }
        const int y = int(top + k);
        for (int64_t j = j0; j < j1; ++j)
        {
            const int x = int(left + j);
            const int64_t fx = j * step;
            const int64_t c = fx >> 16;
            if (!inside)
            {
                if (T(r, c))
                {
                    if (j == 0 || !T(r, (fx - step) >> 16))
                        target.InvertPixel(x, y);
                    inside = true;
                }
                continue;
            }
            const int64_t c2 = (fx + step) >> 16;
            if (j == S - 1 || k == S - 1)
            {
                target.InvertPixel(x, y);
                if (c2 < n && !T(r, c2))
                    inside = false;
            }
            else if (c2 >= n)
                target.InvertPixel(x, y);
            else if (!T(r, c2))
            {
                target.InvertPixel(x, y);
                inside = false;
            }
            else if (fy - step < 0 || ((fy + step) >> 16) >= n || !T((fy - step) >> 16, c) ||
                     !T((fy + step) >> 16, c))
                target.InvertPixel(x, y);
        }
    }
}
