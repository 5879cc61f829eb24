// Messages: reading a thread's queue (PeekMessage, GetMessage), dispatching, and waiting for
// messages (WaitMessage, MsgWaitForMultipleObjects).
#include "message.h"
#include "msgqueue.h"

#include "clipboard.h"
#include "clock.h"
#include "dropfiles.h"
#include "error.h"
#include "handle.h"
#include "input.h"
#include "paint.h"
#include "sysinfo.h"
#include "timer.h"
#include "wndtree.h"

#include <algorithm>

namespace win32::msgq
{
namespace
{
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
        // Comparing the handles alone accepts the window's own messages without a lookup, so this
        // case needs neither the window lock nor a window that still exists.
        if (hwnd == m_filter)
            return true;
        if (!hwnd)
            return false;
        // Both handles are resolved under one hold of the window lock, so the tree can't change
        // between the lookups and the ancestor test. A handle that no longer resolves gives false.
        wnd::Guard guard(wnd::Lock());
        wnd::Window* parent = wnd::Get(m_filter, false);
        wnd::Window* w = wnd::Get(hwnd, false);
        return parent && w && wnd::IsAncestor(parent, w);
    }

  private:
    HWND m_filter;
};

// Takes the first message of a list that the filters accept. The window filter is checked
// without the queue lock (it takes the window lock), so the candidate is taken in two steps.
bool TakeFromList(ThreadQueue& q, std::deque<MSG> ThreadQueue::*list, const QueueFilter& filter, UINT lo,
                  UINT hi, bool remove, MSG& out)
{
    // These are copies, not iterators: the queue lock is let go before the filter runs, and a
    // message appended meanwhile would invalidate iterators into the deque.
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
        // The message is found again by value, because its position may have shifted while the
        // lock was free. The cursor position is not compared; of several equal entries the
        // frontmost is taken, which keeps the order of arrival.
        auto it = std::find_if(l.begin(), l.end(),
                               [&](const MSG& m)
                               {
                                   return m.hwnd == c.hwnd && m.message == c.message &&
                                          m.wParam == c.wParam && m.lParam == c.lParam && m.time == c.time;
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

// Asks the sources in a fixed order: posted messages, input, quit, paint, timers. A later source
// is asked only when the earlier ones gave nothing that passes, so a steady stream of posted
// messages holds back painting and timers. msg is written only when something is found.
bool PeekInternal(ThreadQueue& q, MSG& msg, HWND hwnd, UINT lo, UINT hi, UINT flags)
{
    const bool remove = (flags & PM_REMOVE) != 0;
    // The high word of the flags may limit the kinds of message by QS_ bits. Plain PM_REMOVE is
    // 0x0001, so its high word is 0 and stands for QS_ALLINPUT.
    DWORD types = flags >> 16;
    if (types == 0)
        types = QS_ALLINPUT;
    // Display events and sends come before the lists are read, so a message they queue can be
    // found by this same call. Sends are handled on the spot and never returned as a message.
    PumpDisplayEvents();
    if (types & QS_SENDMESSAGE)
        HandleIncomingSends(q);
    const QueueFilter filter(hwnd);
    {
        std::lock_guard<std::mutex> guard(q.lock);
        // This happens even when nothing passes the filters below, so GetQueueStatus afterwards
        // reports as new only what arrived after this point.
        q.newBits = 0;
    }

    bool found = false;
    if (types & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE))
        found = TakeFromList(q, &ThreadQueue::posted, filter, lo, hi, remove, msg);
    if (!found && (types & QS_INPUT))
    {
        found = TakeFromList(q, &ThreadQueue::input, filter, lo, hi, remove, msg);
        // The filter has already judged the window stored in the queue; the retargeting is given
        // the copy that goes to the caller.
        if (found)
            input::RetargetKeyInput(msg);
    }
    if (!found && (types & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)))
    {
        std::lock_guard<std::mutex> guard(q.lock);
        // Quit is a flag and not a list entry, so messages queued after it was set still come out
        // first. Neither the window filter nor the message range is applied to it, and without
        // PM_REMOVE the flag stays set for the next read.
        if (q.quitPosted)
        {
            msg = MSG{nullptr,    WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(ClockMs()),
                      CursorNow()};
            if (remove)
                q.quitPosted = false;
            found = true;
        }
    }
    if (!found && (types & QS_PAINT) && InRange(WM_PAINT, lo, hi))
    {
        // The paint message is made up here and has no list entry, so the remove flag plays no
        // part in it.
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
    // A look without PM_REMOVE skips this, so GetMessageTime and GetMessagePos keep describing the
    // last message really taken. MAKELONG keeps 16 bits of each coordinate: x = -1 is stored as
    // 0xFFFF.
    if (remove)
    {
        q.lastTime = static_cast<LONG>(msg.time);
        q.lastPos = static_cast<DWORD>(MAKELONG(msg.pt.x, msg.pt.y));
        input::OnMessageRead(msg);
    }
    return true;
}

// Null and (HWND)-1 are filter values and not windows, so they pass without a lookup.
bool ValidFilterWindow(HWND hwnd)
{
    if (!hwnd || hwnd == reinterpret_cast<HWND>(-1))
        return true;
    wnd::Guard guard(wnd::Lock());
    return wnd::Get(hwnd) != nullptr;
}
} // namespace
} // namespace win32::msgq

