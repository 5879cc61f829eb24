// A thread of the program's own: a class derives from TThread and puts the thread's work in
// Execute. Calls into the main thread (Synchronize, Queue, OnTerminate) run when the main thread
// reads its message queue, in whatever message loop it is, or calls CheckSynchronize.
//
// A thread created not suspended starts once its object is fully made: when the creating thread
// next serves the main thread's calls (see above) or calls Start, Resume or WaitFor, whichever
// comes first. A thread destroyed while it runs is told to terminate and waited for. A class whose Execute
// uses members of its own must stop the thread (Terminate, then WaitFor) in its own destructor, since those
// members are gone by the time the base's destructor waits.
#pragma once
#include "TObject.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

enum TThreadPriority
{
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical,
};

using TThreadMethod = std::function<void()>;

class TThread : public TObject
{
  public:
    // Suspended: the thread waits for Start (or Resume); otherwise it starts by itself (above).
    explicit TThread(bool createSuspended);
    ~TThread() override;
    AnsiString ClassName() const override { return "TThread"; }

    // Starts the thread; EThread when it was started already.
    void Start();
    // Starts the thread; nothing for one that was started.
    void Resume();
    // Sets Terminated; Execute is expected to look at it and return.
    void Terminate();
    // Waits until Execute has returned (serving the main thread's calls meanwhile when called on
    // the main thread) and gives ReturnValue. A thread never started answers at once.
    int WaitFor();

    bool GetSuspended() const;
    bool GetFinished() const;
    TThreadPriority GetPriority() const { return m_priority; }
    // Lower priorities make the thread nicer to the others; raising above normal needs the
    // system's permission and is otherwise kept only as a value.
    void SetPriority(TThreadPriority priority);
    bool GetFreeOnTerminate() const { return m_freeOnTerminate; }
    // The thread object deletes itself once Execute and OnTerminate are done: nobody may hold it.
    void SetFreeOnTerminate(bool free) { m_freeOnTerminate = free; }
    // The exception that ended Execute, or null.
    std::exception_ptr GetFatalException() const { return m_fatalException; }
    std::thread::id GetThreadID() const { return m_threadId; }
    int GetReturnValue() const { return m_returnValue; }

    // Runs on the main thread after Execute has returned, with the thread as sender.
    TNotifyEvent OnTerminate;

    // Runs the method on the main thread and waits for it; an exception it raises is raised in
    // the caller. Called on the main thread, it runs at once.
    static void Synchronize(TThread* thread, const TThreadMethod& method);
    // Runs the method on the main thread later without waiting (at once on the main thread).
    // Queued calls of a thread that is destroyed first are dropped.
    static void Queue(TThread* thread, const TThreadMethod& method);
    // Runs the calls waiting for the main thread, waiting up to timeoutMs for the first;
    // true when it ran any. Only the main thread runs them: elsewhere it answers false.
    static bool CheckSynchronize(int timeoutMs = 0);
    // The thread that runs the calls: the one that started the program.
    static std::thread::id MainThreadID();

  protected:
    // The thread's work.
    virtual void Execute() = 0;
    bool GetTerminated() const;
    void SetReturnValue(int value) { m_returnValue = value; }
    void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
    void Queue(const TThreadMethod& method) { Queue(this, method); }
    // Runs OnTerminate on the main thread; called once Execute has returned.
    virtual void DoTerminate();

  private:
    void Run();
    // Makes the system thread unless it was made; false when it was.
    bool Launch();
    void ApplyPriority();

    std::thread m_thread;
    std::thread::id m_threadId;
    std::atomic<int> m_osThread{0};
    bool m_launched = false;   // guarded by the calls' lock
    bool m_finished = false;   // guarded by the calls' lock
    bool m_destroying = false; // guarded by the calls' lock
    bool m_autoStart = false;
    std::atomic<bool> m_terminated{false};
    bool m_freeOnTerminate = false;
    TThreadPriority m_priority = tpNormal;
    int m_returnValue = 0;
    std::exception_ptr m_fatalException;
};
