// The preview box's worker: renders the "After" view whenever the box asks, one pass at a time.
// Requests made during a pass are merged into one further pass. The lock keeps the user-interface
// thread out while a pass reads the box's maps, sizes and offsets.
#pragma once
#include "TThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class TPreviewBoxEx3;

class TPreviewBoxEx3Thread : public TThread
{
  public:
    // Starts at once, below normal priority.
    explicit TPreviewBoxEx3Thread(TPreviewBoxEx3* box);
    // Stops the thread, waiting for a pass that runs; its queued calls are dropped.
    ~TPreviewBoxEx3Thread() override;
    AnsiString ClassName() const override { return "TPreviewBoxEx3Thread"; }

    std::mutex& GetMutex() { return m_mutex; }
    // Asks for one more pass; several requests before the pass starts count as one.
    void Signal();
    // Ends the loop and waits for it.
    void Stop();
    // False while a pass runs.
    bool IsReady() const { return m_ready.load(); }
    // Passes begun so far.
    int GetPassCount() const { return m_passes.load(); }
    // Runs the call on the user-interface thread later; dropped when the thread is gone first.
    void Post(const TThreadMethod& method) { TThread::Queue(this, method); }

  protected:
    void Execute() override;

  private:
    TPreviewBoxEx3* m_box;
    std::mutex m_mutex;
    std::mutex m_eventLock;
    std::condition_variable m_event;
    bool m_signalled = false; // guarded by m_eventLock
    std::atomic<bool> m_ready{true};
    std::atomic<int> m_passes{0};
    bool m_stopped = false;
};
