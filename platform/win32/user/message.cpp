// Messages: sending and posting, within a thread, between threads and to windows of our other
// processes; replies; registered message numbers.
#include "message.h"
#include "msgqueue.h"

#include "clock.h"
#include "error.h"
#include "handle.h"
#include "input.h"
#include "ipc.h"
#include "sysinfo.h"
#include "wndtree.h"

#include <map>
#include <string>

namespace win32
{
namespace msgq
{
// Copies what a sender needs while the window lock is held. Callers can then run the procedure or
// wait for another thread without that lock. If neither found nor foreign is set, the window is
// unknown.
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
    // The full handle is compared first because the cast keeps only the low 32 bits: 0x100000012
    // would otherwise be looked up as 0x12.
    if (reinterpret_cast<uintptr_t>(hwnd) <= 0xFFFFFFFFu && value != 0 && ipc::IsForeignHandle(value))
        t.foreign = true;
    return t;
}

POINT CursorNow()
{
    // Starts at 0, 0 so the result is defined even if GetCursorPos writes nothing.
    POINT pt{0, 0};
    GetCursorPos(&pt);
    return pt;
}

namespace
{
// Posting to windows of our other processes goes through one worker, in order.
class ForeignPoster
{
  public:
    static ForeignPoster& Get()
    {
        // Allocated once and never deleted, because the detached worker uses it for as long as the
        // process runs.
        static auto* poster = new ForeignPoster;
        return *poster;
    }
    void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_items.push_back(MSG{hwnd, msg, wParam, lParam, 0, POINT{0, 0}});
        // Tested and set under m_lock, so concurrent first posts start a single worker. The flag
        // is never cleared, as Run does not return.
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
                // The lock covers only taking an item. The send below can last up to its 5000 ms
                // limit, and posters must not be held up for that long.
                std::unique_lock<std::mutex> lock(m_lock);
                m_cv.wait(lock, [&] { return !m_items.empty(); });
                m = m_items.front();
                m_items.pop_front();
            }
            bool ok = false;
            // The outcome in ok is not passed on: the poster was told of success when the message
            // was queued. Later items wait until this send ends, which keeps the order.
            ipc::SendToForeignWindow(m.hwnd, m.message, m.wParam, m.lParam, 5000, &ok);
        }
    }
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<MSG> m_items;
    bool m_running = false;
};

// Adds m to the input or the posted list and wakes the owner. It returns false for a queue whose
// thread has ended and sets no error, which is left to the callers.
bool PostTo(ThreadQueue& q, const MSG& m, bool isInput)
{
    bool driverWait;
    {
        // The alive test and the push share one lock hold, so the queue cannot be marked dead
        // between them by code that takes this lock.
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.alive)
            return false;
        // Only the newest entry is compared. In move, button press, move, the second move is
        // appended, so the press keeps its place; a changed wParam (keys held) also prevents
        // merging.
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
        // Copied under the lock for Rouse, which is called after the lock is released.
        driverWait = q.inDriverWait;
    }
    Rouse(q, driverWait);
    return true;
}

bool PostToWindow(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, bool isInput, DWORD time, POINT pt)
{
    DWORD threadId = 0;
    {
        // The window lock is released before a queue lock is taken, so the two are not nested
        // here.
        wnd::Guard guard(wnd::Lock());
        wnd::Window* w = wnd::Get(hWnd, false);
        if (w)
            threadId = w->threadId;
    }
    // Zero stands for not found. Input is never forwarded to another process, so for a foreign
    // window it ends in the error below.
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
    // The shared pointer keeps the queue object valid even if its thread ends meanwhile; PostTo
    // then sees alive as false.
    std::shared_ptr<ThreadQueue> q = threadId == OsThreadId() ? MyQueueShared() : QueueOf(threadId);
    if (!q || !PostTo(*q, MSG{hWnd, Msg, wParam, lParam, time, pt}, isInput))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

// Must be held for each use of the map that RegisteredMessages returns, including the lookup and
// insert pair.
std::mutex g_registeredLock;
std::map<std::string, UINT>& RegisteredMessages()
{
    static auto* names = new std::map<std::string, UINT>;
    return *names;
}
} // namespace
} // namespace msgq

using namespace msgq;

BOOL PostInputMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt)
{
    return PostToWindow(hWnd, Msg, wParam, lParam, true, time, pt) ? TRUE : FALSE;
}
} // namespace win32

