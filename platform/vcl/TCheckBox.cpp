/*
 * Holds the check state in m_state and lets the platform's button only display it. A BN_CLICKED
 * notice goes through Toggle to SetState, which stores the state, sends BM_SETCHECK and calls
 * Click unless clicks are disabled.
 */
#include "TCheckBox.h"

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner)
{
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

void TCheckBox::CreateParams(TCreateParams& params)
{
    TButtonControl::CreateParams(params);
    // Not the automatic kind: the state is the control's, the window only shows it.
    params.Style |= BS_3STATE;
    if (m_alignment == taLeftJustify)
        params.Style |= BS_LEFTTEXT;
}

void TCheckBox::CreateWnd()
{
    TButtonControl::CreateWnd();
    // A new window starts unchecked, so the stored state is sent to it again.
    if (HandleAllocated())
        SendMessageA(GetHandle(), BM_SETCHECK, WPARAM(m_state), 0);
}

void TCheckBox::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    // The side of the caption is a window style set in CreateParams, so a live window has to be
    // rebuilt.
    if (HandleAllocated())
        RecreateWnd();
}

void TCheckBox::SetState(TCheckBoxState value)
{
    if (value == m_state)
        return;
    // Stored before Click, so a handler reads the new state.
    m_state = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), BM_SETCHECK, WPARAM(value), 0);
    if (!GetClicksDisabled())
        Click();
}

void TCheckBox::Toggle()
{
    switch (m_state)
    {
    case cbUnchecked:
        SetState(cbChecked);
        break;
    case cbChecked:
        SetState(m_allowGrayed ? cbGrayed : cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbUnchecked);
        break;
    }
}

void TCheckBox::WndProc(TMessage& message)
{
    if (message.Msg == CN_COMMAND)
    {
        if (HIWORD(message.WParam) == BN_CLICKED)
            Toggle();
        message.Result = 0;
        return;
    }
    TButtonControl::WndProc(message);
}
