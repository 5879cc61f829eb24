#include "message.h"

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
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace win32
{
namespace
{

// Messages of the window system's own that travel as messages between threads. They are
// recognised only when the window system itself queued them (see SentMessage::call and
// PostedNative), so a program's message of the same number is simply delivered.
constexpr UINT kMsgInvoke = 0x03F1;       // sent: runs a function on the window's thread
constexpr UINT kMsgNativeChanged = 0x03F2; // posted: the display moved or closed a native window

struct ThreadQueue;

struct SentMessage
{
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false; // guarded by the sender's queue lock
    bool replied = false;
    bool notify = false;
    const std::function<LRESULT()>* call = nullptr;
    std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue
{
    std::mutex lock;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    bool quitPosted = false;
    int quitCode = 0;
    bool alive = true;
    bool inDriverWait = false;
    unsigned wakeCount = 0; // grows with every change a waiting reader must look at
    DWORD newBits = 0;      // QS_ bits of what arrived since the queue was last read

    DWORD threadId = 0;
    std::thread::id thread;

    // Readable while sent messages wait, for a thread blocked in a send to another process
    // (see ipc::SetThreadSendPump); only written when not already signalled.
    int sendFd = -1;
    std::atomic<bool> sendSignalled{false};

    ~ThreadQueue()
    {
        if (sendFd >= 0)
            ::close(sendFd);
    }

    // Used by the owning thread alone.
    std::vector<SentMessage*> handling; // null entries: a posted message being dispatched
    LONG lastTime = 0;
    DWORD lastPos = 0;
};

std::mutex g_queuesLock;
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues()
{
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;
    return *queues;
}

std::atomic<bool> g_displayActive{false};
std::mutex g_pumpRole; // held by the one thread that waits on the display driver

DWORD OsThreadId()
{
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

void ThreadEnding(const std::shared_ptr<ThreadQueue>& q);
bool HandleIncomingSends(ThreadQueue& q);

// Marks the queue's descriptor readable after a send was queued for it (under no lock).
void SignalSend(ThreadQueue& q)
{
    if (q.sendFd < 0 || q.sendSignalled.exchange(true))
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(q.sendFd, &one, sizeof one);
}

// Lets a wait for another process's reply handle the messages sent to this thread meanwhile.
// The pump holds the queue, so the descriptor stays open as long as it is registered.
void RegisterSendPump(const std::shared_ptr<ThreadQueue>& q)
{
    q->sendFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (q->sendFd < 0)
        return;
    ipc::SetThreadSendPump(q->sendFd, [q] {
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

// The window filter of PeekMessage: null takes everything of the thread, (HWND)-1 only thread
// messages, a window its own messages and its descendants'.
class QueueFilter
{
  public:
    explicit QueueFilter(HWND filter) : m_filter(filter) {}
    bool Accepts(HWND hwnd) const
    {
        if (!m_filter)
            return true;
        if (m_filter == reinterpret_cast<HWND>(-1))
            return hwnd == nullptr;
        if (hwnd == m_filter)
            return true;
        if (!hwnd)
            return false;
        wnd::Guard guard(wnd::Lock());
        wnd::Window* parent = wnd::Get(m_filter, false);
        wnd::Window* w = wnd::Get(hwnd, false);
        return parent && w && wnd::IsAncestor(parent, w);
    }

  private:
    HWND m_filter;
};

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
    case K::CloseRequest: {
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

void PumpDisplayEvents()
{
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
LRESULT SendToThread(DWORD threadId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs,
                     const std::function<LRESULT()>* call, bool* ok)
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

struct WindowTarget
{
    bool found = false;
    bool sameThread = false;
    bool foreign = false;
    WNDPROC proc = nullptr;
    DWORD threadId = 0;
};

WindowTarget Target(HWND hwnd)
{
    WindowTarget t;
    {
        wnd::Guard guard(wnd::Lock());
        if (wnd::Window* w = wnd::Get(hwnd, false))
        {
            t.found = true;
            t.sameThread = w->thread == std::this_thread::get_id();
            t.proc = w->proc;
            t.threadId = w->threadId;
            return t;
        }
    }
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
    if (reinterpret_cast<uintptr_t>(hwnd) <= 0xFFFFFFFFu && value != 0 && ipc::IsForeignHandle(value))
        t.foreign = true;
    return t;
}

// Posting to windows of our other processes goes through one worker, in order.
class ForeignPoster
{
  public:
    static ForeignPoster& Get()
    {
        static auto* poster = new ForeignPoster;
        return *poster;
    }
    void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_items.push_back(MSG{hwnd, msg, wParam, lParam, 0, POINT{0, 0}});
        if (!m_running)
        {
            m_running = true;
            std::thread([this] { Run(); }).detach();
        }
        m_cv.notify_one();
    }

  private:
    void Run()
    {
        for (;;)
        {
            MSG m;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_cv.wait(lock, [&] { return !m_items.empty(); });
                m = m_items.front();
                m_items.pop_front();
            }
            bool ok = false;
            ipc::SendToForeignWindow(m.hwnd, m.message, m.wParam, m.lParam, 5000, &ok);
        }
    }
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<MSG> m_items;
    bool m_running = false;
};

bool PostTo(ThreadQueue& q, const MSG& m, bool isInput)
{
    bool driverWait;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.alive)
            return false;
        if (isInput)
        {
            // A move waiting unread is replaced by the newer one.
            if ((m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) && !q.input.empty() &&
                q.input.back().message == m.message && q.input.back().hwnd == m.hwnd &&
                q.input.back().wParam == m.wParam)
                q.input.back() = m;
            else
                q.input.push_back(m);
            q.newBits |= InputKind(m.message);
        }
        else
        {
            q.posted.push_back(m);
            q.newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        }
        ++q.wakeCount;
        driverWait = q.inDriverWait;
    }
    Rouse(q, driverWait);
    return true;
}

POINT CursorNow()
{
    POINT pt{0, 0};
    GetCursorPos(&pt);
    return pt;
}

bool PostToWindow(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, bool isInput, DWORD time, POINT pt)
{
    DWORD threadId = 0;
    {
        wnd::Guard guard(wnd::Lock());
        wnd::Window* w = wnd::Get(hWnd, false);
        if (w)
            threadId = w->threadId;
    }
    if (!threadId)
    {
        WindowTarget t = Target(hWnd);
        if (t.foreign && !isInput)
        {
            ForeignPoster::Get().Post(hWnd, Msg, wParam, lParam);
            return true;
        }
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    std::shared_ptr<ThreadQueue> q = threadId == OsThreadId() ? MyQueueShared() : QueueOf(threadId);
    if (!q || !PostTo(*q, MSG{hWnd, Msg, wParam, lParam, time, pt}, isInput))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

// Takes the first message of a list that the filters accept. The window filter is checked
// without the queue lock (it takes the window lock), so the candidate is taken in two steps.
bool TakeFromList(ThreadQueue& q, std::deque<MSG> ThreadQueue::*list, const QueueFilter& filter, UINT lo, UINT hi,
                  bool remove, MSG& out)
{
    std::vector<MSG> candidates;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        for (const MSG& m : q.*list)
            if (InRange(m.message, lo, hi))
                candidates.push_back(m);
    }
    for (const MSG& c : candidates)
    {
        if (!filter.Accepts(c.hwnd))
            continue;
        std::lock_guard<std::mutex> guard(q.lock);
        auto& l = q.*list;
        auto it = std::find_if(l.begin(), l.end(), [&](const MSG& m) {
            return m.hwnd == c.hwnd && m.message == c.message && m.wParam == c.wParam && m.lParam == c.lParam &&
                   m.time == c.time;
        });
        if (it == l.end())
            continue; // taken meanwhile (only the owner takes, so this is rare)
        out = *it;
        if (remove)
            l.erase(it);
        return true;
    }
    return false;
}

bool PeekInternal(ThreadQueue& q, MSG& msg, HWND hwnd, UINT lo, UINT hi, UINT flags)
{
    const bool remove = (flags & PM_REMOVE) != 0;
    DWORD types = flags >> 16;
    if (types == 0)
        types = QS_ALLINPUT;
    PumpDisplayEvents();
    if (types & QS_SENDMESSAGE)
        HandleIncomingSends(q);
    const QueueFilter filter(hwnd);
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.newBits = 0;
    }

    bool found = false;
    if (types & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE))
        found = TakeFromList(q, &ThreadQueue::posted, filter, lo, hi, remove, msg);
    if (!found && (types & QS_INPUT))
        found = TakeFromList(q, &ThreadQueue::input, filter, lo, hi, remove, msg);
    if (!found && (types & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)))
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.quitPosted)
        {
            msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(ClockMs()), CursorNow()};
            if (remove)
                q.quitPosted = false;
            found = true;
        }
    }
    if (!found && (types & QS_PAINT) && InRange(WM_PAINT, lo, hi))
    {
        if (HWND painted = wnd::NextWindowToPaint(hwnd))
        {
            msg = MSG{painted, WM_PAINT, 0, 0, static_cast<DWORD>(ClockMs()), CursorNow()};
            found = true;
        }
    }
    if (!found && (types & QS_TIMER) && InRange(WM_TIMER, lo, hi))
    {
        found = PeekTimerMessage(msg, remove, [&](HWND h) { return filter.Accepts(h); });
        if (found)
            msg.pt = CursorNow();
    }
    if (!found)
        return false;
    if (remove)
    {
        q.lastTime = static_cast<LONG>(msg.time);
        q.lastPos = static_cast<DWORD>(MAKELONG(msg.pt.x, msg.pt.y));
        input::OnMessageRead(msg);
    }
    return true;
}

