#include "CMfcWorkerThread.h"

namespace cptlib
{
CMfcWorkerThread::~CMfcWorkerThread()
{
    if (IsRunning())
    {
        m_stopRequested = true;
        Wait();
    }
    m_thread.reset();
}

void CMfcWorkerThread::Stop(bool wait)
{
    m_stopRequested = true;
    if (wait)
        Wait();
}

bool CMfcWorkerThread::IsStopRequested()
{
    return m_stopRequested.load();
}

bool CMfcWorkerThread::IsRunning() const
{
    return m_thread && WaitForSingleObject(m_thread->m_hThread, 0) == WAIT_TIMEOUT;
}

UINT AFX_CDECL CMfcWorkerThread::ThreadProc(LPVOID param)
{
    return static_cast<CMfcWorkerThread*>(param)->Run();
}

bool CMfcWorkerThread::Start(DWORD creationFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security)
{
    if (IsRunning())
        return false;
    m_thread.reset();
    m_creatorThreadId = GetCurrentThreadId();
    m_stopRequested = false;
    CWinThread* thread = AfxBeginThread(ThreadProc, this, THREAD_PRIORITY_NORMAL, stackSize,
                                        creationFlags | CREATE_SUSPENDED, security);
    if (!thread)
        return false;
    // The object outlives its thread: the exit code and the handle stay readable.
    thread->m_bAutoDelete = FALSE;
    m_thread.reset(thread);
    if (!(creationFlags & CREATE_SUSPENDED))
        m_thread->ResumeThread();
    return true;
}

DWORD CMfcWorkerThread::Wait()
{
    if (!m_thread)
        return 0;
    HANDLE handle = m_thread->m_hThread;
    DWORD result = WaitForSingleObject(handle, 0);
    if (result != WAIT_TIMEOUT)
        return result;
    if (GetCurrentThreadId() != m_creatorThreadId)
        return WaitForSingleObject(handle, INFINITE);
    // On the creator: the worker may be blocked in a message sent to this thread's windows, so
    // sent messages are delivered while waiting.
    for (;;)
    {
        result = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1)
            return result;
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
}
} // namespace cptlib
