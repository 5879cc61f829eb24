// The base of the installer's worker threads: one thread at a time runs Run; the creator can ask
// it to stop and wait for its end while still serving the messages the worker sends to it.
#pragma once
#include "afxwin.h"

#include <atomic>
#include <memory>

namespace cptlib
{
class CMfcWorkerThread
{
  public:
    CMfcWorkerThread() = default;
    // A derived worker must end its run in its own destructor (Stop with wait): by the time this
    // one runs, the derived members that Run uses are gone.
    virtual ~CMfcWorkerThread();
    CMfcWorkerThread(const CMfcWorkerThread&) = delete;
    CMfcWorkerThread& operator=(const CMfcWorkerThread&) = delete;

    // Sets the stop request; with wait, also waits for the end.
    virtual void Stop(bool wait);
    // The work; its result is the thread's exit code.
    virtual UINT Run() = 0;
    virtual bool IsStopRequested();

    // False while a run is still going, or when no thread can be made.
    bool Start(DWORD creationFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    // WAIT_OBJECT_0 once the thread has ended (0 without a thread).
    DWORD Wait();
    // Whether a started thread is still running.
    bool IsRunning() const;

  private:
    static UINT AFX_CDECL ThreadProc(LPVOID param);

    DWORD m_creatorThreadId = 0;
    std::unique_ptr<CWinThread> m_thread;
    // Written by the creator, read by the worker between pieces of work.
    std::atomic<bool> m_stopRequested{false};
};
} // namespace cptlib
