#include "TThread.h"

#include "EThread.h"
#include "HiddenWindow.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

struct Call
{
    TThread* thread = nullptr;
    TThreadMethod method;
    bool wait = false;
    bool done = false;
    std::exception_ptr error;
};

// One lock for the calls waiting for the main thread and for the threads' states, so that the
// main thread can wait for either in one place.
std::mutex g_lock;
std::condition_variable g_changed;
std::deque<std::shared_ptr<Call>> g_calls;

// Read during start-up, on the thread that runs main().
const std::thread::id g_mainThread = std::this_thread::get_id();

constexpr UINT kServeCalls = WM_USER + 0x1F0;

// The main thread's hidden window that a posted message makes serve the calls, from whichever
// message loop reads the queue. Never freed: it must outlive every thread, to the process's end.
HiddenWindow* g_window = nullptr;
std::atomic<HWND> g_windowHandle{nullptr};

void EnsureWindow()
{
    if (std::this_thread::get_id() != g_mainThread)
        return;
    if (g_window && IsWindow(g_window->GetHandle()))
        return;
    g_window = new HiddenWindow(
        [](UINT message, WPARAM, LPARAM, LRESULT& result)
        {
            if (message != kServeCalls)
                return false;
            TThread::CheckSynchronize(0);
            result = 0;
            return true;
        });
    g_windowHandle = g_window->GetHandle();
}

void WakeMainThread()
{
    if (HWND hwnd = g_windowHandle.load())
        PostMessageA(hwnd, kServeCalls, 0, 0);
}

void Enqueue(const std::shared_ptr<Call>& call)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_calls.push_back(call);
    }
    g_changed.notify_all();
    WakeMainThread();
}

// Runs what is queued now; on the main thread, with g_lock held by the caller's lock.
bool RunCalls(std::unique_lock<std::mutex>& lock)
{
    bool ran = false;
    while (!g_calls.empty())
    {
        std::shared_ptr<Call> call = g_calls.front();
        g_calls.pop_front();
        lock.unlock();
        std::exception_ptr error;
        try
        {
            call->method();
        }
        catch (...)
        {
            error = std::current_exception();
        }
        lock.lock();
        ran = true;
        if (call->wait)
        {
            call->error = error;
            call->done = true;
            g_changed.notify_all();
        }
    }
    return ran;
}

// Priorities are steps from the program's own niceness, as on Windows they are relative to the
// process's class: a program started under `nice` keeps its threads' order below it.
int NiceOf(TThreadPriority priority)
{
    static const int step[] = {19, 10, 5, 0, -5, -10, -20};
    static const int base = []
    {
        errno = 0;
        const int n = getpriority(PRIO_PROCESS, 0);
        return errno ? 0 : n;
    }();
    return std::clamp(base + step[std::clamp(int(priority), 0, 6)], -20, 19);
}

} // namespace

std::thread::id TThread::MainThreadID()
{
    return g_mainThread;
}

TThread::TThread(bool createSuspended)
{
    EnsureWindow();
    if (createSuspended)
        return;
    m_autoStart = true;
    // Started from the queue, once the derived classes' constructors have all run.
    auto call = std::make_shared<Call>();
    call->thread = this;
    call->method = [this] { Launch(); };
    Enqueue(call);
}

TThread::~TThread()
{
    std::unique_lock<std::mutex> lock(g_lock);
    // Queued calls of this thread would reach a freed object: they go.
    g_calls.erase(std::remove_if(g_calls.begin(), g_calls.end(),
                                 [this](const std::shared_ptr<Call>& c)
                                 { return c->thread == this && !c->wait; }),
                  g_calls.end());
    m_destroying = true;
    if (m_launched && m_threadId == std::this_thread::get_id())
    {
        // Freed on termination, by the thread itself.
        m_thread.detach();
        return;
    }
    bool launched = m_launched;
    lock.unlock();
    if (!launched)
        return;
    Terminate();
    WaitFor();
    m_thread.join();
}

