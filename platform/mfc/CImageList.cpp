#include "CImageList.h"

#include "AfxGlobals.h"
#include "CDC.h"

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmapID))
        return FALSE;
    const CSize size = bitmap.GetBitmapDimension();
    if (cx <= 0 || size.cx <= 0)
        return FALSE;
    if (!Create(cx, size.cy, ILC_COLOR32 | ILC_MASK, size.cx / cx, nGrow))
        return FALSE;
    return Add(&bitmap, crMask) >= 0;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return pDC ? ::ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle) : FALSE;
}
