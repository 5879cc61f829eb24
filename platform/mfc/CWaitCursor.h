// Shows the wait cursor for a scope and puts the previous cursor back.
#pragma once
#include "AfxDefs.h"

class CWaitCursor
{
  public:
    CWaitCursor() : m_hOld(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_hOld); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }

  private:
    HCURSOR m_hOld;
};
