/*
 * Does the arithmetic of integer rectangles: setting, testing, moving, intersecting, joining and
 * subtracting. One helper decides what is empty for IsRectEmpty and the combining functions, and
 * SubtractRect uses IntersectRect to see whether there is anything to cut. The combining functions
 * work out their result before writing it, so the destination may be one of the sources.
 */
#include "rect.h"

#include <algorithm>

namespace
{

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (!lprc)
        return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc)
{
    return SetRect(lprc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
    if (!lprcDst || !lprcSrc)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* lprc)
{
    return !lprc || Empty(*lprc);
}

// From 0 to 10, x = 9 is inside and x = 10 is not, so rectangles that share an edge never both
// hold a point on it.
BOOL PtInRect(const RECT* lprc, POINT pt)
{
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

// Each side moves, so the width changes by twice dx. Shrinking can cross the edges: 0 to 10 with
// dx = -6 becomes 6 to 4, which counts as empty.
BOOL InflateRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

// Compares edges, not areas: two empty rectangles at different places are unequal.
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2)
{
    return lprc1 && lprc2 && lprc1->left == lprc2->left && lprc1->top == lprc2->top &&
           lprc1->right == lprc2->right && lprc1->bottom == lprc2->bottom;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst || !lprcSrc1 || !lprcSrc2)
        return FALSE;
    // Rectangles that merely touch have nothing in common: 0 to 10 and 10 to 20 give 10 to 10,
    // which is empty.
    const RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
                 std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
    if (Empty(*lprcSrc1) || Empty(*lprcSrc2) || Empty(r))
    {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst || !lprcSrc1 || !lprcSrc2)
        return FALSE;
    const bool e1 = Empty(*lprcSrc1), e2 = Empty(*lprcSrc2);
    if (e1 && e2)
    {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty rectangle must not take part, since its coordinates would still stretch the result,
    // an all-zero one as far as the origin.
    if (e1 || e2)
    {
        *lprcDst = e1 ? *lprcSrc2 : *lprcSrc1;
        return TRUE;
    }
    *lprcDst = RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                    std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
    return TRUE;
}

BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst || !lprcSrc1 || !lprcSrc2)
        return FALSE;
    const RECT a = *lprcSrc1, b = *lprcSrc2;
    RECT r = a;
    if (Empty(a))
    {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    RECT common;
    if (IntersectRect(&common, &a, &b))
    {
        // Taking rows 0 to 4 from a 10 × 10 rectangle across its full width leaves rows 4 to 10.
        // Rows 4 to 6 would leave two pieces, so neither branch below applies and the rectangle
        // stays whole.
        const bool spansX = b.left <= a.left && b.right >= a.right;
        const bool spansY = b.top <= a.top && b.bottom >= a.bottom;
        if (spansX && spansY)
            r = RECT{0, 0, 0, 0};
        else if (spansX)
        {
            if (b.top <= a.top)
                r.top = b.bottom;
            else if (b.bottom >= a.bottom)
                r.bottom = b.top;
        }
        else if (spansY)
        {
            if (b.left <= a.left)
                r.left = b.right;
            else if (b.right >= a.right)
                r.right = b.left;
        }
    }
    *lprcDst = r;
    return Empty(r) ? FALSE : TRUE;
}
