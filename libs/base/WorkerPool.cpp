/*
 * Hands out the indices of a job one at a time under a mutex, so a thread that finishes early
 * simply takes more. Run publishes the job and raises a generation number; woken workers join the
 * caller in Work, and Run returns once the busy count is back to zero. The mutex is released while
 * a job body runs.
 */
#include "WorkerPool.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<bool> s_sharedStarted{false};
}

WorkerPool::WorkerPool(unsigned threadCount)
{
    if (threadCount == 0)
        threadCount = std::max(1u, std::thread::hardware_concurrency());
    try
    {
        // Starts at 1 because the caller is worker 0: a threadCount of 4 makes three threads.
        for (unsigned worker = 1; worker < threadCount; ++worker)
            m_threads.emplace_back(&WorkerPool::WorkerLoop, this, worker);
    }
    catch (...)
    {
        // The threads that could be made share the work; the calling thread alone still does all of it.
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that a worker about to sleep cannot miss the wake-up.
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

WorkerPool& WorkerPool::Shared()
{
    static WorkerPool pool;
    s_sharedStarted.store(true, std::memory_order_relaxed);
    return pool;
}

bool WorkerPool::SharedStarted()
{
    return s_sharedStarted.load(std::memory_order_relaxed);
}

void WorkerPool::Run(size_t count, const Job& job)
{
    std::lock_guard<std::mutex> run(m_runMutex);
    if (count == 0)
        return;
    if (m_threads.empty() || count == 1)
    {
        for (size_t index = 0; index < count; ++index)
            job(index, 0);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_job = &job;
    m_count = count;
    m_next = 0;
    m_error = nullptr;
    // Workers compare this with the last value they saw, so a spurious wake-up starts nothing.
    ++m_generation;
    m_wake.notify_all();
    ++m_busy;
    Work(0, lock);
    --m_busy;
    // No index is left to take: wait for the ones still running elsewhere.
    m_done.wait(lock, [this] { return m_busy == 0; });
    // A worker waking late finds nothing to do and never sees the job again.
    m_job = nullptr;
    // After an exception m_next may still be below m_count; the zero keeps a late worker from
    // following the null m_job once m_error is cleared.
    m_count = 0;
    m_next = 0;
    const std::exception_ptr error = m_error;
    m_error = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void WorkerPool::WorkerLoop(unsigned worker)
{
    unsigned long long seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
        if (m_stop)
            return;
        seen = m_generation;
        ++m_busy;
        Work(worker, lock);
        if (--m_busy == 0)
            m_done.notify_all();
    }
}

void WorkerPool::Work(unsigned worker, std::unique_lock<std::mutex>& lock)
{
    while (m_next < m_count && !m_error)
    {
        const size_t index = m_next++;
        // Stays valid while unlocked, since Run waits for m_busy to reach zero.
        const Job& job = *m_job;
        lock.unlock();
        try
        {
            job(index, worker);
        }
        catch (...)
        {
            lock.lock();
            if (!m_error)
                m_error = std::current_exception();
            continue;
        }
        lock.lock();
    }
}
