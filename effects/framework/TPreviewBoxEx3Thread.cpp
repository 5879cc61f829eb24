/*
 * Runs preview passes on a worker thread that sleeps until it is signalled. Signal sets a flag
 * under its own lock and wakes Execute, which renders under the box lock and then queues the
 * display call.
 */
#include "TPreviewBoxEx3Thread.h"

#include "TPreviewBoxEx3.h"

TPreviewBoxEx3Thread::TPreviewBoxEx3Thread(TPreviewBoxEx3* box) : TThread(true), m_box(box)
{
    SetPriority(tpLower);
    // Started in the constructor body, when the members Execute uses are already initialised.
    Start();
}

TPreviewBoxEx3Thread::~TPreviewBoxEx3Thread()
{
    Stop();
}

void TPreviewBoxEx3Thread::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_eventLock);
        m_signalled = true;
    }
    m_event.notify_one();
}

void TPreviewBoxEx3Thread::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    Terminate();
    // Execute may be asleep, so it must be woken to see the termination request.
    Signal();
    WaitFor();
}

void TPreviewBoxEx3Thread::Execute()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_eventLock);
            m_event.wait(lock, [this] { return m_signalled; });
            // Cleared before the pass, so a request that arrives during rendering causes another
            // one.
            m_signalled = false;
        }
        if (GetTerminated())
            return;
        m_ready = false;
        ++m_passes;
        bool rendered;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            rendered = m_box->RenderAfterPass();
        }
        // Never a call into a window from here: the user-interface thread shows the view.
        if (rendered)
        {
            TPreviewBoxEx3* box = m_box;
            Post([box] { box->ShowAfter(); });
        }
        m_ready = true;
    }
}
