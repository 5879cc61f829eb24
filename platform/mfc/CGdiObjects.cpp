// The few members of the GDI wrappers that need more than their headers.
#include "CBitmap.h"
#include "CBrush.h"
#include "CDC.h"
#include "CFont.h"

#include "AfxGlobals.h"

#include <cstdio>
#include <cstdlib>

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return pBitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject))) : FALSE;
}

// The size travels to CreatePointFontIndirect in lfHeight, still in tenths of a point.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    // A longer name is cut to the 31 characters that fit before the terminator; null leaves the
    // name empty.
    if (lpszFaceName)
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", lpszFaceName);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC)
{
    if (!lpLogFont)
        return FALSE;
    // A copy, so that the caller's structure keeps its height in tenths of a point.
    LOGFONTA lf = *lpLogFont;
    HDC dc = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    // Tenths of a point to logical units: the point size times the DC's pixels per inch over 720.
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    // Adding 360, half of 720, rounds to the nearest unit: 120 tenths at 96 dpi give 11880 / 720 =
    // 16, stored as -16. The minus sign asks GDI for the character height rather than the cell
    // height.
    lf.lfHeight =
        -static_cast<LONG>((static_cast<long long>(std::abs(lpLogFont->lfHeight)) * dpi + 360) / 720);
    // Only the screen DC taken above is given back; the caller's stays its own.
    if (!pDC)
        ::ReleaseDC(nullptr, dc);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

CSize CBitmap::GetBitmapDimension() const
{
    BITMAP bm{};
    if (!::GetObjectA(m_hObject, sizeof bm, &bm))
        return CSize();
    return CSize(bm.bmWidth, bm.bmHeight);
}
