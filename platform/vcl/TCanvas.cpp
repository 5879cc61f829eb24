/*
 * Draws on a DC with a pen, brush and font that are selected only when an operation needs them.
 * Each drawing method names what it needs to RequiredState, which gets a DC if there is none,
 * selects what m_state does not yet mark as valid and records it. A change to a tool clears its
 * bit through OnChange, so the next drawing call selects the new object. DeselectHandles puts
 * stock objects back, which has to happen before the DC is swapped or the tools are destroyed.
 */
#include "TCanvas.h"

#include "TGraphic.h"

#include <vector>

TCanvas::TCanvas()
{
    // A changed object must leave the DC before it frees its old handle.
    m_pen.OnChange = [this]
    {
        // The stock pen pushes the canvas's own pen out of the DC; clearing the bit below makes
        // the next use select the new one.
        if (m_dc && (m_state & csPenValid))
            SelectObject(m_dc, GetStockObject(BLACK_PEN));
        m_state &= ~unsigned(csPenValid);
    };
    m_brush.OnChange = [this]
    {
        if (m_dc && (m_state & csBrushValid))
            SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
        m_state &= ~unsigned(csBrushValid);
    };
    m_font.OnChange = [this]
    {
        if (m_dc && (m_state & csFontValid))
            SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
        m_state &= ~unsigned(csFontValid);
    };
}

TCanvas::~TCanvas()
{
    // The tools are members and are destroyed after this body, so their objects must be out of the
    // DC by now.
    DeselectHandles();
    m_pen.OnChange = nullptr;
    m_brush.OnChange = nullptr;
    m_font.OnChange = nullptr;
}

void TCanvas::DeselectHandles()
{
    if (m_dc && (m_state & (csPenValid | csBrushValid | csFontValid)))
    {
        SelectObject(m_dc, GetStockObject(BLACK_PEN));
        SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
        SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
    }
    // Clears the tool bits but keeps csHandleValid, as the DC itself stays attached.
    m_state &= ~unsigned(csPenValid | csBrushValid | csFontValid);
}

void TCanvas::SetHandle(HDC dc)
{
    if (dc == m_dc)
        return;
    // Must run while m_dc is still the old DC, or that one would keep the canvas's objects
    // selected. The old DC is not freed here.
    DeselectHandles();
    m_dc = dc;
    m_state = dc ? unsigned(csHandleValid) : 0u;
}

bool TCanvas::RequiredState(unsigned state)
{
    if (!m_dc)
        CreateHandle();
    if (!m_dc)
        return false;
    // Taken after CreateHandle, since attaching a DC through SetHandle resets m_state. If pen and
    // brush are asked for and only the pen is valid, just the brush bit is left.
    unsigned missing = state & ~m_state;
    if (missing & csPenValid)
    {
        SelectObject(m_dc, m_pen.GetHandle());
        SetROP2(m_dc, m_pen.Rop2());
    }
    if (missing & csBrushValid)
    {
        SelectObject(m_dc, m_brush.GetHandle());
        // Hatched brushes and text draw their background in the brush colour only when solid.
        COLORREF c = ColorToRGB(m_brush.GetColor());
        if (m_brush.GetStyle() == bsSolid)
        {
            SetBkColor(m_dc, c);
            SetBkMode(m_dc, OPAQUE);
        }
        else
        {
            // The inverted colour keeps a hatch's background distinct from its lines; red 0x0000FF
            // gives 0xFFFF00. The mask clears the top byte, which is not part of an RGB value.
            SetBkColor(m_dc, ~c & 0xFFFFFF);
            SetBkMode(m_dc, TRANSPARENT);
        }
    }
    if (missing & csFontValid)
    {
        SelectObject(m_dc, m_font.GetHandle());
        SetTextColor(m_dc, ColorToRGB(m_font.GetColor()));
    }
    m_state |= state | csHandleValid;
    return true;
}

HDC TCanvas::GetHandle()
{
    // Selects all three tools so that direct GDI calls on the returned DC use the canvas's
    // settings. The result is null when no DC could be had.
    RequiredState(csHandleValid | csPenValid | csBrushValid | csFontValid);
    return m_dc;
}

TPoint TCanvas::GetPenPos()
{
    POINT p{0, 0};
    if (RequiredState(csHandleValid))
        GetCurrentPositionEx(m_dc, &p);
    return TPoint(p);
}

