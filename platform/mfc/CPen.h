// A GDI pen.
#pragma once
#include "CGdiObject.h"

// Wraps pen creation, handing each new handle to the base class through Attach.
class CPen : public CGdiObject
{
  public:
    CPen() = default;
    // The result of CreatePen is dropped here; default construction followed by CreatePen tells
    // the caller of a failure.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    static CPen* PASCAL FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
    {
        return Attach(::CreatePen(nPenStyle, nWidth, crColor));
    }
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
};
