/*
 * Draws a column of colour rows with an arrow and a dotted line at the current position, and lets
 * the left button pick a position by row. RowOf and PositionAt convert between positions and rows,
 * with 255 at the top. WndProc handles presses and drags itself: it moves the marker through
 * SetPosition, then raises the mouse event and OnChange. Drawing outside Paint needs a window
 * handle, so SetPosition and RedrawGradient check for one first.
 */
#include "TColorBar.h"

#include "TColorWheel.h"

#include <algorithm>

uint32_t ColorRefThroughGamma(uint32_t colorRef, const unsigned char* table)
{
    if (!table)
        return colorRef;
    // The table holds three curves of 256 bytes: red, green, blue. For 0x332211 the entries read
    // are 17, 256 + 34 = 290 and 512 + 51 = 563. The top byte is dropped.
    return table[colorRef & 0xFF] | table[256 + (colorRef >> 8 & 0xFF)] << 8 |
           table[512 + (colorRef >> 16 & 0xFF)] << 16;
}

TColorBar::TColorBar(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(GetLeft(), GetTop(), 100, 100);
    // Every press picks, however fast it follows the last one.
    SetControlStyle(GetControlStyle() & ~csDoubleClicks);
    for (uint32_t i = 0; i < Entries.size(); ++i)
        Entries[i] = i * 0x010101u;
}

TColorBar::~TColorBar() = default;

// At height 100 and margin 4, position 255 is row 4, 0 is row 96 and 128 is row 49. Rows are
// coarser than positions, so the way back is not exact: PositionAt(49) gives 131.
int TColorBar::RowOf(int position) const
{
    return (GetHeight() - 2 * m_margin) * (255 - position) / 255 + m_margin;
}

int TColorBar::PositionAt(int y) const
{
    const int span = GetHeight() - 2 * m_margin;
    if (span <= 0)
        return 0;
    return std::clamp(255 - (y - m_margin) * 255 / span, 0, 255);
}

void TColorBar::SetPosition(int value)
{
    value = std::clamp(value, 0, 255);
    if (!HandleAllocated())
    {
        m_position = value;
        return;
    }
    // The old marker must go before m_position changes, because EraseMarker finds its row from
    // that field. OnChange is not raised here, only by the mouse steps in WndProc.
    EraseMarker();
    m_position = value;
    DrawMarker();
}

void TColorBar::RedrawGradient()
{
    if (HandleAllocated())
        SendMessage(GetHandle(), kRedrawMessage, 0, 0);
}

void TColorBar::DrawGradient()
{
    const int w = GetWidth();
    const int h = GetHeight();
    const int m = m_margin;
    const int span = h - 2 * m;
    if (span <= 0)
        return;
    TCanvas* canvas = GetCanvas();
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    for (int y = m; y <= h - m; ++y)
    {
        pen->SetColor(static_cast<TColor>(Entries[std::clamp(255 - (y - m) * 255 / span, 0, 255)]));
        canvas->MoveTo(m, y);
        canvas->LineTo(w - m - 6, y);
    }
}

void TColorBar::DrawArrow(TColor color, int y)
{
    const int d = GetWidth() - m_margin;
    TCanvas* canvas = GetCanvas();
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    pen->SetWidth(1);
    pen->SetColor(color);
    canvas->MoveTo(d - 4, y);
    canvas->LineTo(d - 1, y - 3);
    canvas->LineTo(d - 1, y + 3);
    canvas->LineTo(d - 4, y);
    canvas->MoveTo(d - 3, y);
    canvas->LineTo(d - 2, y - 1);
    canvas->LineTo(d - 2, y + 2);
}

