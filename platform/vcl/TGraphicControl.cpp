/*
 * Paints the control when WM_PAINT brings a DC in WParam, lending that DC to the canvas while
 * Paint runs; other messages go on to TControl.
 */
#include "TGraphicControl.h"

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner)
{
    m_canvas.SetControl(this);
}

TGraphicControl::~TGraphicControl()
{
    m_canvas.FreeHandle();
}

void TGraphicControl::WndProc(TMessage& message)
{
    if (message.Msg == WM_PAINT && message.WParam)
    {
        m_canvas.Lock();
        m_canvas.FreeHandle();
        m_canvas.SetHandle(reinterpret_cast<HDC>(message.WParam));
        Paint();
        m_canvas.SetHandle(nullptr);
        m_canvas.Unlock();
        message.Result = 0;
        return;
    }
    TControl::WndProc(message);
}
