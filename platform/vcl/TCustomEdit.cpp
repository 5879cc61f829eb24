#include "TCustomEdit.h"

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner)
{
    SetControlStyle(csClickEvents | csSetCaption | csDoubleClicks | csFixedHeight);
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
}

void TCustomEdit::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, "EDIT");
    params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (m_readOnly)
        params.Style |= ES_READONLY;
    if (m_passwordChar)
        params.Style |= ES_PASSWORD;
    if (!m_hideSelection)
        params.Style |= ES_NOHIDESEL;
    if (m_numbersOnly)
        params.Style |= ES_NUMBER;
    if (m_charCase == ecUpperCase)
        params.Style |= ES_UPPERCASE;
    else if (m_charCase == ecLowerCase)
        params.Style |= ES_LOWERCASE;
    if (m_border)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd()
{
    // The window's first text is no change the user made.
    m_creating = true;
    TWinControl::CreateWnd();
    m_creating = false;
    if (!HandleAllocated())
        return;
    HWND h = GetHandle();
    SendMessageA(h, EM_LIMITTEXT, WPARAM(m_maxLength), 0);
    if (m_passwordChar)
        SendMessageA(h, EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(m_passwordChar)), 0);
    SendMessageA(h, EM_SETMODIFY, m_modified ? TRUE : FALSE, 0);
}

void TCustomEdit::DestroyWnd()
{
    // The mark outlives a new window, as the text does.
    if (HandleAllocated())
        m_modified = SendMessageA(GetHandle(), EM_GETMODIFY, 0, 0) != 0;
    TWinControl::DestroyWnd();
}

void TCustomEdit::SetMaxLength(int value)
{
    m_maxLength = value < 0 ? 0 : value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), EM_LIMITTEXT, WPARAM(m_maxLength), 0);
}

void TCustomEdit::SetReadOnly(bool value)
{
    m_readOnly = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), EM_SETREADONLY, value ? TRUE : FALSE, 0);
}

void TCustomEdit::SetPasswordChar(char value)
{
    if (value == m_passwordChar)
        return;
    const bool styleChanges = (value == 0) != (m_passwordChar == 0);
    m_passwordChar = value;
    if (!HandleAllocated())
        return;
    if (styleChanges)
        RecreateWnd();
    else
    {
        SendMessageA(GetHandle(), EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(value)), 0);
        Invalidate();
    }
}

void TCustomEdit::SetCharCase(TEditCharCase value)
{
    if (value == m_charCase)
        return;
    m_charCase = value;
    if (!HandleAllocated())
        return;
    LONG style = GetWindowLongA(GetHandle(), GWL_STYLE) & ~LONG(ES_UPPERCASE | ES_LOWERCASE);
    if (value == ecUpperCase)
        style |= ES_UPPERCASE;
    else if (value == ecLowerCase)
        style |= ES_LOWERCASE;
    SetWindowLongA(GetHandle(), GWL_STYLE, style);
    // The text already there takes the case too.
    if (value != ecNormal)
    {
        AnsiString text = GetText();
        std::string s = text.c_str();
        for (char& c : s)
            c = value == ecUpperCase ? char(toupper(static_cast<unsigned char>(c)))
                                     : char(tolower(static_cast<unsigned char>(c)));
        SetText(AnsiString(s.c_str()));
    }
}

void TCustomEdit::SetHideSelection(bool value)
{
    if (value == m_hideSelection)
        return;
    m_hideSelection = value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomEdit::SetNumbersOnly(bool value)
{
    if (value == m_numbersOnly)
        return;
    m_numbersOnly = value;
    if (!HandleAllocated())
        return;
    LONG style = GetWindowLongA(GetHandle(), GWL_STYLE) & ~LONG(ES_NUMBER);
    SetWindowLongA(GetHandle(), GWL_STYLE, value ? style | ES_NUMBER : style);
}

void TCustomEdit::SetBorder(bool value)
{
    if (value == m_border)
        return;
    m_border = value;
    if (HandleAllocated())
        RecreateWnd();
}

bool TCustomEdit::GetModified()
{
    if (HandleAllocated())
        m_modified = SendMessageA(GetHandle(), EM_GETMODIFY, 0, 0) != 0;
    return m_modified;
}

void TCustomEdit::SetModified(bool value)
{
    m_modified = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), EM_SETMODIFY, value ? TRUE : FALSE, 0);
}

void TCustomEdit::GetSel(int& start, int& end)
{
    DWORD from = 0;
    DWORD to = 0;
    SendMessageA(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    start = int(from);
    end = int(to);
}

int TCustomEdit::GetSelStart()
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return start;
}

void TCustomEdit::SetSelStart(int value)
{
    SendMessageA(GetHandle(), EM_SETSEL, WPARAM(value), LPARAM(value));
}

int TCustomEdit::GetSelLength()
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return end - start;
}

void TCustomEdit::SetSelLength(int value)
{
    const int start = GetSelStart();
    SendMessageA(GetHandle(), EM_SETSEL, WPARAM(start), LPARAM(start + value));
}

AnsiString TCustomEdit::GetSelText()
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const std::string text = GetText().c_str();
    if (start >= end || size_t(start) >= text.size())
        return AnsiString();
    return AnsiString(text.substr(size_t(start), size_t(end - start)).c_str());
}

void TCustomEdit::SetSelText(const AnsiString& text)
{
    SendMessageA(GetHandle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomEdit::Clear()
{
    SetText("");
}

void TCustomEdit::SelectAll()
{
    if (HandleAllocated())
        SendMessageA(GetHandle(), EM_SETSEL, 0, -1);
}

void TCustomEdit::ClearSelection()
{
    SendMessageA(GetHandle(), WM_CLEAR, 0, 0);
}

void TCustomEdit::CopyToClipboard()
{
    SendMessageA(GetHandle(), WM_COPY, 0, 0);
}

void TCustomEdit::CutToClipboard()
{
    SendMessageA(GetHandle(), WM_CUT, 0, 0);
}

void TCustomEdit::PasteFromClipboard()
{
    SendMessageA(GetHandle(), WM_PASTE, 0, 0);
}

bool TCustomEdit::CanUndo()
{
    return HandleAllocated() && SendMessageA(GetHandle(), EM_CANUNDO, 0, 0) != 0;
}

void TCustomEdit::Undo()
{
    if (HandleAllocated())
        SendMessageA(GetHandle(), EM_UNDO, 0, 0);
}

void TCustomEdit::DoEnter()
{
    // Entered by keyboard, the whole text is selected; a click places the caret instead.
    if (m_autoSelect && !(GetControlState() & csLButtonDown) &&
        !(GetWindowLongA(GetHandle(), GWL_STYLE) & ES_MULTILINE))
        SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CN_COMMAND:
        if (HIWORD(message.WParam) == EN_CHANGE && !m_creating)
            Change();
        return;
    case CM_TEXTCHANGED:
        TWinControl::WndProc(message);
        // A multi-line window says nothing when its text is set; the change is told here.
        if (!HandleAllocated() || (GetWindowLongA(GetHandle(), GWL_STYLE) & ES_MULTILINE))
            Change();
        return;
    default:
        TWinControl::WndProc(message);
    }
}
