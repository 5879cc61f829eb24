/*
 * Ties GDI handles to wrapper objects through a map kept per thread, with one part for owners and
 * one for temporaries. Attach enters the wrapper in the permanent part, Detach takes it out, and
 * DeleteObject goes through Detach so that the entry is gone before GDI frees the handle and may
 * reuse its value. FromHandle asks the permanent part first, so an owner wins over a temporary.
 */
#include "CGdiObject.h"

#include "AfxModuleState.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
    auto& map = afx::ThreadState().gdiObjects;
    if (CGdiObject* p = map.LookupPermanent(hObject))
        return p;
    if (CGdiObject* p = map.LookupTemporary(hObject))
        return p;
    auto* temp = new CGdiObject;
    temp->m_hObject = hObject;
    map.temporary[hObject] = temp;
    return temp;
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Null leaves the held object as it is.
    if (!hObject)
        return FALSE;
    DeleteObject();
    m_hObject = hObject;
    afx::ThreadState().gdiObjects.permanent[hObject] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h)
    {
        auto& map = afx::ThreadState().gdiObjects.permanent;
        auto it = map.find(h);
        // The entry may belong to another wrapper of the same handle, and then it must stay.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    HGDIOBJ h = Detach();
    return h ? ::DeleteObject(h) : FALSE;
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObjectA(m_hObject, nCount, lpObject);
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    HGDIOBJ h = ::GetStockObject(nIndex);
    if (!h)
        return FALSE;
    // A stock object is never deleted: it is held, not attached.
    DeleteObject();
    m_hObject = h;
    return TRUE;
}
