/*
 * Turns mouse messages into a pressed look, a click and, for grouped buttons, a lasting down
 * state. MouseDown starts a press, MouseMove tracks whether the pointer is still inside, and
 * MouseUp ends the press and settles the group before Click runs. State folds the flags into the
 * one value from which Paint takes the frame, the glyph's look and the shift. No list of a group
 * is kept: ReleaseGroup finds its members among the parent's children.
 */
#include "TSpeedButton.h"

#include "TWinControl.h"
#include "windows.h"

#include <algorithm>

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner)
{
    // The button makes its own clicks (a grouped one only on the way down).
    SetControlStyle(csCaptureMouse | csDoubleClicks | csSetCaption);
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetGlyph(TBitmap* glyph)
{
    m_glyph.SetGlyph(glyph);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value)
{
    m_glyph.SetNumGlyphs(value);
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
    m_glyph.SetLayout(value);
    Invalidate();
}

void TSpeedButton::SetMargin(int value)
{
    m_glyph.SetMargin(value);
    Invalidate();
}

void TSpeedButton::SetSpacing(int value)
{
    m_glyph.SetSpacing(value);
    Invalidate();
}

void TSpeedButton::SetFlat(bool value)
{
    m_flat = value;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int value)
{
    m_groupIndex = value;
    if (value == 0)
        SetDown(false);
}

void TSpeedButton::SetDown(bool value)
{
    // Only a grouped button stays down; the last one down in a group stays unless all may be up.
    if (m_groupIndex == 0)
        value = false;
    if (value == m_down)
        return;
    if (!value && !m_allowAllUp)
        return;
    m_down = value;
    if (m_down)
        ReleaseGroup();
    Invalidate();
}

void TSpeedButton::ReleaseGroup()
{
    TWinControl* parent = GetParent();
    if (!parent)
        return;
    for (int i = 0; i < parent->GetControlCount(); ++i)
    {
        auto* other = dynamic_cast<TSpeedButton*>(parent->GetControl(i));
        if (other && other != this && other->m_groupIndex == m_groupIndex && other->m_down)
        {
            // Set directly, because SetDown(false) refuses to let a button up while its
            // m_allowAllUp is off.
            other->m_down = false;
            other->Invalidate();
        }
    }
}

TButtonState TSpeedButton::State() const
{
    if (!GetEnabled())
        return bsDisabled;
    // A press outranks the lasting down state, but only while the pointer is inside; dragged off,
    // the button shows m_down again.
    if (m_pressing && m_pressedInside)
        return bsDown;
    return m_down ? bsExclusive : bsUp;
}

void TSpeedButton::Arrange(TRect& glyph, TRect& text)
{
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(GetFont());
    m_glyph.Arrange(canvas, GetCaption(), GetWidth(), GetHeight(), glyph, text);
}

void TSpeedButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    const TButtonState state = State();
    RECT frame = Bounds(0, 0, GetWidth(), GetHeight());
    if (!m_flat)
        DrawFrameControl(dc, &frame, DFC_BUTTON,
                         DFCS_BUTTONPUSH | (state == bsDown || state == bsExclusive ? DFCS_PUSHED : 0));
    else if (state == bsDown || state == bsExclusive)
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
    else if (m_mouseInControl && state != bsDisabled)
        DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT);
    TRect glyph;
    TRect text;
    // Also puts the button's font on the canvas that Draw receives below.
    Arrange(glyph, text);
    // Pressed, the contents move down and right a pixel.
    const int shift = state == bsDown || state == bsExclusive ? 1 : 0;
    m_glyph.Draw(canvas, GetCaption(), GetFont()->GetColor(), state, glyph, text, shift);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !GetEnabled())
        return;
    m_pressing = true;
    m_pressedInside = true;
    Invalidate();
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    // With the mouse captured, moves arrive from outside the button too, with negative or too
    // large coordinates. Only crossing the edge changes the look, so only that repaints.
    if (m_pressing && Inside(x, y) != m_pressedInside)
    {
        m_pressedInside = Inside(x, y);
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button != mbLeft || !m_pressing)
        return;
    // Cleared before Click, so that the button no longer counts as pressed while a handler runs.
    m_pressing = false;
    Invalidate();
    if (!Inside(x, y))
        return;
    if (m_groupIndex != 0)
    {
        // SetDown may refuse, so the outcome is read back from m_down instead of being assumed.
        const bool wasDown = m_down;
        SetDown(!m_down);
        if (m_down == wasDown)
            return; // the last one down of a group that must keep one
    }
    // The group is settled by now: a handler that asks GetDown gets the new state.
    Click();
}

void TSpeedButton::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        // Tracked for buttons with a frame as well, so that one made flat under the pointer gets
        // its raised edge at once.
        m_mouseInControl = message.Msg == CM_MOUSEENTER;
        if (m_flat)
            Invalidate();
        break;
    case CM_TEXTCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TGraphicControl::WndProc(message);
}
