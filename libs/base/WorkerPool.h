// A fixed set of worker threads that run the indices of one job at a time, the calling thread taking its
// share; Run returns when every index is done, so the job may use the caller's data without locks as long
// as different indices touch different memory.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool
{
  public:
    // job(index, worker): worker is 0 on the calling thread and 1 … GetThreadCount() - 1 on the others,
    // so that each may keep its own scratch memory.
    using Job = std::function<void(size_t index, unsigned worker)>;

    // threadCount counts the calling thread; 0 takes the machine's hardware threads, at least 1.
    explicit WorkerPool(unsigned threadCount = 0);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    unsigned GetThreadCount() const { return unsigned(m_threads.size()) + 1; }

    // Runs job for every index below count and waits for all of them. Calls from several threads run one
    // after the other; a job must not call Run of its own pool. The first exception a job throws is
    // thrown here once every thread has stopped; indices not yet started are then skipped.
    void Run(size_t count, const Job& job);

    // The pool shared by the program's views, made on first use.
    static WorkerPool& Shared();
    // Whether Shared has made its threads yet.
    static bool SharedStarted();

  private:
    void WorkerLoop(unsigned worker);
    // Takes indices until none is left; called and left with m_mutex locked.
    void Work(unsigned worker, std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> m_threads;
    // Serialises Run.
    std::mutex m_runMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    // Guarded by m_mutex.
    const Job* m_job = nullptr;
    size_t m_count = 0;
    size_t m_next = 0;
    unsigned m_busy = 0;
    unsigned long long m_generation = 0;
    bool m_stop = false;
    std::exception_ptr m_error;
};