using namespace win32;
using namespace win32::msgq;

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
    // The message is read into a local, so the caller's structure stays untouched when FALSE is
    // returned.
    MSG msg{};
    if (!PeekInternal(q, msg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg))
    {
        wnd::IdleFlush();
        return FALSE;
    }
    *lpMsg = msg;
    return TRUE;
}

// Returns 0 for WM_QUIT alone and -1 for a bad pointer or filter window, so a loop that only tests
// for non-zero keeps running on an error.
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
            // The count must be read before the queue is searched. Something that arrives between
            // a failed search and the wait then makes the count differ from seen, and the wait
            // ends instead of sleeping past it.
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
        // A wait of 0 means a timer is due, so the loop searches again at once. Longer waits are
        // cut to 100 ms and worked out anew: a timer 250 ms away is approached in steps of at most
        // 100, 100 and 50.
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
    // A window procedure must run on the thread that owns the window, so a message for another
    // thread's window is refused here, with a different error from that for a window that is gone.
    if (!t.found || !t.sameThread)
    {
        SetLastError(t.found ? ERROR_MESSAGE_SYNC_ONLY : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpMsg->message == kMsgNativeChanged && wnd::HandleNativeChange(lpMsg->hwnd))
        return 0;
    ThreadQueue& q = MyQueue();
    // Each dispatch in progress has its own null entry. A procedure that dispatches further
    // messages stacks more on top, so every push must be matched by the pop after the call.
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
        // This only looks at the queue; the message that ends the wait is still there for the next
        // read.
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
        // Only the bits asked for are forgotten. With QS_KEY (0x0001), a key that has just arrived
        // gives 0x00010001; asking again while it still waits gives 0x00010000.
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

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                  DWORD dwWakeMask, DWORD dwFlags)
{
    // The queue takes one result index after the objects, so 63 handles and the queue fill the 64
    // results that a Win32 wait can tell apart.
    if (nCount > 63 || (nCount && !pHandles))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < nCount; ++i)
    {
        // All handles are resolved before any object is polled, so one bad handle fails the call
        // without having taken anything. The shared pointers keep the objects alive if a handle is
        // closed during the wait.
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
                    // The index is added to either base: the third object gives WAIT_OBJECT_0 + 2,
                    // or WAIT_ABANDONED + 2 for a mutex whose owner ended.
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
        // The time is checked after a full pass, so a timeout of 0 still polls everything once.
        // The deadline is fixed before the loop, so wake-ups don't lengthen the wait.
        std::int64_t left = Remaining(deadline);
        if (left == 0)
            return WAIT_TIMEOUT;
        // Kernel objects have no way to rouse us: look at them every few milliseconds.
        if (nCount)
            left = left < 0 ? 2 : std::min<std::int64_t>(left, 2);
        // A due timer counts as a wake-up when the mask asks for it, so the sleep must not outlast
        // it: with no objects, 500 ms left and a timer in 40 ms, it sleeps 40.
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
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask,
                                       fWaitAll ? MWMO_WAITALL : 0);
}

LONG GetMessageTime()
{
    return MyQueue().lastTime;
}

DWORD GetMessagePos()
{
    return MyQueue().lastPos;
}
