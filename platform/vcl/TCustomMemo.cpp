/*
 * Builds the multi-line form of the base edit. Scroll bars, wrapping and alignment reach the
 * platform as window styles in CreateParams, so changing one stores it and makes the window anew.
 * What Enter and Tab do is looked up as messages arrive, so those settings need no new window.
 */
#include "TCustomMemo.h"

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), m_lines(this)
{
    SetBounds(0, 0, 185, 89);
    SetControlStyle(GetControlStyle() & ~TControlStyle(csFixedHeight));
}

void TCustomMemo::CreateParams(TCreateParams& params)
{
    TCustomEdit::CreateParams(params);
    params.Style |= ES_MULTILINE;
    // A multi-line edit wraps its lines only when this style is absent.
    if (m_wordWrap)
        params.Style &= ~DWORD(ES_AUTOHSCROLL);
    if (m_scrollBars == ssVertical || m_scrollBars == ssBoth)
        params.Style |= WS_VSCROLL;
    // Sideways scrolling means nothing while lines wrap.
    if ((m_scrollBars == ssHorizontal || m_scrollBars == ssBoth) && !m_wordWrap)
        params.Style |= WS_HSCROLL;
    if (m_alignment == taCenter)
        params.Style |= ES_CENTER;
    else if (m_alignment == taRightJustify)
        params.Style |= ES_RIGHT;
}

void TCustomMemo::SetScrollBars(TScrollStyle value)
{
    if (value == m_scrollBars)
        return;
    m_scrollBars = value;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool value)
{
    if (value == m_wordWrap)
        return;
    m_wordWrap = value;
    RecreateWnd();
}

void TCustomMemo::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    RecreateWnd();
}

TPoint TCustomMemo::GetCaretPos()
{
    HWND h = GetHandle();
    // The end of the selection stands for the caret. With the caret at 25 in a line that starts at
    // 20, the column is 5; line and column both count from 0.
    const int caret = GetSelStart() + GetSelLength();
    const int line = static_cast<int>(SendMessageA(h, EM_LINEFROMCHAR, WPARAM(caret), 0));
    const int lineStart = static_cast<int>(SendMessageA(h, EM_LINEINDEX, WPARAM(line), 0));
    return TPoint(caret - lineStart, line);
}

bool TCustomMemo::DoKeyPress(char& key)
{
    if (TCustomEdit::DoKeyPress(key))
        return true;
    if ((key == '\r' && !m_wantReturns) || (key == '\t' && !m_wantTabs))
    {
        key = 0;
        return true;
    }
    return false;
}

void TCustomMemo::WndProc(TMessage& message)
{
    if (message.Msg == WM_GETDLGCODE)
    {
        TCustomEdit::WndProc(message);
        if (m_wantTabs)
            message.Result |= DLGC_WANTTAB;
        else
            message.Result &= ~LRESULT(DLGC_WANTTAB);
        // A multi-line edit claims all keys, Enter among them; with the claim dropped, dialog key
        // handling can give Enter to the default button.
        if (!m_wantReturns)
            message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
        return;
    }
    TCustomEdit::WndProc(message);
}