bool ValidFilterWindow(HWND hwnd)
{
    if (!hwnd || hwnd == reinterpret_cast<HWND>(-1))
        return true;
    wnd::Guard guard(wnd::Lock());
    return wnd::Get(hwnd) != nullptr;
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

std::mutex g_registeredLock;
std::map<std::string, UINT>& RegisteredMessages()
{
    static auto* names = new std::map<std::string, UINT>;
    return *names;
}

} // namespace

BOOL PostInputMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt)
{
    return PostToWindow(hWnd, Msg, wParam, lParam, true, time, pt) ? TRUE : FALSE;
}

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

using namespace win32;

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST)
    {
        for (HWND h : wnd::TopLevelWindows())
            SendMessageA(h, Msg, wParam, lParam);
        return 0;
    }
    WindowTarget t = Target(hWnd);
    if (t.found)
    {
        if (t.sameThread)
            return t.proc ? t.proc(hWnd, Msg, wParam, lParam) : 0;
        return SendToThread(t.threadId, hWnd, Msg, wParam, lParam, SMTO_NORMAL, INFINITE, nullptr, nullptr);
    }
    if (t.foreign)
        return ipc::SendToForeignWindow(hWnd, Msg, wParam, lParam, INFINITE, nullptr);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LRESULT SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                            PDWORD_PTR lpdwResult)
{
    if (lpdwResult)
        *lpdwResult = 0;
    if (hWnd == HWND_BROADCAST)
    {
        for (HWND h : wnd::TopLevelWindows())
            SendMessageTimeoutA(h, Msg, wParam, lParam, fuFlags, uTimeout, nullptr);
        return 1;
    }
    WindowTarget t = Target(hWnd);
    LRESULT result = 0;
    bool ok = false;
    if (t.found && t.sameThread)
    {
        result = t.proc ? t.proc(hWnd, Msg, wParam, lParam) : 0;
        ok = true;
    }
    else if (t.found)
        result = SendToThread(t.threadId, hWnd, Msg, wParam, lParam, fuFlags, uTimeout, nullptr, &ok);
    else if (t.foreign)
        result = ipc::SendToForeignWindow(hWnd, Msg, wParam, lParam, uTimeout, &ok);
    else
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    if (!ok)
        return 0;
    if (lpdwResult)
        *lpdwResult = static_cast<DWORD_PTR>(result);
    return 1;
}

