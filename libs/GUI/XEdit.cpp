/*
 * An edit control that offers key messages to its component before the ordinary window procedure;
 * what the component handles goes no further.
 */
#include "XEdit.h"

#include "GcEdit.h"

XEdit::XEdit(GcEdit* edit) : TEdit(nullptr), m_edit(edit)
{
    SetAutoSelect(false);
    SetAutoSize(false);
    SetBorder(false);
    m_previousWindowProc = GetWindowProc();
    SetWindowProc([this](TMessage& message) { HookedWindowProc(message); });
}

XEdit::~XEdit()
{
    // The hook captures this object, so it must go before the members do.
    SetWindowProc(m_previousWindowProc);
}

void XEdit::HookedWindowProc(TMessage& message)
{
    bool handled = false;
    if (m_edit)
    {
        const auto key = static_cast<uint16_t>(message.WParam);
        switch (message.Msg)
        {
        case WM_KEYDOWN:
            // Consuming the key press does not hold back its WM_CHAR, which is offered separately.
            handled = m_edit->KeyDown(key);
            break;
        case WM_CHAR:
            handled = m_edit->KeyPress(static_cast<char>(message.WParam & 0xFF));
            break;
        case WM_KEYUP:
            handled = m_edit->KeyUp(key);
            break;
        default:
            break;
        }
    }
    if (handled)
    {
        message.Result = 0;
        return;
    }
    m_previousWindowProc(message);
}
