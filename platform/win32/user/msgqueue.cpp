// The message queues of the threads: making and finding them, waking their readers, sends between
// threads and the display's events turned into messages.
#include "msgqueue.h"

#include "clipboard.h"
#include "clock.h"
#include "dropfiles.h"
#include "error.h"
#include "handle.h"
#include "input.h"
#include "ipc.h"
#include "paint.h"
#include "sysinfo.h"
#include "timer.h"
#include "wndtree.h"

#include <algorithm>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unordered_map>

namespace win32
{
namespace msgq
{
namespace
{
std::mutex g_queuesLock;
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues()
{
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;
    return *queues;
}

std::atomic<bool> g_displayActive{false};
std::mutex g_pumpRole; // held by the one thread that waits on the display driver

void ThreadEnding(const std::shared_ptr<ThreadQueue>& q);

// Lets a wait for another process's reply handle the messages sent to this thread meanwhile.
// The pump holds the queue, so the descriptor stays open as long as it is registered.
void RegisterSendPump(const std::shared_ptr<ThreadQueue>& q)
{
    q->sendFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (q->sendFd < 0)
        return;
    ipc::SetThreadSendPump(q->sendFd,
                           [q]
                           {
                               // Cleared before draining: a send queued after this signals again.
                               q->sendSignalled.store(false);
                               uint64_t count = 0;
                               [[maybe_unused]] const ssize_t n = ::read(q->sendFd, &count, sizeof count);
                               HandleIncomingSends(*q);
                           });
}

struct QueueHolder
{
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (queue)
            ThreadEnding(queue);
    }
};
thread_local QueueHolder t_queue;
} // namespace

// Marks the queue's descriptor readable after a send was queued for it (under no lock).
void SignalSend(ThreadQueue& q)
{
    if (q.sendFd < 0 || q.sendSignalled.exchange(true))
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(q.sendFd, &one, sizeof one);
}

DWORD OsThreadId()
{
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

ThreadQueue& MyQueue()
{
    if (!t_queue.queue)
    {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = OsThreadId();
        q->thread = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> guard(g_queuesLock);
            Queues()[q->threadId] = q;
        }
        t_queue.queue = q;
        RegisterSendPump(q);
    }
    return *t_queue.queue;
}

std::shared_ptr<ThreadQueue> MyQueueShared()
{
    MyQueue();
    return t_queue.queue;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId)
{
    std::lock_guard<std::mutex> guard(g_queuesLock);
    auto it = Queues().find(threadId);
    return it == Queues().end() ? nullptr : it->second;
}

// Rouses the queue's thread after a change made under the queue's lock (which the caller has
// released).
void Rouse(ThreadQueue& q, bool driverWait)
{
    q.cv.notify_all();
    if (driverWait)
        display::GetDriver().Wake();
}

// Marks the send answered and lets its sender go on.
void Complete(SentMessage& sm, LRESULT result)
{
    if (sm.notify || !sm.sender)
        return;
    ThreadQueue& s = *sm.sender;
    bool driverWait;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (sm.done)
            return;
        sm.result = result;
        sm.done = true;
        ++s.wakeCount;
        driverWait = s.inDriverWait;
    }
    Rouse(s, driverWait);
}

namespace
{
void ThreadEnding(const std::shared_ptr<ThreadQueue>& q)
{
    std::deque<std::shared_ptr<SentMessage>> orphans;
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->alive = false;
        orphans.swap(q->incoming);
    }
    for (auto& sm : orphans)
        Complete(*sm, 0);
    {
        std::lock_guard<std::mutex> guard(g_queuesLock);
        auto it = Queues().find(q->threadId);
        if (it != Queues().end() && it->second == q)
            Queues().erase(it);
    }
    wnd::ForgetThreadWindows(q->thread);
}