void TCanvas::MoveTo(int x, int y)
{
    if (RequiredState(csHandleValid))
        MoveToEx(m_dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    // The brush is needed as well because its step sets the background colour and mode, which
    // decide how the gaps of a dashed pen look.
    if (RequiredState(csHandleValid | csPenValid | csBrushValid))
        ::LineTo(m_dc, x, y);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (RequiredState(csHandleValid | csPenValid | csBrushValid))
        ::Rectangle(m_dc, x1, y1, x2, y2);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (RequiredState(csHandleValid | csPenValid | csBrushValid))
        ::RoundRect(m_dc, x1, y1, x2, y2, x3, y3);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (RequiredState(csHandleValid | csPenValid | csBrushValid))
        ::Ellipse(m_dc, x1, y1, x2, y2);
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    // The empty check comes first, so a call without points does not even create a DC.
    if (points.empty() || !RequiredState(csHandleValid | csPenValid | csBrushValid))
        return;
    std::vector<POINT> pts(points.begin(), points.end());
    ::Polygon(m_dc, pts.data(), static_cast<int>(pts.size()));
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    if (points.empty() || !RequiredState(csHandleValid | csPenValid | csBrushValid))
        return;
    std::vector<POINT> pts(points.begin(), points.end());
    ::Polyline(m_dc, pts.data(), static_cast<int>(pts.size()));
}

void TCanvas::FillRect(const TRect& r)
{
    // The brush is passed directly, and GetHandle returns the same cached HBRUSH that
    // RequiredState selected.
    if (RequiredState(csHandleValid | csBrushValid))
        ::FillRect(m_dc, &r, m_brush.GetHandle());
}

void TCanvas::FrameRect(const TRect& r)
{
    if (RequiredState(csHandleValid | csBrushValid))
        ::FrameRect(m_dc, &r, m_brush.GetHandle());
}

TColor TCanvas::GetPixels(int x, int y)
{
    // CLR_INVALID is also what GetPixel returns for a point outside the clipping region, so
    // callers see one value for both cases.
    if (!RequiredState(csHandleValid))
        return static_cast<TColor>(CLR_INVALID);
    return static_cast<TColor>(::GetPixel(m_dc, x, y));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    if (RequiredState(csHandleValid | csPenValid))
        ::SetPixel(m_dc, x, y, ColorToRGB(color));
}

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    // The brush supplies the background: a solid one fills behind the letters, others leave it as
    // it was.
    if (!RequiredState(csHandleValid | csFontValid | csBrushValid))
        return;
    ::ExtTextOutA(m_dc, x, y, 0, nullptr, text.c_str(), UINT(text.Length()), nullptr);
    // Leaves the pen position at the end of the text: x 10 and a width of 30 give 40, with y
    // unchanged.
    MoveToEx(m_dc, x + TextWidth(text), y, nullptr);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text)
{
    if (!RequiredState(csHandleValid | csFontValid | csBrushValid))
        return;
    // The text is cut off at the rectangle, and unless the brush is clear the whole rectangle is
    // first filled with the background colour.
    UINT options = ETO_CLIPPED;
    if (m_brush.GetStyle() != bsClear)
        options |= ETO_OPAQUE;
    ::ExtTextOutA(m_dc, x, y, options, &r, text.c_str(), UINT(text.Length()), nullptr);
}

TSize TCanvas::TextExtent(const AnsiString& text)
{
    SIZE s{0, 0};
    if (RequiredState(csHandleValid | csFontValid))
        GetTextExtentPoint32A(m_dc, text.c_str(), text.Length(), &s);
    return TSize(s);
}

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (graphic && !graphic->GetEmpty())
        StretchDraw(Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()), graphic);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic)
{
    // The DC is made ready before the graphic draws itself; without a DC the graphic is not
    // called.
    if (graphic && !graphic->GetEmpty() &&
        RequiredState(csHandleValid | csPenValid | csBrushValid | csFontValid))
        graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source)
{
    if (!canvas || !RequiredState(csHandleValid | csFontValid | csBrushValid))
        return;
    // Asking the source for its handle may make its DC, so it is checked separately from this
    // canvas's own.
    HDC src = canvas->GetHandle();
    if (!src)
        return;
    // Rectangles of different sizes scale the picture; m_copyMode is the raster operation that
    // combines the pixels.
    StretchBlt(m_dc, dest.left, dest.top, dest.Width(), dest.Height(), src, source.left, source.top,
               source.Width(), source.Height(), m_copyMode);
}

TRect TCanvas::GetClipRect()
{
    RECT r{0, 0, 0, 0};
    if (RequiredState(csHandleValid))
        GetClipBox(m_dc, &r);
    return TRect(r);
}

void TCanvas::Lock()
{
    m_lock.lock();
    ++m_lockCount;
}

void TCanvas::Unlock()
{
    // A surplus call with the count at zero returns without touching the lock.
    if (m_lockCount <= 0)
        return;
    --m_lockCount;
    m_lock.unlock();
}

bool TCanvas::TryLock()
{
    if (!m_lock.try_lock())
        return false;
    // Counted only once the lock is held, so a successful TryLock needs an Unlock just as Lock
    // does.
    ++m_lockCount;
    return true;
}

void TCanvas::Refresh()
{
    // Keeps the DC but forgets what is selected, so the next drawing call sets tools, colours and
    // modes again, even if other code changed them directly.
    DeselectHandles();
}
