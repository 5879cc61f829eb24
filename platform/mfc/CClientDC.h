// The DC of a window's client area, released when it goes.
#pragma once
#include "CDC.h"

class CClientDC : public CDC
{
  public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

  protected:
    HWND m_hWnd;
};
