/*
 * Draws a text label without a window of its own, sizes it to its caption and passes its mnemonic
 * on to another control. CanAutoSize and Paint both build their DrawText flags with TextFlags, so
 * the measured text and the drawn text break and expand alike. Setters that affect the measurement
 * call AdjustSize before repainting, the others only repaint. WndProc refits the label when its
 * text or font changes, and answers CM_DIALOGCHAR by focusing the linked control when the key
 * matches AccelChar.
 */
#include "TCustomLabel.h"

#include "TWinControl.h"

#include <cctype>
#include <cstring>
#include <string>

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csReplicatable |
                    csDoubleClicks);
    SetBounds(0, 0, 65, 17);
    SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    if (value == m_layout)
        return;
    m_layout = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value)
{
    if (value == m_wordWrap)
        return;
    m_wordWrap = value;
    // Wrapping changes what CanAutoSize measures, whereas alignment and layout only move the text
    // within the bounds.
    AdjustSize();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    TControlStyle style = GetControlStyle();
    // csOpaque has to follow the flag, since Paint fills the background only when the label is not
    // transparent.
    SetControlStyle(value ? style & ~TControlStyle(csOpaque) : style | csOpaque);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value)
{
    if (value == m_showAccelChar)
        return;
    m_showAccelChar = value;
    AdjustSize();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value)
{
    if (m_focusControl)
        m_focusControl->RemoveFreeNotification(this);
    m_focusControl = value;
    // Asks to be told when the control is destroyed; Notification then clears the pointer, which
    // would otherwise dangle.
    if (value)
        value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == m_focusControl)
        m_focusControl = nullptr;
}

// Finds the mnemonic in lower case, or 0 for none. In "Save && E&xit" the pair at 5 and 6 is a
// literal ampersand and is skipped whole, then the one at 9 yields 'x'. A lone ampersand at the
// end has no letter after it and is ignored.
char TCustomLabel::AccelChar()
{
    if (!m_showAccelChar)
        return 0;
    const std::string text = GetCaption().c_str();
    // Written as i + 1 < size so that an empty caption ends the loop at once; size - 1 would wrap
    // around.
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&')
        {
            ++i;
            continue;
        }
        return char(tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

UINT TCustomLabel::TextFlags() const
{
    UINT flags = DT_EXPANDTABS;
    if (m_alignment == taCenter)
        flags |= DT_CENTER;
    else if (m_alignment == taRightJustify)
        flags |= DT_RIGHT;
    if (m_wordWrap)
        flags |= DT_WORDBREAK;
    if (!m_showAccelChar)
        flags |= DT_NOPREFIX;
    return flags;
}

bool TCustomLabel::CanAutoSize(int& newWidth, int& newHeight)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return false;
    HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
    const AnsiString caption = GetCaption();
    // An empty caption still takes the height of a line.
    const bool empty = caption.c_str()[0] == 0 || (m_showAccelChar && std::strcmp(caption.c_str(), "&") == 0);
    // Without wrapping the width starts at 0 and DrawText widens it to the text. With wrapping the
    // given width is the limit for the lines, and only the height is taken from the result.
    RECT r{0, 0, m_wordWrap ? newWidth : 0, 0};
    DrawTextA(dc, empty ? " " : caption.c_str(), -1, &r, TextFlags() | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (!m_wordWrap)
        newWidth = r.right - r.left;
    newHeight = r.bottom - r.top;
    return true;
}

void TCustomLabel::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client(0, 0, GetWidth(), GetHeight());
    if (!m_transparent)
    {
        canvas->GetBrush()->SetColor(GetColor());
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(client);
    }
    canvas->SetFont(GetFont());
    HDC dc = canvas->GetHandle();
    if (!dc)
        return;
    const std::string text = GetCaption().c_str();
    RECT r = client;
    // The text's own height places it for tlCenter and tlBottom.
    if (m_layout != tlTop)
    {
        // Measured on a copy, as DT_CALCRECT shrinks the rectangle and r must keep the full width
        // for centred and right-aligned text.
        RECT calc = r;
        DrawTextA(dc, text.c_str(), -1, &calc, TextFlags() | DT_CALCRECT);
        const int height = calc.bottom - calc.top;
        // With a client height of 40 and text 13 high, centring gives a top of 13 and bottom
        // layout a top of 27.
        r.top = m_layout == tlCenter ? (client.Height() - height) / 2 : client.Height() - height;
        r.bottom = r.top + height;
    }
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // The grey is set on the device context only, so the font keeps its own colour for when the
    // label is enabled again.
    if (!GetEnabled())
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text.c_str(), -1, &r, TextFlags());
    SetBkMode(dc, oldMode);
}

void TCustomLabel::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // The base class handles the change first, then the label is measured again.
        TGraphicControl::WndProc(message);
        AdjustSize();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
    {
        const char key = char(tolower(static_cast<int>(message.WParam & 0xFF)));
        const char accel = AccelChar();
        // When the linked control cannot take the focus the key goes on to the base class
        // unanswered; a Result of 1 marks it as used.
        if (accel && key == accel && m_focusControl && m_focusControl->CanFocus())
        {
            m_focusControl->SetFocus();
            message.Result = 1;
            return;
        }
        TGraphicControl::WndProc(message);
        return;
    }
    default:
        TGraphicControl::WndProc(message);
    }
}
