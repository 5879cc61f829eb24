// Rectangle helpers of the window system. A rectangle is empty when its right edge is not right
// of its left edge or its bottom edge not below its top edge; the right and bottom edges lie
// outside it. Every function fails (FALSE) for a null pointer.
#pragma once
#include "wintypes.h"

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL SetRectEmpty(LPRECT lprc);
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
// TRUE for an empty rectangle, and for a null pointer.
BOOL IsRectEmpty(const RECT* lprc);
BOOL PtInRect(const RECT* lprc, POINT pt);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
// Negative amounts shrink the rectangle.
BOOL InflateRect(LPRECT lprc, int dx, int dy);
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);
// The common part; when there is none the result is set empty (all zero) and FALSE returned.
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// The smallest rectangle holding both, leaving out empty ones; FALSE (and an empty result) when
// both are empty.
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// The first rectangle without the second, where that is again a rectangle: the second must span
// the first completely in one direction and cover one of its ends in the other; otherwise the
// result is the first rectangle unchanged. FALSE when the result is empty.
BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
