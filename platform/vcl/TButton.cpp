/*
 * Keeps a push button's default look in step with its window and turns button notifications and
 * dialog keys into the same Click call.
 */
#include "TButton.h"

#include "TCustomForm.h"

TButton::TButton(TComponent* owner) : TButtonControl(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool value)
{
    if (value == m_default)
        return;
    m_default = value;
    // Without a window there is nothing to restyle; CreateParams takes the style from m_default
    // later.
    if (HandleAllocated())
        SendMessageA(GetHandle(), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    params.Style |= m_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click()
{
    // The form gets the result before the inherited Click runs, so code called from there finds it
    // already set.
    if (m_modalResult != 0)
        if (TCustomForm* form = GetParentForm(this))
            form->SetModalResult(m_modalResult);
    TButtonControl::Click();
}

void TButton::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CN_COMMAND:
        if (HIWORD(message.WParam) == BN_CLICKED)
            Click();
        message.Result = 0;
        return;
    case CM_DIALOGKEY:
        if (((message.WParam == VK_RETURN && m_default) || (message.WParam == VK_ESCAPE && m_cancel)) &&
            GetEnabled() && Showing())
        {
            Click();
            // Reports the key as taken; a disabled or hidden button hands it to the base class
            // instead.
            message.Result = 1;
            return;
        }
        TButtonControl::WndProc(message);
        return;
    default:
        TButtonControl::WndProc(message);
    }
}
