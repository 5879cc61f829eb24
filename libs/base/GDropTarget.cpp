#include "GDropTarget.h"

#include "GDropTargetWrapper.h"

#include <new>

GDropTarget::GDropTarget() : m_wrapper(nullptr) {}

GDropTarget::~GDropTarget()
{
    if (!Revoke() && m_wrapper)
        delete m_wrapper;
    m_wrapper = nullptr;
}

bool GDropTarget::AddHandler(GDropTargetTypeHandler* handler)
{
    if (!handler)
        return false;
    m_handlers.push_back(handler);
    return true;
}

bool GDropTarget::Register(HWND window)
{
    if (!window)
        return false;
    if (!m_wrapper)
    {
        m_wrapper = new (std::nothrow) GDropTargetWrapper(this);
        if (!m_wrapper)
            return false;
    }
    // A wrapper that serves a window already keeps serving it: moving it would leave that
    // registration pointing at a wrapper that no longer knows its window.
    if (m_wrapper->GetWindow() && win32::ole::RegisteredTarget(m_wrapper->GetWindow()) == m_wrapper)
        return false;
    m_wrapper->SetWindow(window);
    if (FAILED(CoLockObjectExternal(m_wrapper, TRUE, FALSE)))
        return false;
    if (SUCCEEDED(RegisterDragDrop(window, m_wrapper)))
        return true;
    CoLockObjectExternal(m_wrapper, FALSE, TRUE);
    return false;
}

bool GDropTarget::Revoke()
{
    if (!m_wrapper)
        return false;
    const HWND window = m_wrapper->GetWindow();
    // Only our own registration is taken back, never another target's on the same window.
    if (win32::ole::RegisteredTarget(window) != m_wrapper || FAILED(RevokeDragDrop(window)))
        return false;
    CoLockObjectExternal(m_wrapper, FALSE, TRUE);
    m_wrapper->Release();
    m_wrapper = nullptr;
    return true;
}
