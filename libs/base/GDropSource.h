// A drag source: offers one data block per format from its handlers, in their order.
#pragma once
#include "GVector.h"

#include "windows.h"

class GDropSourceTypeHandler;

class GDropSource
{
  public:
    // False for none, else appends (not owned).
    bool AddHandler(GDropSourceTypeHandler* handler);
    // Removes the first occurrence; false when it is not in the list.
    bool RemoveHandler(GDropSourceTypeHandler* handler);
    // Runs a drag: 0 dropped, 1 cancelled, 2 failed. effect: 1 copy or 2 move after a drop,
    // else 0.
    int DoDragDrop(DWORD& effect);

  private:
    GVector<GDropSourceTypeHandler*> m_handlers;
};
