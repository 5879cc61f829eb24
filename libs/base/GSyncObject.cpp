/*
 * Waits on one kernel handle, translates the system's results into the class's own codes and
 * closes the handle on destruction.
 */
#include "GSyncObject.h"

#include "handle.h"

GSyncObject::~GSyncObject()
{
    if (m_handle)
        CloseHandle(m_handle);
}

int GSyncObject::Wait(int milliseconds)
{
    if (!m_handle)
        return kFailed;
    switch (WaitForSingleObject(m_handle, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds)))
    {
    case WAIT_OBJECT_0:
        return kSignalled;
    case WAIT_TIMEOUT:
        return kTimeout;
    case WAIT_ABANDONED:
        return kAbandoned;
    // WAIT_FAILED ends here.
    default:
        return kFailed;
    }
}
