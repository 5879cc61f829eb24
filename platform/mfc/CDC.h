// A device context. SelectObject gives back the object that was selected before (a temporary one
// when the program holds no object for it). CDC objects made by FromHandle are temporary and freed
// at idle; a CDC made by the program owns its handle and deletes it (CreateCompatibleDC) unless it
// was attached and detached again.
#pragma once
#include "CBitmap.h"
#include "CBrush.h"
#include "CFont.h"
#include "CPen.h"
#include "CRect.h"
#include "CRgn.h"
#include "CString.h"

// Wraps an HDC in mostly inline calls that forward to the GDI function of the same name. The typed
// SelectObject overloads for pens, brushes, fonts and bitmaps funnel into the CGdiObject one.
// Setters hand back the previous value, so that a caller can change the DC, draw, and put the old
// state back. Calls act on m_hDC, which stays null until a handle is attached or created.
class CWnd;

class CDC : public CObject
{
    DECLARE_DYNCREATE(CDC)
  public:
    CDC() = default;
    ~CDC() override;

    HDC m_hDC = nullptr;
    // Kept equal to m_hDC by Attach, Detach and FromHandle. The queries in this class read m_hDC,
    // not this handle.
    HDC m_hAttribDC = nullptr;
    // Lets a CDC stand where GDI expects an HDC. Ownership does not move with it.
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    static CDC* PASCAL FromHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    // The result is the saved level to give to RestoreDC, or 0 on failure.
    int SaveDC() { return ::SaveDC(m_hDC); }
    // A positive value names a level from SaveDC and also drops the levels saved after it. A
    // negative one counts back, so -1 undoes the latest SaveDC.
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    CWnd* GetWindow() const;

    CGdiObject* SelectObject(CGdiObject* pObject);
    // The inner cast picks the CGdiObject overload; without it the call would choose this same
    // function and never end. The outer cast is unchecked and relies on GDI returning an object of
    // the kind that was selected. Keep the result and select it back before the new pen is
    // deleted.
    CPen* SelectObject(CPen* pPen)
    {
        return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pPen)));
    }
    CBrush* SelectObject(CBrush* pBrush)
    {
        return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(pBrush)));
    }
    CFont* SelectObject(CFont* pFont)
    {
        return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(pFont)));
    }
    // GDI takes a bitmap only into a memory DC, and into one DC at a time; otherwise the result is
    // null.
    CBitmap* SelectObject(CBitmap* pBitmap)
    {
        return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(pBitmap)));
    }
    // Sets the clip region, so there is no previous object to return, only the region's kind or
    // ERROR. GDI copies the region, and the CRgn may be deleted afterwards. Null is an error here,
    // whereas SelectClipRgn takes it to mean no clipping.
    int SelectObject(CRgn* pRgn)
    {
        return pRgn ? ::SelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject)) : ERROR;
    }
    CGdiObject* SelectStockObject(int nIndex);
    CFont* GetCurrentFont() const
    {
        return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
    }
    CBitmap* GetCurrentBitmap() const
    {
        return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
    }

    // Returns the colour in use before, or CLR_INVALID on failure.
    COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    // Returns the previous origin. The point starts zeroed, so a failed call gives (0, 0).
    CPoint SetViewportOrg(int x, int y)
    {
        POINT p{};
        ::SetViewportOrgEx(m_hDC, x, y, &p);
        return p;
    }
    CPoint SetWindowOrg(int x, int y)
    {
        POINT p{};
        ::SetWindowOrgEx(m_hDC, x, y, &p);
        return p;
    }

    // Returns the previous pen position, which LineTo would have started from.
    CPoint MoveTo(int x, int y)
    {
        POINT p{};
        ::MoveToEx(m_hDC, x, y, &p);
        return p;
    }
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // The end point itself is not drawn: from (0, 0), LineTo(5, 0) paints x = 0 to 4. The position
    // still moves to the end point, so chained lines join.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    // Outlines with the current pen and fills with the current brush. The right and bottom edges
    // are excluded: 0, 0, 10, 10 covers pixels 0 to 9.
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT lpRect)
    {
        return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // x3 and y3 are the width and height of the ellipse that rounds the corners, not a point.
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
    {
        return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
    }
    // Closes the figure from the last point to the first and fills it; Polyline does neither.
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    // Uses the given brush, not the selected one. The pointer is read directly and must not be
    // null.
    void FillRect(LPCRECT lpRect, CBrush* pBrush)
    {
        ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->m_hObject));
    }
    // Draws a border one logical unit wide with the brush; the selected pen plays no part.
    void FrameRect(LPCRECT lpRect, CBrush* pBrush)
    {
        ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->m_hObject));
    }
    // Inverting the same rectangle twice restores the picture.
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
    // Drawn by XOR, so a second call with the same rectangle erases it. Paint over it in between
    // and the second call leaves marks.
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    // Returns the colour really set, which may be an approximation of crColor.
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush)
    {
        return ::FillRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject), static_cast<HBRUSH>(pBrush->m_hObject));
    }

    // The source may be null for raster operations that read no source, such as PATCOPY or
    // BLACKNESS.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
    {
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
    }
    // Source and destination widths of opposite sign mirror the picture left to right; heights do
    // the same top to bottom.
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop)
    {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                            nSrcWidth, nSrcHeight, dwRop);
    }
    // Combines the selected brush with what is already there, as dwRop says.
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
    {
        return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
    }

    BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount)
    {
        return ::TextOutA(m_hDC, x, y, lpszString, nCount);
    }
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount,
                    LPINT lpDxWidths)
    {
        return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    }
    // With DT_CALCRECT nothing is drawn and lpRect receives the size needed. An nCount of -1 means
    // the text ends at its null.
    int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
    {
        return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
    }
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
    {
        return DrawText(str, str.GetLength(), lpRect, nFormat);
    }
    // Measures with the font selected at the time, so select the drawing font first.
    CSize GetTextExtent(LPCSTR lpszString, int nCount) const
    {
        SIZE s{};
        ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
        return s;
    }
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hDC, lpMetrics); }

    int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
    // Null removes the clip region, so drawing is no longer limited by it.
    int SelectClipRgn(CRgn* pRgn)
    {
        return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr);
    }
    // Can only shrink the clip area. To widen it again, bracket the call with SaveDC and
    // RestoreDC.
    int IntersectClipRect(int x1, int y1, int x2, int y2)
    {
        return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
    }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
    // Converts the points in place, using the mapping mode and origins set at that moment.
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }

  protected:
    // Whether the handle is the DC's own (deleted with it), or borrowed (released by a subclass).
    bool m_bOwnsDC = false;
};
