// Shows the wait cursor for a scope: made on the stack around a long operation, it restores the
// cursor that was set before when it ends. Nested ones restore in reverse order.
#pragma once
#include "cursor.h"

class GTmpWaitCursor
{
  public:
    GTmpWaitCursor();
    virtual ~GTmpWaitCursor();
    GTmpWaitCursor(const GTmpWaitCursor&) = delete;
    GTmpWaitCursor& operator=(const GTmpWaitCursor&) = delete;

  private:
    HCURSOR m_previous;
};