BOOL SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST)
    {
        for (HWND h : wnd::TopLevelWindows())
            SendNotifyMessageA(h, Msg, wParam, lParam);
        return TRUE;
    }
    WindowTarget t = Target(hWnd);
    if (t.found && t.sameThread)
    {
        if (t.proc)
            t.proc(hWnd, Msg, wParam, lParam);
        return TRUE;
    }
    if (t.found)
    {
        std::shared_ptr<ThreadQueue> target = QueueOf(t.threadId);
        if (!target)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        auto sm = std::make_shared<SentMessage>();
        sm->hwnd = hWnd;
        sm->msg = Msg;
        sm->wParam = wParam;
        sm->lParam = lParam;
        sm->notify = true;
        bool driverWait;
        {
            std::lock_guard<std::mutex> guard(target->lock);
            if (!target->alive)
                return FALSE;
            target->incoming.push_back(sm);
            target->newBits |= QS_SENDMESSAGE;
            ++target->wakeCount;
            driverWait = target->inDriverWait;
        }
        Rouse(*target, driverWait);
        SignalSend(*target);
        return TRUE;
    }
    if (t.foreign)
    {
        ForeignPoster::Get().Post(hWnd, Msg, wParam, lParam);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return PostTo(MyQueue(), MSG{nullptr, Msg, wParam, lParam, static_cast<DWORD>(ClockMs()), CursorNow()}, false)
                   ? TRUE
                   : FALSE;
    if (hWnd == HWND_BROADCAST)
    {
        for (HWND h : wnd::TopLevelWindows())
            PostMessageA(h, Msg, wParam, lParam);
        return TRUE;
    }
    return PostToWindow(hWnd, Msg, wParam, lParam, false, static_cast<DWORD>(ClockMs()), CursorNow()) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> q = idThread == OsThreadId() ? MyQueueShared() : QueueOf(idThread);
    if (!q || !PostTo(*q, MSG{nullptr, Msg, wParam, lParam, static_cast<DWORD>(ClockMs()), CursorNow()}, false))
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    ThreadQueue& q = MyQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.quitPosted = true;
        q.quitCode = nExitCode;
        ++q.wakeCount;
    }
    q.cv.notify_all();
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidFilterWindow(hWnd))
        return FALSE;
    ThreadQueue& q = MyQueue();
    MSG msg{};
    if (!PeekInternal(q, msg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg))
    {
        wnd::IdleFlush();
        return FALSE;
    }
    *lpMsg = msg;
    return TRUE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!ValidFilterWindow(hWnd))
        return -1;
    ThreadQueue& q = MyQueue();
    const QueueFilter filter(hWnd);
    for (;;)
    {
        unsigned seen;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            seen = q.wakeCount;
        }
        MSG msg{};
        if (PeekInternal(q, msg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
        {
            *lpMsg = msg;
            return msg.message == WM_QUIT ? FALSE : TRUE;
        }
        std::int64_t wait = -1;
        if (InRange(WM_TIMER, wMsgFilterMin, wMsgFilterMax))
            wait = TimeUntilNextTimer([&](HWND h) { return filter.Accepts(h); });
        if (wait != 0)
            WaitForChange(q, seen, wait < 0 ? -1 : std::min<std::int64_t>(wait, 100));
    }
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return FALSE;
    switch (lpMsg->message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        input::TranslateKey(*lpMsg);
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam)
    {
        // Only procedures given to SetTimer are called: a forged message must not jump anywhere.
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        if (IsTimerProc(proc))
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    WindowTarget t = Target(lpMsg->hwnd);
    if (!t.found || !t.sameThread)
    {
        SetLastError(t.found ? ERROR_MESSAGE_SYNC_ONLY : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpMsg->message == kMsgNativeChanged && wnd::HandleNativeChange(lpMsg->hwnd))
        return 0;
    ThreadQueue& q = MyQueue();
    q.handling.push_back(nullptr);
    LRESULT result = t.proc ? t.proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
    q.handling.pop_back();
    return result;
}

BOOL WaitMessage()
{
    ThreadQueue& q = MyQueue();
    for (;;)
    {
        unsigned seen;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            seen = q.wakeCount;
        }
        PumpDisplayEvents();
        if (CurrentStatus(q) & QS_ALLINPUT)
            return TRUE;
        const std::int64_t wait = TimeUntilNextTimer();
        WaitForChange(q, seen, wait < 0 ? -1 : std::min<std::int64_t>(wait, 100));
    }
}

DWORD GetQueueStatus(UINT flags)
{
    ThreadQueue& q = MyQueue();
    PumpDisplayEvents();
    const DWORD current = CurrentStatus(q) & flags;
    DWORD fresh;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        fresh = q.newBits & flags;
        q.newBits &= ~flags;
    }
    return (current << 16) | fresh;
}

