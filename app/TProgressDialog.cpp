#include "TProgressDialog.h"

#include "windows.h"

TProgressDialog::TProgressDialog(TComponent*, bool withCancel) : m_withCancel(withCancel) {}

TProgressDialog::~TProgressDialog() = default;

void TProgressDialog::SetMax(int maximum)
{
    m_max = maximum;
}

void TProgressDialog::SetPosition(int position)
{
    m_position = position;
    ProcessMessages();
}

int TProgressDialog::StepBy(int amount)
{
    m_position += amount;
    return m_position;
}

void TProgressDialog::SetStatusText(const GString& text)
{
    m_statusText = text;
    ProcessMessages();
}

void TProgressDialog::Show()
{
    m_showing = true;
}

void TProgressDialog::Close()
{
    m_showing = false;
}

// Lets the windows repaint while the caller keeps the thread busy.
void TProgressDialog::ProcessMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // Leave the quit request for the message loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
