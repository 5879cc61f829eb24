// The DC of a WM_PAINT: BeginPaint at construction, EndPaint when it goes.
#pragma once
#include "CDC.h"

class CPaintDC : public CDC
{
  public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

  protected:
    HWND m_hWnd;
};
