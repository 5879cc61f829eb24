// Rubber bands: lines, rectangles and ellipses drawn by inverting pixels.
#include "PixMapARGB32.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// The XOR flips all 32 bits, so inverting a pixel twice restores it. Erasing a band is therefore
// drawing it again, and a pixel hit twice within one shape disappears. Points outside the map are
// dropped.
void PixMapARGB32::InvertPixel(int x, int y)
{
    if (GetBits() && x >= 0 && y >= 0 && x < m_size.x && y < m_size.y)
        *GetPixelPtr(x, y) ^= 0xFFFFFFFFu;
}

void PixMapARGB32::DrawLine(const GRect& rect)
{
    DrawLine(rect.left, rect.top, rect.right, rect.bottom);
}

void PixMapARGB32::DrawLine(const GPoint& from, const GPoint& to)
{
    DrawLine(from.x, from.y, to.x, to.y);
}

// Half-open: the start pixel is inverted and the end pixel is not, so lines joined end to end do
// not cancel their shared point.
void PixMapARGB32::DrawLine(int x0, int y0, int x1, int y1)
{
    const int w = m_size.x, h = m_size.y;
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= w && x1 >= w) || (y0 >= h && y1 >= h))
        return;
    // 16.16 fixed point in 64 bits: coordinates beyond 32767 must not overflow the accumulator.
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const bool alongX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // Main axis a (x or y), cross axis b; only the steps that fall inside the map are walked, each
    // accumulator computed directly from its step count (the same integers as stepping).
    const int64_t a0 = alongX ? x0 : y0, a1 = alongX ? x1 : y1;
    const int64_t b0 = alongX ? y0 : x0;
    const int64_t da = alongX ? dx : dy, db = alongX ? dy : dx;
    const int64_t extent = alongX ? w : h;
    // The main axis is the longer one, so zero here means both ends coincide. Such a line draws
    // nothing, and the division below is protected.
    if (da == 0)
        return;
    // From (0,0) to (3,2) the step is 131072 / 3 = 43690. With the half added to base, the cross
    // values for x = 0, 1, 2 are 0, 1, 1.
    const int64_t step = db * 65536 / da;
    const int64_t base = b0 * 65536 + 32768;
    auto plot = [&](int64_t a, int64_t acc)
    {
        const int64_t b = acc >> 16;
        if (b < INT_MIN || b > INT_MAX)
            return;
        if (alongX)
            InvertPixel(static_cast<int>(a), static_cast<int>(b));
        else
            InvertPixel(static_cast<int>(b), static_cast<int>(a));
    };
    if (da > 0)
    {
        for (int64_t a = std::max<int64_t>(a0, 0), end = std::min(a1, extent); a < end; ++a)
            plot(a, base + (a - a0) * step);
    }
    else
    {
        // Walking down, the end is still left out. Limiting it to -1 rather than 0 keeps pixel 0
        // of a line that leaves the map.
        for (int64_t a = std::min<int64_t>(a0, extent - 1), end = std::max<int64_t>(a1, -1); a > end; --a)
            plot(a, base - (a0 - a) * step);
    }
}

// Right and bottom are exclusive. The four edges run head to tail, each omitting its end, so every
// corner is inverted once: a 4 by 3 box takes 3 + 2 + 3 + 2 = 10 pixels.
void PixMapARGB32::DrawRect(const GRect& rect)
{
    const GRect r = rect.Normalized();
    if (r.left == r.right || r.top == r.bottom)
        return;
    // In a box one pixel wide the left and right edges coincide and would cancel each other, so a
    // single line is drawn. The same holds for height below.
    if (int64_t(r.right) - r.left == 1)
    {
        DrawLine(r.left, r.top, r.left, r.bottom);
        return;
    }
    if (int64_t(r.bottom) - r.top == 1)
    {
        DrawLine(r.left, r.top, r.right, r.top);
        return;
    }
    DrawLine(r.left, r.top, r.right - 1, r.top);
    DrawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    DrawLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    DrawLine(r.left, r.bottom - 1, r.left, r.top);
}

void PixMapARGB32::DrawEllipse(const GRect& rect)
{
    const GRect r = rect.Normalized();
    // 64-bit geometry and 128-bit decision terms: the squares of large radii overflow 64 bits.
    using Wide = __int128;
    const int64_t rx = (int64_t(r.right) - r.left) / 2 - 1;
    const int64_t ry = (int64_t(r.bottom) - r.top) / 2 - 1;
    const int64_t cx = (int64_t(r.left) + r.right) / 2;
    const int64_t cy = (int64_t(r.top) + r.bottom) / 2;
    auto invert = [this](int64_t x, int64_t y)
    {
        if (x >= 0 && y >= 0 && x < m_size.x && y < m_size.y)
            InvertPixel(static_cast<int>(x), static_cast<int>(y));
    };
    // The poles are drawn before the loop, because at x = 0 the mirrored pair is one pixel and
    // would cancel.
    invert(cx, cy - ry);
    invert(cx, cy + ry);
    const Wide a = Wide(rx) * rx, b = Wide(ry) * ry;
    int64_t x = 0, y = ry;
    // With F = b*x*x + a*y*y - a*b, d1 is F(x+1, y) + F(x+1, y-1) and d2 is F(x, y-1) + F(x+1,
    // y-1). Negative d1 steps sideways, otherwise negative d2 steps diagonally, otherwise the step
    // is down. Radii of 4 start with d1 = -80, giving (1,4) and then (2,3).
    Wide d1 = (1 - 2 * Wide(ry)) * a + 2 * b;
    Wide d2 = b - 2 * a * (2 * Wide(ry) - 1);
    do
    {
        if (d1 < 0)
        {
            d1 += 2 * b * (2 * Wide(x) + 3);
            d2 += 4 * b * (Wide(x) + 1);
            ++x;
        }
        else if (d2 < 0)
        {
            d1 += 2 * b * (2 * Wide(x) + 3) - 4 * a * (Wide(y) - 1);
            d2 += 4 * b * (Wide(x) + 1) - 2 * a * (2 * Wide(y) - 3);
            ++x;
            --y;
        }
        else
        {
            d1 -= 4 * a * (Wide(y) - 1);
            d2 -= 2 * a * (2 * Wide(y) - 3);
            --y;
        }
        invert(cx - x, cy - y);
        invert(cx + x, cy - y);
        // On the centre row the upper and lower halves meet, and a second inversion would undo the
        // first.
        if (y != 0)
        {
            invert(cx - x, cy + y);
            invert(cx + x, cy + y);
        }
    } while (y > 0);
}
