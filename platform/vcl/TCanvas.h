// The class library's drawing surface: a device context with a pen, a brush and a font. The
// canvas selects them (and the ROP2 mode, text colour and background of the brush) into the DC
// when drawing asks for them, and takes them out again before a changed object frees its old
// handle. A plain canvas draws on a DC it is given (SetHandle) and never frees it; derived
// canvases make their DC on demand (CreateHandle).
#pragma once
#include "AnsiString.h"
#include "TBrush.h"
#include "TColor.h"
#include "TFont.h"
#include "TPen.h"
#include "TRect.h"

#include <memory>
#include <mutex>
#include <span>

class TGraphic;

// Raster operations of CopyRect (BitBlt's codes).
using TCopyMode = DWORD;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

class TCanvas
{
  public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The DC, made when needed, with pen, brush and font selected.
    HDC GetHandle();
    // Draws on another DC from now on (null: none); the old one gets its stock objects back.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return m_dc != nullptr; }

    TPen* GetPen() { return &m_pen; }
    TBrush* GetBrush() { return &m_brush; }
    TFont* GetFont() { return &m_font; }
    void SetPen(const TPen* pen) { m_pen.Assign(*pen); }
    void SetBrush(const TBrush* brush) { m_brush.Assign(*brush); }
    void SetFont(const TFont* font) { m_font.Assign(*font); }
    TCopyMode GetCopyMode() const { return m_copyMode; }
    void SetCopyMode(TCopyMode mode) { m_copyMode = mode; }

    // The DC's current position.
    TPoint GetPenPos();
    void SetPenPos(TPoint p) { MoveTo(p.x, p.y); }

    void MoveTo(int x, int y);
    // A line with the pen, the end point left out; the position moves to it.
    void LineTo(int x, int y);
    // Shapes outlined with the pen and filled with the brush.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
    void Polygon(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    // The rectangle filled, or framed one pixel wide, with the brush.
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);

    // Pixels (x, y): CLR_INVALID read where the DC cannot draw.
    TColor GetPixels(int x, int y);
    void SetPixels(int x, int y, TColor color);

    // Text in the font, its background in the brush (none with bsClear). TextOut moves the
    // position to the text's end; TextRect clips to the rectangle.
    void TextOut(int x, int y, const AnsiString& text);
    void TextRect(const TRect& r, int x, int y, const AnsiString& text);
    TSize TextExtent(const AnsiString& text);
    int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
    int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }

    // The graphic at its own size, or stretched into the rectangle. Nothing for null or empty.
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    // The source rectangle of the canvas stretched into dest through CopyMode.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

    // The part of the DC drawing reaches, logical coordinates.
    TRect GetClipRect();

    // Serialises drawing between threads.
    void Lock();
    void Unlock();
    bool TryLock();
    int GetLockCount() const { return m_lockCount; }

    // Takes pen, brush and font out of the DC; drawing selects them again.
    void Refresh();

  protected:
    // Derived canvases make their DC here (SetHandle); the plain canvas has none to make.
    virtual void CreateHandle() {}

    enum State : unsigned
    {
        csHandleValid = 1,
        csPenValid = 2,
        csBrushValid = 4,
        csFontValid = 8,
    };
    // Makes sure of the DC and the objects named. False when there is no DC.
    bool RequiredState(unsigned state);
    void DeselectHandles();

  private:
    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
    TCopyMode m_copyMode = cmSrcCopy;
    HDC m_dc = nullptr;
    unsigned m_state = 0;
    std::recursive_mutex m_lock;
    int m_lockCount = 0;
};
