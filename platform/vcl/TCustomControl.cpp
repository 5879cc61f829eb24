#include "TCustomControl.h"

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner)
{
    m_canvas.SetControl(this);
}

TCustomControl::~TCustomControl()
{
    m_canvas.FreeHandle();
}

void TCustomControl::PaintWindow(HDC dc)
{
    m_canvas.Lock();
    m_canvas.FreeHandle();
    m_canvas.SetHandle(dc);
    Paint();
    m_canvas.SetHandle(nullptr);
    m_canvas.Unlock();
}

void TCustomControl::DestroyWnd()
{
    m_canvas.FreeHandle();
    TWinControl::DestroyWnd();
}