// The display's events: expose, moves and close requests are the window system's own, the rest
// goes to the input layer.
void HandleDisplayEvent(const display::Event& e)
{
    using K = display::Event::Kind;
    switch (e.kind)
    {
    case K::Expose:
        wnd::NativeExposed(e.window, e.rect);
        return;
    case K::Moved:
    case K::CloseRequest:
    {
        HWND hwnd = nullptr;
        {
            wnd::Guard guard(wnd::Lock());
            hwnd = WindowFromNativeId(e.window);
            if (!hwnd)
                return;
            wnd::Window* w = wnd::Get(hwnd, false);
            if (e.kind == K::Moved)
            {
                w->pendingNativeRect = e.rect;
                w->nativeMovedPending = true;
            }
            else
                w->nativeClosePending = true;
        }
        PostMessageA(hwnd, kMsgNativeChanged, 0, 0);
        return;
    }
    case K::Restore:
        // The user restored an iconified window through the window manager's task bar.
        if (HWND hwnd = WindowFromNativeId(e.window))
            PostMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    case K::ClipboardChanged:
        clipboard::HandleDisplayEvent(e);
        return;
    case K::DropFiles:
        dropfiles::HandleDisplayEvent(e);
        return;
    default:
        input::HandleDisplayEvent(e);
        return;
    }
}
} // namespace

bool InRange(UINT m, UINT lo, UINT hi)
{
    if (lo == 0 && hi == 0)
        return true;
    if (lo <= hi)
        return m >= lo && m <= hi;
    return m >= lo || m <= hi; // a reversed range takes what lies outside the gap
}

DWORD InputKind(UINT m)
{
    if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == WM_HOTKEY)
        return m == WM_HOTKEY ? QS_HOTKEY : QS_KEY;
    if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE)
        return QS_MOUSEMOVE;
    return QS_MOUSEBUTTON;
}

namespace
{
std::atomic<std::uint64_t> g_displayPumps{0};
}

std::uint64_t DisplayPumpCount()
{
    return g_displayPumps.load(std::memory_order_acquire);
}

void PumpDisplayEvents()
{
    g_displayPumps.fetch_add(1, std::memory_order_acq_rel);
    if (!g_displayActive.load(std::memory_order_acquire))
        return;
    display::Driver& driver = display::GetDriver();
    display::Event e;
    // A bounded batch, so a flood of events cannot starve the queue.
    for (int i = 0; i < 256 && driver.Poll(e); ++i)
        HandleDisplayEvent(e);
}

// Blocks until the queue changes from `seen`, a display event may be there, or timeoutMs passes
// (-1: no limit).
void WaitForChange(ThreadQueue& q, unsigned seen, std::int64_t timeoutMs)
{
    wnd::IdleFlush();
    const bool display = g_displayActive.load(std::memory_order_acquire);
    if (display && g_pumpRole.try_lock())
    {
        {
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.wakeCount != seen)
            {
                g_pumpRole.unlock();
                return;
            }
            q.inDriverWait = true;
        }
        const int ms = timeoutMs < 0 ? 1000 : static_cast<int>(std::min<std::int64_t>(timeoutMs, 1000));
        display::GetDriver().Wait(ms);
        {
            std::lock_guard<std::mutex> guard(q.lock);
            q.inDriverWait = false;
        }
        g_pumpRole.unlock();
        return;
    }
    // Another thread waits on the display; look again now and then in case it stops doing so.
    std::int64_t limit = timeoutMs < 0 ? 1000 : timeoutMs;
    if (display)
        limit = std::min<std::int64_t>(limit, 50);
    std::unique_lock<std::mutex> lock(q.lock);
    q.cv.wait_for(lock, std::chrono::milliseconds(limit), [&] { return q.wakeCount != seen; });
}

// Handles the messages that other threads sent to this one, oldest first.
bool HandleIncomingSends(ThreadQueue& q)
{
    bool any = false;
    for (;;)
    {
        std::shared_ptr<SentMessage> sm;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.incoming.empty())
                return any;
            sm = std::move(q.incoming.front());
            q.incoming.pop_front();
        }
        any = true;
        q.handling.push_back(sm.get());
        LRESULT result = 0;
        if (sm->call)
            result = (*sm->call)();
        else
            result = wnd::CallProc(sm->hwnd, sm->msg, sm->wParam, sm->lParam);
        q.handling.pop_back();
        if (!sm->replied)
            Complete(*sm, result);
    }
}

std::uint64_t Deadline(DWORD timeoutMs)
{
    return timeoutMs == INFINITE ? UINT64_MAX : ClockMs() + timeoutMs;
}

