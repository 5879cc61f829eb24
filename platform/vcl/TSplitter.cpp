/*
 * Lets the user drag the border of the sibling beside it. MouseDown picks the neighbour and works
 * out its largest size, MouseMove turns the pointer's place into a size and either applies it at
 * once or moves an inverted line, and StopDrag ends the drag from MouseUp or a cancel. Apply works
 * on m_neighbour, which is set just for the drag. While the line shows, m_line must not change,
 * because ToggleLine erases by inverting the same pixels again.
 */
#include "TSplitter.h"

#include "TWinControl.h"

#include <algorithm>

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetCursor(crHSplit);
}

TControl* TSplitter::FindNeighbour()
{
    TWinControl* parent = GetParent();
    if (!parent || GetAlign() == alNone || GetAlign() == alClient)
        return nullptr;
    // The control of the same alignment whose edge touches the splitter's near side.
    for (int i = 0; i < parent->GetControlCount(); ++i)
    {
        TControl* c = parent->GetControl(i);
        if (c == this || !c->GetVisible() || c->GetAlign() != GetAlign())
            continue;
        // The edges must meet exactly: with alLeft, a control at 0 that is 120 wide touches a
        // splitter at 120, but not one at 121.
        bool touches = false;
        switch (GetAlign())
        {
        case alLeft:
            touches = c->GetLeft() + c->GetWidth() == GetLeft();
            break;
        case alRight:
            touches = c->GetLeft() == GetLeft() + GetWidth();
            break;
        case alTop:
            touches = c->GetTop() + c->GetHeight() == GetTop();
            break;
        case alBottom:
            touches = c->GetTop() == GetTop() + GetHeight();
            break;
        default:
            break;
        }
        if (touches)
            return c;
    }
    return nullptr;
}

void TSplitter::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(GetClientRect());
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || m_dragging)
        return;
    m_neighbour = FindNeighbour();
    if (!m_neighbour)
        return;
    m_dragging = true;
    // Kept in the parent's coordinates: under rsUpdate the splitter moves during the drag, and its
    // own coordinates move with it.
    m_downAt = TPoint(GetLeft() + x, GetTop() + y);
    m_startSize = SizeOf(m_neighbour);
    m_newSize = m_startSize;
    // What the other controls on the splitter's axis leave, less the client's minimum.
    TWinControl* parent = GetParent();
    int room = Horizontal() ? parent->GetClientWidth() : parent->GetClientHeight();
    for (int i = 0; i < parent->GetControlCount(); ++i)
    {
        TControl* c = parent->GetControl(i);
        if (c == m_neighbour || !c->GetVisible())
            continue;
        const TAlign a = c->GetAlign();
        if (Horizontal() && (a == alLeft || a == alRight))
            room -= c->GetWidth();
        else if (!Horizontal() && (a == alTop || a == alBottom))
            room -= c->GetHeight();
    }
    // The splitter itself was subtracted above like the other aligned siblings. A client width of
    // 600 less a splitter of 3 and an alRight panel of 100 leaves 497; with m_minSize at 30, the
    // neighbour may grow to 467.
    m_maxSize = std::max(m_minSize, room - m_minSize);
    if (m_resizeStyle == rsLine || m_resizeStyle == rsPattern)
    {
        m_line = GetBoundsRect();
        ToggleLine();
    }
}

int TSplitter::SizeFor(TPoint p)
{
    int delta = Horizontal() ? p.x - m_downAt.x : p.y - m_downAt.y;
    // A right or bottom neighbour grows as the pointer goes left or up: from a start size of 100,
    // a move of -20 gives 120.
    if (GetAlign() == alRight || GetAlign() == alBottom)
        delta = -delta;
    // std::clamp is undefined when its upper bound is below the lower one, hence the inner max.
    return std::clamp(m_startSize + delta, m_minSize, std::max(m_minSize, m_maxSize));
}

void TSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!m_dragging)
        return;
    const int size = SizeFor(TPoint(GetLeft() + x, GetTop() + y));
    if (size == m_newSize)
        return;
    // OnCanResize may change wanted or turn accept off. A refused move leaves m_newSize, the
    // neighbour and the line as they were.
    int wanted = size;
    bool accept = true;
    if (OnCanResize)
        OnCanResize(this, wanted, accept);
    if (!accept)
        return;
    m_newSize = wanted;
    if (m_resizeStyle == rsUpdate)
        Apply(m_newSize);
    else if (m_lineShown)
    {
        // The bar's place for the new size, drawn inverted over the parent.
        ToggleLine();
        TRect r = GetBoundsRect();
        switch (GetAlign())
        {
        case alLeft:
            r = Bounds(m_neighbour->GetLeft() + m_newSize, r.top, r.Width(), r.Height());
            break;
        case alRight:
            // The neighbour keeps its old bounds while a line is dragged, so its far edge is Left
            // plus m_startSize. At Left 500 with a start size of 100, a new size of 120 puts the
            // near edge at 480 and a bar of 3 at 477.
            r = Bounds(m_neighbour->GetLeft() + m_startSize - m_newSize - r.Width(), r.top, r.Width(),
                       r.Height());
            break;
        case alTop:
            r = Bounds(r.left, m_neighbour->GetTop() + m_newSize, r.Width(), r.Height());
            break;
        case alBottom:
            r = Bounds(r.left, m_neighbour->GetTop() + m_startSize - m_newSize - r.Height(), r.Width(),
                       r.Height());
            break;
        default:
            break;
        }
        m_line = r;
        ToggleLine();
    }
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_dragging && button == mbLeft)
        StopDrag(true);
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSplitter::WndProc(TMessage& message)
{
    // Losing the capture (Escape, another window) ends the drag where it is.
    if (message.Msg == WM_CANCELMODE && m_dragging)
        StopDrag(false);
    TGraphicControl::WndProc(message);
}

// Without apply, a dragged line just vanishes, while under rsUpdate the neighbour keeps the size
// it already got. OnMoved needs both apply and a size other than the one at the start.
void TSplitter::StopDrag(bool apply)
{
    // Erased before any resizing, since a second inversion restores the picture only while the
    // pixels beneath are the same.
    if (m_lineShown)
        ToggleLine();
    m_dragging = false;
    if (!m_neighbour)
        return;
    TControl* neighbour = m_neighbour;
    m_neighbour = nullptr;
    if (!apply)
        return;
    // Under rsUpdate the neighbour usually has this size already, which saves another layout.
    if (SizeOf(neighbour) != m_newSize)
    {
        // Set again just for Apply, and cleared before OnMoved so that a handler finds the drag
        // over.
        m_neighbour = neighbour;
        Apply(m_newSize);
        m_neighbour = nullptr;
    }
    if (m_newSize != m_startSize && OnMoved)
        OnMoved(this);
}

void TSplitter::Apply(int size)
{
    if (!m_neighbour)
        return;
    // Growing an alRight or alBottom neighbour moves its near edge; the layout places it again.
    switch (GetAlign())
    {
    case alLeft:
        m_neighbour->SetWidth(size);
        break;
    case alTop:
        m_neighbour->SetHeight(size);
        break;
    case alRight:
        // The far edge stays in place: Left 500 and width 100 become Left 480 and width 120.
        m_neighbour->SetBounds(m_neighbour->GetLeft() + m_neighbour->GetWidth() - size, m_neighbour->GetTop(),
                               size, m_neighbour->GetHeight());
        break;
    case alBottom:
        m_neighbour->SetBounds(m_neighbour->GetLeft(),
                               m_neighbour->GetTop() + m_neighbour->GetHeight() - size,
                               m_neighbour->GetWidth(), size);
        break;
    default:
        break;
    }
    // Paints now instead of waiting for the message queue, so that the picture keeps up with the
    // pointer.
    if (GetParent())
        GetParent()->Update();
}

void TSplitter::ToggleLine()
{
    TWinControl* parent = GetParent();
    if (!parent || !parent->HandleAllocated())
        return;
    HWND window = parent->GetHandle();
    // Over the children too: the line crosses the windows beside the splitter, so the parent's
    // clipping of its children is lifted while it is drawn.
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    SetWindowLongA(window, GWL_STYLE, style & ~WS_CLIPCHILDREN);
    HDC dc = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (dc)
    {
        PatBlt(dc, m_line.left, m_line.top, m_line.Width(), m_line.Height(), DSTINVERT);
        ReleaseDC(window, dc);
    }
    // Put back whether or not a device context was obtained, or the parent would go on painting
    // over its children.
    SetWindowLongA(window, GWL_STYLE, style);
    if (!dc)
        return;
    // Flipped only after drawing, so the flag matches the screen. If the first call in MouseDown
    // draws nothing, MouseMove leaves the line alone.
    m_lineShown = !m_lineShown;
}
