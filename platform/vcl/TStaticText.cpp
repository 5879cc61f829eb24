/*
 * Wraps the platform's static text window and fits its size to the caption. Properties that become
 * window styles are stored first, and then the window is recreated so that CreateParams reads them
 * again. CanAutoSize measures the caption without needing that window, while WndProc asks for a
 * new size when the text or font changes and passes the focus on when the accelerator is typed.
 */
#include "TStaticText.h"

#include <cctype>
#include <cstring>
#include <string>

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner)
{
    SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csReplicatable | csDoubleClicks);
    SetBounds(0, 0, 65, 17);
    SetAutoSize(true);
}

void TStaticText::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, "STATIC");
    // Without SS_NOTIFY a static window lets mouse hits fall through to what is behind it, and no
    // clicks would arrive.
    params.Style |= SS_NOTIFY;
    if (m_alignment == taCenter)
        params.Style |= SS_CENTER;
    else if (m_alignment == taRightJustify)
        params.Style |= SS_RIGHT;
    if (!m_showAccelChar)
        params.Style |= SS_NOPREFIX;
    if (m_sunken)
        params.Style |= SS_SUNKEN;
}

void TStaticText::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    RecreateWnd();
}

void TStaticText::SetShowAccelChar(bool value)
{
    if (value == m_showAccelChar)
        return;
    m_showAccelChar = value;
    RecreateWnd();
    // The text measures differently once ampersands are drawn as they stand.
    AdjustSize();
}

void TStaticText::SetSunken(bool value)
{
    if (value == m_sunken)
        return;
    m_sunken = value;
    RecreateWnd();
    AdjustSize();
}

void TStaticText::SetFocusControl(TWinControl* value)
{
    // The free notification lets Notification clear the pointer if that control is destroyed
    // first; null just ends the old link.
    if (m_focusControl)
        m_focusControl->RemoveFreeNotification(this);
    m_focusControl = value;
    if (value)
        value->FreeNotification(this);
}

void TStaticText::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == m_focusControl)
        m_focusControl = nullptr;
}

bool TStaticText::CanAutoSize(int& newWidth, int& newHeight)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return false;
    HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
    const AnsiString caption = GetText();
    RECT r{0, 0, 0, 0};
    // An empty caption is measured as one space, which keeps the height of a text line.
    DrawTextA(dc, caption.c_str()[0] ? caption.c_str() : " ", -1, &r,
              DT_CALCRECT | DT_EXPANDTABS | (m_showAccelChar ? 0u : UINT(DT_NOPREFIX)));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // A sunken text measuring 40 by 13 asks for 42 by 15.
    const int frame = m_sunken ? 2 : 0;
    newWidth = r.right - r.left + frame;
    newHeight = r.bottom - r.top + frame;
    return true;
}

void TStaticText::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        TWinControl::WndProc(message);
        AdjustSize();
        return;
    case CM_DIALOGCHAR:
    {
        if (m_showAccelChar && m_focusControl && m_focusControl->CanFocus())
        {
            const std::string text = GetText().c_str();
            const char key = char(tolower(static_cast<int>(message.WParam & 0xFF)));
            // The first single "&" decides, and a pair is a literal ampersand: in "A && &B" the
            // pair is skipped and b matches. Stopping at i + 1 leaves out a trailing "&".
            for (size_t i = 0; i + 1 < text.size(); ++i)
            {
                if (text[i] != '&')
                    continue;
                if (text[i + 1] == '&')
                {
                    ++i;
                    continue;
                }
                if (char(tolower(static_cast<unsigned char>(text[i + 1]))) == key)
                {
                    m_focusControl->SetFocus();
                    message.Result = 1;
                    return;
                }
                break;
            }
        }
        TWinControl::WndProc(message);
        return;
    }
    default:
        TWinControl::WndProc(message);
    }
}
