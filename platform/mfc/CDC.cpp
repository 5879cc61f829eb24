/*
 * Ties CDC objects to device context handles through per-thread maps and adds the drawing helpers
 * that need more than one GDI call. Attach enters an object in the permanent map and Detach
 * removes it; FromHandle looks there first, then among the temporary wrappers. Only
 * CreateCompatibleDC marks a handle as owned here, and DeleteDC frees only owned handles.
 */
#include "CDC.h"

#include "AfxModuleState.h"
#include "CWnd.h"

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::~CDC()
{
    if (m_hDC && m_bOwnsDC)
        DeleteDC();
    else
        Detach();
}

CDC* PASCAL CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    auto& map = afx::ThreadState().dcs;
    if (CDC* p = map.LookupPermanent(hDC))
        return p;
    if (CDC* p = map.LookupTemporary(hDC))
        return p;
    auto* temp = new CDC;
    temp->m_hDC = temp->m_hAttribDC = hDC;
    map.temporary[hDC] = temp;
    return temp;
}

BOOL CDC::Attach(HDC hDC)
{
    if (!hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    afx::ThreadState().dcs.permanent[hDC] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h)
    {
        auto& map = afx::ThreadState().dcs.permanent;
        auto it = map.find(h);
        // Another CDC may have attached the same handle since; its entry must stay.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    m_bOwnsDC = false;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // A null pDC asks for a memory DC that matches the screen.
    HDC h = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
    if (!Attach(h))
        return FALSE;
    m_bOwnsDC = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    // Read before Detach, which resets the flag.
    const bool owned = m_bOwnsDC;
    HDC h = Detach();
    // A borrowed handle is let go but not deleted, and the answer is then FALSE.
    return h && owned ? ::DeleteDC(h) : FALSE;
}

CWnd* CDC::GetWindow() const
{
    return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject || !m_hDC)
        return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, pObject->m_hObject);
    return old ? CGdiObject::FromHandle(old) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ stock = ::GetStockObject(nIndex);
    if (!stock || !m_hDC)
        return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, stock);
    return old ? CGdiObject::FromHandle(old) : nullptr;
}

// An opaque text call with no text fills the rectangle without a brush. The DC's background colour
// stays set to clr afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (!lpRect)
        return;
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
               clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // A width of -1 makes the strip reach back from the outer edge. With x = 10 and cx = 5 it
    // spans 15 to 14, which is column 14, the last one inside. The top and left strips stop one
    // pixel short, so the shared corners take clrBottomRight.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}