bool TThread::Launch()
{
    EnsureWindow();
    // Under the lock, which Run takes first: the thread object is in place before the thread
    // can end and free itself.
    std::lock_guard<std::mutex> lock(g_lock);
    if (m_launched)
        return false;
    m_launched = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void TThread::Start()
{
    if (!Launch() && !m_autoStart)
        throw EThread("Cannot call Start on a running or suspended thread");
}

void TThread::Resume()
{
    Launch();
}

void TThread::Terminate()
{
    m_terminated = true;
}

bool TThread::GetTerminated() const
{
    return m_terminated;
}

bool TThread::GetSuspended() const
{
    std::lock_guard<std::mutex> lock(g_lock);
    return !m_launched && !m_autoStart;
}

bool TThread::GetFinished() const
{
    std::lock_guard<std::mutex> lock(g_lock);
    return m_finished;
}

int TThread::WaitFor()
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        bool pendingStart = !m_launched && m_autoStart;
        if (!m_launched && !pendingStart)
            return m_returnValue;
    }
    Launch();
    std::unique_lock<std::mutex> lock(g_lock);
    if (m_threadId == std::this_thread::get_id())
        throw EThread("A thread cannot wait for itself");
    bool main = std::this_thread::get_id() == g_mainThread;
    while (!m_finished)
    {
        // The thread may be waiting for the main thread: serve it meanwhile.
        if (main && RunCalls(lock))
            continue;
        g_changed.wait(lock);
    }
    return m_returnValue;
}

void TThread::SetPriority(TThreadPriority priority)
{
    m_priority = priority;
    ApplyPriority();
}

void TThread::ApplyPriority()
{
    if (int tid = m_osThread.load())
        setpriority(PRIO_PROCESS, id_t(tid), NiceOf(m_priority));
}

void TThread::Run()
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        m_threadId = std::this_thread::get_id();
    }
    m_osThread = int(syscall(SYS_gettid));
    if (m_priority != tpNormal)
        ApplyPriority();
    if (!m_terminated)
    {
        try
        {
            Execute();
        }
        catch (...)
        {
            m_fatalException = std::current_exception();
        }
    }
    try
    {
        DoTerminate();
    }
    catch (...)
    {
        if (!m_fatalException)
            m_fatalException = std::current_exception();
    }
    bool freeSelf = m_freeOnTerminate;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        m_finished = true;
        freeSelf = freeSelf && !m_destroying;
        g_changed.notify_all();
    }
    if (freeSelf)
        delete this;
}

void TThread::DoTerminate()
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // Being destroyed: the object is half gone already.
        if (m_destroying)
            return;
    }
    if (OnTerminate)
        Synchronize(this, [this] { OnTerminate(this); });
}

void TThread::Synchronize(TThread* thread, const TThreadMethod& method)
{
    if (std::this_thread::get_id() == g_mainThread)
    {
        method();
        return;
    }
    auto call = std::make_shared<Call>();
    call->thread = thread;
    call->method = method;
    call->wait = true;
    Enqueue(call);
    std::unique_lock<std::mutex> lock(g_lock);
    g_changed.wait(lock, [&] { return call->done; });
    if (call->error)
        std::rethrow_exception(call->error);
}

void TThread::Queue(TThread* thread, const TThreadMethod& method)
{
    if (std::this_thread::get_id() == g_mainThread)
    {
        method();
        return;
    }
    auto call = std::make_shared<Call>();
    call->thread = thread;
    call->method = method;
    Enqueue(call);
}

bool TThread::CheckSynchronize(int timeoutMs)
{
    if (std::this_thread::get_id() != g_mainThread)
        return false;
    EnsureWindow();
    std::unique_lock<std::mutex> lock(g_lock);
    if (timeoutMs > 0)
        g_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !g_calls.empty(); });
    return RunCalls(lock);
}