// The pen is still black from DrawArrow, and black under pmNotXor inverts the pixels below, so the
// dotted line follows the colours of the row. Pen and brush are set back to solid at the end for
// the drawing that follows.
void TColorBar::DrawMarker()
{
    const int y = RowOf(m_position);
    DrawArrow(clBlack, y);
    TCanvas* canvas = GetCanvas();
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psDot);
    pen->SetMode(pmNotXor);
    // Gaps left as they are, so that drawing the line twice gives the column back.
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->MoveTo(m_margin, y);
    canvas->LineTo(GetWidth() - m_margin - 6, y);
    canvas->GetBrush()->SetStyle(bsSolid);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
}

void TColorBar::EraseMarker()
{
    const int y = RowOf(m_position);
    DrawArrow(clBtnFace, y);
    TCanvas* canvas = GetCanvas();
    // DrawArrow has left the pen solid, one pixel wide and in copy mode, so only the colour needs
    // setting to paint over the dotted line.
    canvas->GetPen()->SetColor(static_cast<TColor>(Entries[m_position]));
    canvas->MoveTo(m_margin, y);
    canvas->LineTo(GetWidth() - m_margin - 6, y);
}

void TColorBar::Paint()
{
    const int w = GetWidth();
    const int h = GetHeight();
    const int m = m_margin;
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, w, h));
    DrawGradient();
    DrawMarker();
    TPen* pen = canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    // One continuous path: shadow up the left side and along the top, then highlight down the
    // right and back along the bottom, which makes the column look sunken.
    pen->SetColor(clBtnShadow);
    canvas->MoveTo(m - 1, h - m + 1);
    canvas->LineTo(m - 1, m - 1);
    canvas->LineTo(w - m - 5, m - 1);
    pen->SetColor(clBtnHighlight);
    canvas->LineTo(w - m - 5, h - m + 1);
    canvas->LineTo(m - 1, h - m + 1);
}

void TColorBar::PickAt(int y)
{
    SetPosition(PositionAt(y));
}

void TColorBar::WndProc(TMessage& message)
{
    // The coordinates are signed: a pointer 5 pixels above the bar arrives as 65531 and must be
    // read as -5, which PositionAt then holds to 255.
    const int x = static_cast<short>(LOWORD(message.LParam));
    const int y = static_cast<short>(HIWORD(message.LParam));
    switch (message.Msg)
    {
    case kRedrawMessage:
        DrawGradient();
        DrawMarker();
        message.Result = 0;
        return;
    case WM_LBUTTONDOWN:
    {
        // SetFocus and the handlers may destroy this control. The local copy keeps the flag
        // readable afterwards, and it is tested before members are touched again.
        const std::shared_ptr<bool> alive = m_alive;
        SetFocus();
        if (!*alive)
            return;
        m_dragging = true;
        message.Result = 0;
        PickAt(y);
        if (OnMouseDown)
            OnMouseDown(this, mbLeft, MouseKeysShift(message.WParam), x, y);
        // Raised for each press or drag step, even when the position stays the same. The flag is
        // tested first because OnChange is itself a member.
        if (*alive && OnChange)
            OnChange(this);
        if (!*alive)
            return;
        break;
    }
    case WM_MOUSEMOVE:
        if (m_dragging)
        {
            // A drag whose button went up elsewhere is not followed.
            if (!(message.WParam & MK_LBUTTON))
                return;
            const std::shared_ptr<bool> alive = m_alive;
            PickAt(y);
            if (OnMouseMove)
                OnMouseMove(this, TShiftState(), x, y);
            if (*alive && OnChange)
                OnChange(this);
            if (!*alive)
                return;
        }
        break;
    case WM_LBUTTONUP:
        m_dragging = false;
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

void TColorBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // WndProc has already raised OnMouseDown for a left press; passing it on would report it
    // twice. MouseMove holds back drag moves for the same reason.
    if (button != mbLeft)
        TCustomControl::MouseDown(button, shift, x, y);
}

void TColorBar::MouseMove(TShiftState shift, int x, int y)
{
    if (!m_dragging)
        TCustomControl::MouseMove(shift, x, y);
}
