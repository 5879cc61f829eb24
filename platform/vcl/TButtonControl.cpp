/*
 * Turns the shared caption and word wrap settings into the styles of a BUTTON window.
 */
#include "TButtonControl.h"

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner)
{
    SetControlStyle(csSetCaption | csDoubleClicks);
}

void TButtonControl::SetWordWrap(bool value)
{
    if (value == m_wordWrap)
        return;
    m_wordWrap = value;
    // BS_MULTILINE is applied in CreateParams, so an existing window has to be made again.
    if (HandleAllocated())
        RecreateWnd();
}

void TButtonControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, "BUTTON");
    if (m_wordWrap)
        params.Style |= BS_MULTILINE;
}
