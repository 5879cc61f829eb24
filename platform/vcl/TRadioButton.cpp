/*
 * Handles a radio button's check mark in code. A click arrives as CN_COMMAND and takes the same
 * path as a call: SetChecked updates the field, the tab stop and the window, turns the siblings
 * off and then calls Click.
 */
#include "TRadioButton.h"

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    // Not BS_AUTORADIOBUTTON, so Windows does not move the check itself.
    params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd()
{
    TButtonControl::CreateWnd();
    if (HandleAllocated())
        SendMessageA(GetHandle(), BM_SETCHECK, m_checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::TurnSiblingsOff()
{
    TWinControl* parent = GetParent();
    if (!parent)
        return;
    for (int i = 0; i < parent->GetControlCount(); ++i)
    {
        auto* other = dynamic_cast<TRadioButton*>(parent->GetControl(i));
        if (other && other != this)
            other->SetChecked(false);
    }
}

void TRadioButton::SetChecked(bool value)
{
    // Clicking the button that is already checked ends here, so OnClick does not fire again.
    if (value == m_checked)
        return;
    m_checked = value;
    // Only the checked button of a group is a tab stop.
    SetTabStop(value);
    if (HandleAllocated())
        SendMessageA(GetHandle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    // Without this, a sibling being turned off would in turn uncheck the new choice.
    if (!value)
        return;
    TurnSiblingsOff();
    if (!GetClicksDisabled())
        Click();
}

void TRadioButton::WndProc(TMessage& message)
{
    if (message.Msg == CN_COMMAND)
    {
        if (HIWORD(message.WParam) == BN_CLICKED)
            SetChecked(true);
        message.Result = 0;
        return;
    }
    TButtonControl::WndProc(message);
}
