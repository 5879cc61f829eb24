/*
 * Maps image list handles to objects per thread and builds a list from a bitmap resource. An
 * attached object sits in the permanent map, which FromHandle asks before the temporary one; it
 * makes a new temporary object only when both miss. The resource form of Create loads the bitmap,
 * makes and attaches a list of the same height, then adds the strip to it.
 */
#include "CImageList.h"

#include "AfxGlobals.h"
#include "AfxModuleState.h"
#include "CDC.h"

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList)
{
    if (!hImageList)
        return nullptr;
    auto& map = afx::ThreadState().imageLists;
    if (CImageList* p = map.LookupPermanent(hImageList))
        return p;
    if (CImageList* p = map.LookupTemporary(hImageList))
        return p;
    auto* temp = new CImageList;
    temp->m_hImageList = hImageList;
    map.temporary[hImageList] = temp;
    return temp;
}

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST hImageList)
{
    return afx::ThreadState().imageLists.LookupPermanent(hImageList);
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // Refuses null, an object that still holds a list, and a list that already has a permanent
    // object.
    if (!hImageList || m_hImageList || FromHandlePermanent(hImageList))
        return FALSE;
    auto& map = afx::ThreadState().imageLists;
    // A temporary object of the same list gives way to the permanent one.
    auto it = map.temporary.find(hImageList);
    if (it != map.temporary.end())
    {
        // Cleared first, because the destructor would otherwise destroy the list that is being
        // attached.
        it->second->m_hImageList = nullptr;
        delete it->second;
        map.temporary.erase(it);
    }
    m_hImageList = hImageList;
    map.permanent[hImageList] = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    if (h)
    {
        auto& map = afx::ThreadState().imageLists;
        auto it = map.permanent.find(h);
        if (it != map.permanent.end() && it->second == this)
            map.permanent.erase(it);
    }
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmapID))
        return FALSE;
    const CSize size = bitmap.GetBitmapDimension();
    if (cx <= 0 || size.cx <= 0)
        return FALSE;
    // The strip's width gives the first capacity: 64 pixels cut 16 wide make 4 images.
    if (!Create(cx, size.cy, ILC_COLOR32 | ILC_MASK, size.cx / cx, nGrow))
        return FALSE;
    return Add(&bitmap, crMask) >= 0;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return pDC ? ::ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle) : FALSE;
}