// The real time still to wait for a deadline of the platform clock (which tests may hold still:
// then the wait is cut into slices so a moved clock is noticed).
std::int64_t Remaining(std::uint64_t deadline)
{
    if (deadline == UINT64_MAX)
        return -1;
    const std::uint64_t now = ClockMs();
    return now >= deadline ? 0 : static_cast<std::int64_t>(std::min<std::uint64_t>(deadline - now, 100));
}

// Sends to a window of another thread of this process and waits. ok: the receiver handled it.
LRESULT SendToThread(DWORD threadId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                     DWORD timeoutMs, const std::function<LRESULT()>* call, bool* ok)
{
    if (ok)
        *ok = false;
    std::shared_ptr<ThreadQueue> target = QueueOf(threadId);
    if (!target)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    ThreadQueue& me = MyQueue();
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->msg = msg;
    sm->wParam = wParam;
    sm->lParam = lParam;
    sm->call = call;
    sm->sender = t_queue.queue;
    bool driverWait;
    {
        std::lock_guard<std::mutex> guard(target->lock);
        if (!target->alive)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        target->incoming.push_back(sm);
        target->newBits |= QS_SENDMESSAGE;
        ++target->wakeCount;
        driverWait = target->inDriverWait;
    }
    Rouse(*target, driverWait);
    SignalSend(*target);

    const std::uint64_t deadline = Deadline(timeoutMs);
    for (;;)
    {
        unsigned seen;
        {
            std::lock_guard<std::mutex> guard(me.lock);
            if (sm->done)
            {
                if (ok)
                    *ok = true;
                return sm->result;
            }
            seen = me.wakeCount;
        }
        if (!(flags & SMTO_BLOCK) && HandleIncomingSends(me))
            continue;
        PumpDisplayEvents();
        const std::int64_t left = Remaining(deadline);
        if (left == 0)
        {
            // Too late: the receiver's answer, if it still comes, goes nowhere.
            std::lock_guard<std::mutex> guard(me.lock);
            if (sm->done)
            {
                if (ok)
                    *ok = true;
                return sm->result;
            }
            sm->done = true;
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
        WaitForChange(me, seen, left);
    }
}

DWORD CurrentStatus(ThreadQueue& q)
{
    DWORD bits = 0;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.incoming.empty())
            bits |= QS_SENDMESSAGE;
        if (!q.posted.empty() || q.quitPosted)
            bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        for (const MSG& m : q.input)
            bits |= InputKind(m.message);
    }
    if (wnd::NextWindowToPaint(nullptr))
        bits |= QS_PAINT;
    if (TimeUntilNextTimer() == 0)
        bits |= QS_TIMER;
    return bits;
}
} // namespace msgq

using namespace msgq;

LRESULT CallOnWindowThread(HWND hWnd, const std::function<LRESULT()>& fn, bool* ok)
{
    DWORD threadId = 0;
    bool same = false;
    {
        wnd::Guard guard(wnd::Lock());
        if (wnd::Window* w = wnd::Get(hWnd, false))
        {
            threadId = w->threadId;
            same = w->thread == std::this_thread::get_id();
        }
    }
    if (!threadId)
    {
        if (ok)
            *ok = false;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (same)
    {
        if (ok)
            *ok = true;
        return fn();
    }
    return SendToThread(threadId, hWnd, kMsgInvoke, 0, 0, SMTO_NORMAL, INFINITE, &fn, ok);
}

void WakeThreadOfWindow(HWND hWnd)
{
    DWORD threadId = 0;
    {
        wnd::Guard guard(wnd::Lock());
        if (wnd::Window* w = wnd::Get(hWnd, false))
            threadId = w->threadId;
    }
    if (!threadId || threadId == OsThreadId())
        return;
    if (std::shared_ptr<ThreadQueue> q = QueueOf(threadId))
    {
        bool driverWait;
        {
            std::lock_guard<std::mutex> guard(q->lock);
            ++q->wakeCount;
            driverWait = q->inDriverWait;
        }
        Rouse(*q, driverWait);
    }
}

namespace wnd
{
void SetDisplayActive()
{
    g_displayActive.store(true, std::memory_order_release);
}

void EnsureThreadQueue()
{
    MyQueue();
}

bool DisplayIsActive()
{
    return g_displayActive.load(std::memory_order_acquire);
}

bool IsNativeChangeMessage(UINT msg)
{
    return msg == kMsgNativeChanged;
}
} // namespace wnd
} // namespace win32
