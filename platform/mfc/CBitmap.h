// A GDI bitmap.
#pragma once
#include "CGdiObject.h"
#include "CSize.h"

// Wraps an HBITMAP in the handle that CGdiObject keeps, with the create call passing its new
// handle to Attach.
class CDC;

class CBitmap : public CGdiObject
{
  public:
    CBitmap() = default;
    static CBitmap* PASCAL FromHandle(HBITMAP hBitmap)
    {
        // The cast checks nothing, so the handle must really be a bitmap's; the object may be a
        // temporary one and must not be kept.
        return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap));
    }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    // From the bitmap resources of the calling module.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
    CSize GetBitmapDimension() const;
};
