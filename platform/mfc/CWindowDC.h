// The DC of a whole window, its frame included, released when it goes.
#pragma once
#include "CDC.h"

class CWindowDC : public CDC
{
  public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

  protected:
    HWND m_hWnd;
};