using namespace win32;
using namespace win32::msgq;

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST)
    {
        // Each window goes through the full path again, so windows of this thread are called
        // directly and others are waited for in turn. Their results are dropped.
        for (HWND h : wnd::TopLevelWindows())
            SendMessageA(h, Msg, wParam, lParam);
        return 0;
    }
    WindowTarget t = Target(hWnd);
    if (t.found)
    {
        // The procedure runs on the caller's stack and bypasses the queue, so it overtakes
        // messages already posted. A window without a procedure answers 0.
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
    // Cleared first, so that every failure path leaves a defined 0.
    if (lpdwResult)
        *lpdwResult = 0;
    if (hWnd == HWND_BROADCAST)
    {
        // The timeout applies to each window separately: three that do not answer within 1000 ms
        // can take about 3 seconds. The return value is 1 whatever the single sends gave.
        for (HWND h : wnd::TopLevelWindows())
            SendMessageTimeoutA(h, Msg, wParam, lParam, fuFlags, uTimeout, nullptr);
        return 1;
    }
    WindowTarget t = Target(hWnd);
    LRESULT result = 0;
    bool ok = false;
    if (t.found && t.sameThread)
    {
        // A direct call cannot be interrupted, so uTimeout has no effect here.
        result = t.proc ? t.proc(hWnd, Msg, wParam, lParam) : 0;
        ok = true;
    }
    else if (t.found)
        result = SendToThread(t.threadId, hWnd, Msg, wParam, lParam, fuFlags, uTimeout, nullptr, &ok);
    else if (t.foreign)
        result = ipc::SendToForeignWindow(hWnd, Msg, wParam, lParam, uTimeout, &ok);
    else
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // The separate flag is needed because 0 is also a valid answer from a procedure.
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
        // Shared ownership lets the message outlive this call, which returns before the receiver
        // has handled it.
        auto sm = std::make_shared<SentMessage>();
        sm->hwnd = hWnd;
        sm->msg = Msg;
        sm->wParam = wParam;
        sm->lParam = lParam;
        // Marks that no sender waits for a result; ReplyMessage refuses such messages.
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
        // Both wake calls come after the lock is released, so the woken thread can take it at
        // once.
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
    // A null window means the caller's own queue, and the message carries a null hwnd.
    if (!hWnd)
        return PostTo(MyQueue(),
                      MSG{nullptr, Msg, wParam, lParam, static_cast<DWORD>(ClockMs()), CursorNow()}, false)
                   ? TRUE
                   : FALSE;
    if (hWnd == HWND_BROADCAST)
    {
        // Each window's post takes its own time and cursor position. A failed one does not change
        // the TRUE result.
        for (HWND h : wnd::TopLevelWindows())
            PostMessageA(h, Msg, wParam, lParam);
        return TRUE;
    }
    return PostToWindow(hWnd, Msg, wParam, lParam, false, static_cast<DWORD>(ClockMs()), CursorNow()) ? TRUE
                                                                                                      : FALSE;
}

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> q = idThread == OsThreadId() ? MyQueueShared() : QueueOf(idThread);
    // A missing queue and one whose thread has ended give the same error.
    if (!q ||
        !PostTo(*q, MSG{nullptr, Msg, wParam, lParam, static_cast<DWORD>(ClockMs()), CursorNow()}, false))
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
        // No message is queued here; the request is a flag and a code, so a second call before it
        // is read just replaces the exit code.
        q.quitPosted = true;
        q.quitCode = nExitCode;
        ++q.wakeCount;
    }
    q.cv.notify_all();
}

BOOL ReplyMessage(LRESULT lResult)
{
    ThreadQueue& q = MyQueue();
    // The last element of handling is the innermost message when sends nest. A null there counts
    // as not handling a sent message.
    if (q.handling.empty() || !q.handling.back())
        return FALSE;
    SentMessage* sm = q.handling.back();
    if (sm->replied || sm->notify)
        return FALSE;
    // Set before Complete, so a second reply to the same message returns FALSE and the first
    // result stands.
    sm->replied = true;
    Complete(*sm, lResult);
    return TRUE;
}

BOOL InSendMessage()
{
    ThreadQueue& q = MyQueue();
    // Still TRUE after ReplyMessage, which does not remove the entry; InSendMessageEx shows the
    // difference.
    return !q.handling.empty() && q.handling.back() ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID)
{
    ThreadQueue& q = MyQueue();
    if (q.handling.empty() || !q.handling.back())
        return ISMEX_NOSEND;
    const SentMessage* sm = q.handling.back();
    DWORD r = sm->notify ? ISMEX_NOTIFY : ISMEX_SEND;
    // A sent message that was already answered gives ISMEX_SEND | ISMEX_REPLIED, 1 | 8 = 9.
    if (sm->replied)
        r |= ISMEX_REPLIED;
    return r;
}

UINT RegisterWindowMessageA(LPCSTR lpString)
{
    if (!lpString || !*lpString)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key(lpString);
    // Folds only A to Z, independent of the locale; other bytes must match exactly.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    std::lock_guard<std::mutex> guard(g_registeredLock);
    auto& names = RegisteredMessages();
    auto it = names.find(key);
    if (it != names.end())
        return it->second;
    // Names are never removed, so the map's size gives the next free number: the first name gets
    // 0xC000, the third 0xC002. After 16384 names the result would be 0x10000, outside the range,
    // and is refused.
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
    // The same numbering that PostToWindow compares with a window's threadId, so the result can be
    // given to PostThreadMessageA.
    return OsThreadId();
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}
