// A window's drop target: handlers per format, tried in the order they were added. Registered
// with the system through a GDropTargetWrapper made at the first Register.
#pragma once
#include "GVector.h"

#include "windows.h"

class GDropTargetTypeHandler;
class GDropTargetWrapper;

class GDropTarget
{
  public:
    GDropTarget();
    GDropTarget(const GDropTarget&) = delete;
    GDropTarget& operator=(const GDropTarget&) = delete;
    // Revokes; the handlers stay their owners'.
    virtual ~GDropTarget();

    // False for none, else appends (not owned).
    bool AddHandler(GDropTargetTypeHandler* handler);
    bool Register(HWND window);
    bool Revoke();

    const GVector<GDropTargetTypeHandler*>& GetHandlers() const { return m_handlers; }
    GDropTargetWrapper* GetWrapper() const { return m_wrapper; }

  private:
    GDropTargetWrapper* m_wrapper;
    GVector<GDropTargetTypeHandler*> m_handlers;
};
