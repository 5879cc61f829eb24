/*
 * Paints a push button itself while the platform button keeps handling the input. CreateParams
 * asks for owner drawing, WndProc passes the resulting CN_DRAWITEM to DrawItem, and m_glyph
 * arranges and draws the picture and caption. Changes to the glyph, layout, font, text or enabled
 * state end in Redraw, which only invalidates, so the drawing itself stays in DrawItem.
 */
#include "TBitBtn.h"

#include "TCanvas.h"

namespace
{

struct KindInfo
{
    const char* caption;
    int modalResult;
};

// Indexed by TBitBtnKind; bkCustom keeps what the program set.
constexpr KindInfo kKinds[] = {
    {"", 0},       {"OK", 1},    {"Cancel", 2}, {"&Help", 0},   {"&Yes", 6}, {"&No", 7},
    {"&Close", 0}, {"Abort", 3}, {"&Retry", 4}, {"&Ignore", 5}, {"&All", 8},
};

} // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetKind(TBitBtnKind value)
{
    // The value indexes kKinds directly below, so anything outside the enumeration is ignored and
    // the old kind stays.
    if (value < bkCustom || value > bkAll)
        return;
    m_kind = value;
    if (value == bkCustom)
        return;
    SetCaption(kKinds[value].caption);
    SetModalResult(kKinds[value].modalResult);
    if (value == bkOK || value == bkYes)
        SetDefault(true);
    if (value == bkCancel || value == bkNo)
        SetCancel(true);
}

void TBitBtn::Redraw()
{
    // Without a window there is nothing to repaint; the first paint will pick up the current
    // settings.
    if (HandleAllocated())
        InvalidateRect(GetHandle(), nullptr, FALSE);
}

void TBitBtn::SetGlyph(TBitmap* glyph)
{
    m_glyph.SetGlyph(glyph);
    Redraw();
}

void TBitBtn::SetNumGlyphs(int value)
{
    m_glyph.SetNumGlyphs(value);
    Redraw();
}

void TBitBtn::SetLayout(TButtonLayout value)
{
    m_glyph.SetLayout(value);
    Redraw();
}

void TBitBtn::SetMargin(int value)
{
    m_glyph.SetMargin(value);
    Redraw();
}

void TBitBtn::SetSpacing(int value)
{
    m_glyph.SetSpacing(value);
    Redraw();
}

void TBitBtn::CreateParams(TCreateParams& params)
{
    TButton::CreateParams(params);
    // The low four bits hold the button type as a number, not as separate flags, so the old type
    // is cleared before the new one goes in.
    params.Style = (params.Style & ~0xFu) | BS_OWNERDRAW;
}

void TBitBtn::Arrange(TRect& glyph, TRect& text)
{
    // Measuring the caption outside a paint needs a DC with the button's font. The canvas borrows
    // the window's DC and lets go of it before ReleaseDC, so it never holds one already given
    // back.
    HDC dc = GetDC(GetHandle());
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.SetFont(GetFont());
    m_glyph.Arrange(&canvas, GetCaption(), GetWidth(), GetHeight(), glyph, text);
    canvas.SetHandle(nullptr);
    ReleaseDC(GetHandle(), dc);
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item)
{
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0 || !GetEnabled();
    TCanvas canvas;
    canvas.SetHandle(item.hDC);
    canvas.SetFont(GetFont());
    RECT frame = item.rcItem;
    // The default button (or the focused one) wears a dark outer line.
    if (GetDefault() || (item.itemState & ODS_FOCUS))
    {
        canvas.GetBrush()->SetColor(clWindowFrame);
        canvas.FrameRect(frame);
        // The face is drawn one pixel further in, or it would cover the dark line.
        InflateRect(&frame, -1, -1);
    }
    DrawFrameControl(item.hDC, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    TRect glyph;
    TRect text;
    m_glyph.Arrange(&canvas, GetCaption(), GetWidth(), GetHeight(), glyph, text);
    // Disabled wins over pressed. The one-pixel shift below depends on pressed alone, and the
    // focus rectangle moves by the same amount to stay around the text.
    const TButtonState state = disabled ? bsDisabled : pressed ? bsDown : bsUp;
    m_glyph.Draw(&canvas, GetCaption(), GetFont()->GetColor(), state, glyph, text, pressed ? 1 : 0);
    if (item.itemState & ODS_FOCUS)
    {
        RECT focus = text;
        InflateRect(&focus, 2, 1);
        OffsetRect(&focus, pressed ? 1 : 0, pressed ? 1 : 0);
        DrawFocusRect(item.hDC, &focus);
    }
    // The DC belongs to the sender of the message, so the canvas gives it up before it is
    // destroyed.
    canvas.SetHandle(nullptr);
}

void TBitBtn::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CN_DRAWITEM:
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam));
        message.Result = 1;
        return;
    case WM_LBUTTONDBLCLK:
        // Owner drawn, the platform button would report a double click and drop the second
        // press: a quick second click is a click like the first.
        message.Msg = WM_LBUTTONDOWN;
        TButton::WndProc(message);
        return;
    case BM_SETSTYLE:
        // Becoming the default button or no longer being it must not undo the owner drawing.
        message.WParam = (message.WParam & ~0xFu) | BS_OWNERDRAW;
        TButton::WndProc(message);
        Redraw();
        return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
        TButton::WndProc(message);
        Redraw();
        return;
    default:
        TButton::WndProc(message);
    }
}