BOOL GetInputState()
{
    ThreadQueue& q = MyQueue();
    PumpDisplayEvents();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.input.empty() ? FALSE : TRUE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags)
{
    if (nCount > 63 || (nCount && !pHandles))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < nCount; ++i)
    {
        auto object = LookupHandle(pHandles[i]);
        if (!object || !object->IsWaitable())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    const bool waitAll = (dwFlags & MWMO_WAITALL) != 0;
    std::vector<bool> taken(nCount, false);
    ThreadQueue& q = MyQueue();
    const std::uint64_t deadline = Deadline(dwMilliseconds);
    for (;;)
    {
        unsigned seen;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            seen = q.wakeCount;
        }
        // Objects first: a signalled object wins over input, as its index is the lower result.
        DWORD takenCount = 0;
        for (DWORD i = 0; i < nCount; ++i)
        {
            if (!taken[i])
            {
                const DWORD r = objects[i]->Wait(0);
                if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED)
                {
                    if (!waitAll)
                        return (r == WAIT_ABANDONED ? WAIT_ABANDONED : WAIT_OBJECT_0) + i;
                    taken[i] = true;
                }
            }
            if (taken[i])
                ++takenCount;
        }
        if (waitAll && nCount && takenCount == nCount)
            return WAIT_OBJECT_0;
        PumpDisplayEvents();
        if (!waitAll && (CurrentStatus(q) & dwWakeMask))
            return WAIT_OBJECT_0 + nCount;
        std::int64_t left = Remaining(deadline);
        if (left == 0)
            return WAIT_TIMEOUT;
        // Kernel objects have no way to rouse us: look at them every few milliseconds.
        if (nCount)
            left = left < 0 ? 2 : std::min<std::int64_t>(left, 2);
        if (dwWakeMask & QS_TIMER)
        {
            const std::int64_t t = TimeUntilNextTimer();
            if (t >= 0)
                left = left < 0 ? t : std::min(left, t);
        }
        WaitForChange(q, seen, left);
    }
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask)
{
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}

