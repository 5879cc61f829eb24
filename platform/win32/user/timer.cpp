/*
 * Keeps every thread's timers in one process-wide table and turns expired ones into WM_TIMER
 * messages when a message loop asks. Nothing runs in the background: a timer is due once the clock
 * has reached its due time, and TimeUntilNextTimer tells a loop how long it may wait before
 * PeekTimerMessage has something to give. One mutex guards the table, but the caller's filter runs
 * on a copy outside it, so the chosen timer is looked up again before its message is built.
 */
#include "timer.h"

#include "clock.h"
#include "error.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{

struct Timer
{
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
    // SetTimer gives a new number on each reset too, so PeekTimerMessage can tell a timer that was
    // reset from the one it copied.
    std::uint64_t order = 0; // ties between timers due at once go to the one set first
    std::thread::id owner;
};

struct TimerTable
{
    std::mutex lock;
    std::vector<Timer> timers;
    UINT_PTR nextId = 1;
    std::uint64_t nextOrder = 1;
    // Only grows: KillTimer leaves the entry, so a message taken before its timer was stopped
    // still passes IsTimerProc.
    std::set<TIMERPROC> procs;
};

TimerTable& Table()
{
    // Never destroyed: threads remove their timers in their own exit handlers.
    static TimerTable* table = new TimerTable;
    return *table;
}

// Removes the timers of a thread when it ends: nobody would ever take their messages.
struct ThreadTimers
{
    // Set by SetTimer, so a thread that never used timers ends without touching the table or its
    // lock.
    bool used = false;
    ~ThreadTimers()
    {
        if (!used)
            return;
        TimerTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto self = std::this_thread::get_id();
        std::erase_if(t.timers, [self](const Timer& x) { return x.owner == self; });
    }
};
thread_local ThreadTimers t_threadTimers;

// The lower bound also keeps the interval above 0, which PeekTimerMessage divides by.
UINT ClampElapse(UINT elapse)
{
    return std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

// The caller holds the lock; the pointer is good only until the vector next changes.
Timer* FindTimer(TimerTable& t, HWND hwnd, UINT_PTR id)
{
    for (Timer& x : t.timers)
        if (x.hwnd == hwnd && x.id == id)
            return &x;
    return nullptr;
}

struct Candidate
{
    HWND hwnd;
    UINT_PTR id;
    std::uint64_t due;
    std::uint64_t order;
};

// The calling thread's timers, taken under the lock so that the filter can run without it.
std::vector<Candidate> ThreadCandidates(bool dueOnly, std::uint64_t now)
{
    TimerTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto self = std::this_thread::get_id();
    std::vector<Candidate> out;
    for (const Timer& x : t.timers)
        if (x.owner == self && (!dueOnly || x.due <= now))
            out.push_back({x.hwnd, x.id, x.due, x.order});
    return out;
}

} // namespace

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    t_threadTimers.used = true;
    const UINT elapse = ClampElapse(uElapse);
    const std::uint64_t now = win32::ClockMs();
    TimerTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (lpTimerFunc)
        t.procs.insert(lpTimerFunc);
    Timer* timer = FindTimer(t, hWnd, nIDEvent);
    // A thread timer is reset only by its own thread; another thread using the same number gets a
    // new timer. A window timer is reset from any thread and keeps its first owner.
    if (!hWnd && timer && timer->owner != std::this_thread::get_id())
        timer = nullptr;
    if (!timer)
    {
        UINT_PTR id = nIDEvent;
        if (!hWnd)
        {
            // Thread timer ids cycle through 1 to 0x7FFFFFFF, so a stopped timer's id comes back late.
            do
            {
                id = t.nextId;
                t.nextId = t.nextId >= 0x7FFFFFFF ? 1 : t.nextId + 1;
            } while (FindTimer(t, nullptr, id));
        }
        t.timers.push_back(Timer{hWnd, id, 0, nullptr, 0, 0, std::this_thread::get_id()});
        timer = &t.timers.back();
    }
    timer->elapse = elapse;
    timer->proc = lpTimerFunc;
    timer->due = now + elapse;
    timer->order = t.nextOrder++;
    if (!hWnd)
        return timer->id;
    // The 1 only reports success: the timer is stored under id 0, and KillTimer must be given 0.
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    TimerTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = std::find_if(t.timers.begin(), t.timers.end(),
                           [&](const Timer& x) { return x.hwnd == hWnd && x.id == uIDEvent; });
    if (it == t.timers.end())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t.timers.erase(it);
    return TRUE;
}

namespace win32
{

bool PeekTimerMessage(MSG& msg, bool remove, const WindowFilter& accept)
{
    for (;;)
    {
        // Read again on each pass, so a retry judges the timers by the present time.
        const std::uint64_t now = ClockMs();
        std::vector<Candidate> due = ThreadCandidates(true, now);
        const Candidate* best = nullptr;
        for (const Candidate& c : due)
            if ((!accept || accept(c.hwnd)) &&
                (!best || c.due < best->due || (c.due == best->due && c.order < best->order)))
                best = &c;
        if (!best)
            return false;
        TimerTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        Timer* timer = FindTimer(t, best->hwnd, best->id);
        // Killed or reset while the filter ran: look again.
        if (!timer || timer->order != best->order || timer->due > now)
            continue;
        msg = MSG{
            timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc), static_cast<DWORD>(now),
            POINT{0, 0}};
        // Moves the due time by whole intervals to the first one after now: due 1000, interval 100
        // and now 1250 give 1000 + 100 * 3 = 1300.
        if (remove)
            timer->due += timer->elapse * ((now - timer->due) / timer->elapse + 1);
        return true;
    }
}

std::int64_t TimeUntilNextTimer(const WindowFilter& accept)
{
    const std::uint64_t now = ClockMs();
    std::int64_t best = -1;
    for (const Candidate& c : ThreadCandidates(false, now))
    {
        if (accept && !accept(c.hwnd))
            continue;
        std::int64_t wait = c.due <= now ? 0 : static_cast<std::int64_t>(c.due - now);
        if (best < 0 || wait < best)
            best = wait;
    }
    return best;
}

void KillWindowTimers(HWND hWnd)
{
    // A null window marks the thread timers of all threads, which would otherwise be removed
    // together.
    if (!hWnd)
        return;
    TimerTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    std::erase_if(t.timers, [hWnd](const Timer& x) { return x.hwnd == hWnd; });
}

bool IsTimerProc(TIMERPROC proc)
{
    TimerTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    return proc && t.procs.count(proc) != 0;
}

} // namespace win32