BOOL ReplyMessage(LRESULT lResult)
{
    ThreadQueue& q = MyQueue();
    if (q.handling.empty() || !q.handling.back())
        return FALSE;
    SentMessage* sm = q.handling.back();
    if (sm->replied || sm->notify)
        return FALSE;
    sm->replied = true;
    Complete(*sm, lResult);
    return TRUE;
}

BOOL InSendMessage()
{
    ThreadQueue& q = MyQueue();
    return !q.handling.empty() && q.handling.back() ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID)
{
    ThreadQueue& q = MyQueue();
    if (q.handling.empty() || !q.handling.back())
        return ISMEX_NOSEND;
    const SentMessage* sm = q.handling.back();
    DWORD r = sm->notify ? ISMEX_NOTIFY : ISMEX_SEND;
    if (sm->replied)
        r |= ISMEX_REPLIED;
    return r;
}

LONG GetMessageTime()
{
    return MyQueue().lastTime;
}

DWORD GetMessagePos()
{
    return MyQueue().lastPos;
}

UINT RegisterWindowMessageA(LPCSTR lpString)
{
    if (!lpString || !*lpString)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key(lpString);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    std::lock_guard<std::mutex> guard(g_registeredLock);
    auto& names = RegisteredMessages();
    auto it = names.find(key);
    if (it != names.end())
        return it->second;
    const UINT id = 0xC000u + static_cast<UINT>(names.size());
    if (id > 0xFFFFu)
    {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    names.emplace(key, id);
    return id;
}

DWORD GetCurrentThreadId()
{
    return OsThreadId();
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}
