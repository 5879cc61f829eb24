#include "focus.h"
#include "screenwindow.h"

#include "error.h"
#include "inputstate.h"
#include "ipc.h"
#include "keyboard.h"
#include "window.h"

#include <map>
#include <mutex>
#include <vector>

namespace
{

struct ThreadInput
{
    HWND focus = nullptr;
    HWND active = nullptr;
};

struct FocusState
{
    std::mutex lock;
    std::map<DWORD, ThreadInput> threads;
    HWND foreground = nullptr;
};

FocusState& State()
{
    static FocusState* s = new FocusState; // never destroyed: windows may go away during exit
    return *s;
}

// Activation handlers may activate again; a runaway chain is cut off.
thread_local int t_activationDepth = 0;
constexpr int kMaxActivationDepth = 8;

DWORD ThreadOf(HWND hwnd)
{
    return hwnd ? GetWindowThreadProcessId(hwnd, nullptr) : 0;
}

HWND FocusOf(DWORD tid)
{
    FocusState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.threads.find(tid);
    return it == s.threads.end() ? nullptr : it->second.focus;
}

// The foreground window among ours; null while another program has the keyboard.
HWND OwnForeground()
{
    FocusState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.foreground;
}

HWND ActiveOf(DWORD tid)
{
    FocusState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.threads.find(tid);
    return it == s.threads.end() ? nullptr : it->second.active;
}

bool IsSelfOrDescendant(HWND ancestor, HWND hwnd)
{
    return ancestor && hwnd && (hwnd == ancestor || IsChild(ancestor, hwnd));
}

bool IsChildStyle(HWND hwnd)
{
    return (static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & WS_CHILD) != 0;
}

// Moves the calling thread's focus: WM_KILLFOCUS to the window losing it, then WM_SETFOCUS to the
// new one unless a handler moved the focus meanwhile. No checks: callers made them.
HWND MoveFocus(HWND hwnd)
{
    FocusState& s = State();
    const DWORD tid = GetCurrentThreadId();
    HWND old;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        ThreadInput& t = s.threads[tid];
        old = t.focus;
        if (old == hwnd)
            return old;
        t.focus = hwnd;
    }
    if (old && IsWindow(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && FocusOf(tid) == hwnd && IsWindow(hwnd))
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

// WM_ACTIVATEAPP to every top-level window of the thread.
void SendActivateApp(DWORD tid, bool active, DWORD otherThread)
{
    std::vector<HWND> windows;
    EnumThreadWindows(
        tid,
        [](HWND w, LPARAM p) -> BOOL
        {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND w : windows)
    {
        if (IsWindow(w) && !IsChildStyle(w))
            SendMessageA(w, WM_ACTIVATEAPP, active ? TRUE : FALSE, static_cast<LPARAM>(otherThread));
    }
}

// Another thread of ours had the keyboard: its active window and focus give it up.
void DeactivateOtherThread(HWND otherForeground, DWORD newThread)
{
    const DWORD otid = ThreadOf(otherForeground);
    if (!otid)
        return;
    HWND focus = nullptr;
    {
        FocusState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        ThreadInput& t = s.threads[otid];
        focus = t.focus;
        t.active = nullptr;
        t.focus = nullptr;
    }
    if (IsWindow(otherForeground))
    {
        SendMessageA(otherForeground, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(otherForeground, WM_ACTIVATE, MAKELONG(WA_INACTIVE, IsIconic(otherForeground) ? 1 : 0),
                     0);
    }
    SendActivateApp(otid, false, newThread);
    if (focus && IsWindow(focus))
        SendMessageA(focus, WM_KILLFOCUS, 0, 0);
}

// Makes the top-level window (null: none) the calling thread's active window, with the message
// sequence of focus.h.
void Activate(HWND hwnd, int how)
{
    FocusState& s = State();
    const DWORD tid = GetCurrentThreadId();
    HWND old, foreground;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        old = s.threads[tid].active;
        foreground = s.foreground;
        if (hwnd && hwnd == old)
        {
            s.foreground = hwnd;
            return;
        }
        if (!hwnd && !old)
            return;
    }
    if (t_activationDepth >= kMaxActivationDepth)
        return;
    ++t_activationDepth;
    // The window comes to the top unless it is there already.
    if (hwnd && GetWindow(hwnd, GW_HWNDPREV))
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const bool appWasActive = foreground && ThreadOf(foreground) == tid;
    HWND otherForeground = foreground && !appWasActive && hwnd ? foreground : nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.threads[tid].active = hwnd;
        if (hwnd)
            s.foreground = hwnd;
        else if (appWasActive)
            s.foreground = nullptr;
    }
    if (old && IsWindow(old))
    {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                     reinterpret_cast<LPARAM>(hwnd));
    }
    if (otherForeground)
        DeactivateOtherThread(otherForeground, tid);
    if (!appWasActive && hwnd)
        SendActivateApp(tid, true, otherForeground ? ThreadOf(otherForeground) : 0);
    else if (appWasActive && !hwnd)
        SendActivateApp(tid, false, 0);
    if (hwnd && IsWindow(hwnd) && ActiveOf(tid) == hwnd)
    {
        SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(hwnd, WM_ACTIVATE, MAKELONG(how, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    }
    // The focus stays only inside the active window.
    HWND focus = FocusOf(tid);
    if (focus && !IsSelfOrDescendant(ActiveOf(tid), focus))
        MoveFocus(nullptr);
    // The display's keyboard follows: keys typed next go to the window the program made active
    // (a dialog shown, the owner of one that went), not to whatever the window system picks.
    if (hwnd && ActiveOf(tid) == hwnd)
        if (display::NativeId native = win32::NativeIdOfWindow(hwnd))
            display::GetDriver().Activate(native);
    --t_activationDepth;
}

bool CanActivate(HWND hwnd)
{
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
    return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && !(ex & WS_EX_NOACTIVATE) && !IsChildStyle(hwnd);
}

// The window that takes over when the active window goes: its owner, else the topmost other
// window of the thread that can be active (windows owned by the one going do not count).
HWND NextToActivate(HWND going)
{
    const DWORD tid = ThreadOf(going);
    HWND owner = GetWindow(going, GW_OWNER);
    if (owner && owner != going && CanActivate(owner))
        return owner;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
    {
        if (w == going || ThreadOf(w) != tid || !CanActivate(w))
            continue;
        bool ownedByGoing = false;
        for (HWND o = GetWindow(w, GW_OWNER); o; o = GetWindow(o, GW_OWNER))
        {
            if (o == going)
            {
                ownedByGoing = true;
                break;
            }
        }
        if (!ownedByGoing)
            return w;
    }
    return nullptr;
}

// Runs fn on the window's thread (at once when that is the calling thread).
void OnThreadOf(HWND hwnd, const std::function<void()>& fn)
{
    if (ThreadOf(hwnd) == GetCurrentThreadId())
    {
        fn();
        return;
    }
    win32::CallOnWindowThread(hwnd,
                              [&]() -> LRESULT
                              {
                                  fn();
                                  return 0;
                              });
}

} // namespace

HWND SetFocus(HWND hWnd)
{
    HWND before = FocusOf(GetCurrentThreadId());
    if (hWnd)
    {
        if (!IsWindow(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (ThreadOf(hWnd) != GetCurrentThreadId())
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // A disabled window takes no keys.
        if (!IsWindowEnabled(hWnd))
            return nullptr;
        HWND root = GetAncestor(hWnd, GA_ROOT);
        if (root && ActiveOf(GetCurrentThreadId()) != root)
        {
            Activate(root, WA_ACTIVE);
            if (ActiveOf(GetCurrentThreadId()) != root || !IsWindow(hWnd))
                return nullptr;
        }
    }
    MoveFocus(hWnd);
    return before;
}

HWND GetFocus()
{
    return FocusOf(GetCurrentThreadId());
}

HWND SetActiveWindow(HWND hWnd)
{
    const DWORD tid = GetCurrentThreadId();
    HWND previous = ActiveOf(tid);
    if (!hWnd)
    {
        Activate(nullptr, WA_INACTIVE);
        return previous;
    }
    if (!IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (ThreadOf(hWnd) != tid)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HWND root = GetAncestor(hWnd, GA_ROOT);
    Activate(root ? root : hWnd, WA_ACTIVE);
    return previous;
}

HWND GetActiveWindow()
{
    return ActiveOf(GetCurrentThreadId());
}

BOOL SetForegroundWindow(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hWnd));
    if (win32::ipc::IsForeignHandle(value))
        return win32::ipc::BringForeignWindowToFront(hWnd, 5000) ? TRUE : FALSE;
    if (!IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    HWND root = GetAncestor(hWnd, GA_ROOT);
    if (!root)
        root = hWnd;
    OnThreadOf(root, [root] { Activate(root, WA_ACTIVE); });
    // The display brings the native window up and gives it the keyboard.
    if (win32::input::detail::DriverInUse())
    {
        if (display::NativeId native = win32::NativeIdOfWindow(root))
            display::GetDriver().Raise(native);
    }
    return OwnForeground() == root ? TRUE : FALSE;
}

HWND GetForegroundWindow()
{
    if (HWND own = OwnForeground())
        return own;
    // Another program has the keyboard: its window, as the display sees it.
    display::Driver::ScreenWindow other;
    if (!display::GetDriver().ForegroundWindow(other) || win32::WindowFromNativeId(other.id))
        return nullptr;
    return win32::screenwindow::HandleOf(other.id);
}

namespace win32::focus
{

void Reset()
{
    FocusState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.threads.clear();
    s.foreground = nullptr;
}

} // namespace win32::focus

namespace win32::focus::detail
{

HWND KeyTarget(display::NativeId nativeWindow, bool& asSystemKey)
{
    asSystemKey = false;
    HWND foreground = OwnForeground();
    DWORD tid = ThreadOf(foreground);
    if (!tid && nativeWindow)
        tid = ThreadOf(WindowFromNativeId(nativeWindow));
    if (!tid)
        return nullptr;
    HWND focus = FocusOf(tid);
    if (focus && IsWindow(focus))
        return focus;
    HWND active = ActiveOf(tid);
    if (active && IsWindow(active))
    {
        asSystemKey = true;
        return active;
    }
    return nullptr;
}

HWND ActiveWindowOfThread(DWORD threadId)
{
    return ActiveOf(threadId);
}

void ActivateByClick(HWND topLevel)
{
    OnThreadOf(topLevel,
               [topLevel]
               {
                   if (IsWindow(topLevel) && ActiveOf(GetCurrentThreadId()) != topLevel)
                       Activate(topLevel, WA_CLICKACTIVE);
               });
}

void DisplayFocusIn(display::NativeId nativeWindow)
{
    HWND hwnd = WindowFromNativeId(nativeWindow);
    if (!hwnd || hwnd == OwnForeground())
        return;
    // A window disabled by a modal one hands the activation to it.
    if (!IsWindowEnabled(hwnd))
    {
        HWND popup = GetLastActivePopup(hwnd);
        if (!popup || popup == hwnd || !CanActivate(popup))
            return;
        hwnd = popup;
    }
    OnThreadOf(hwnd,
               [hwnd]
               {
                   if (IsWindow(hwnd))
                       Activate(hwnd, WA_ACTIVE);
               });
}

void DisplayFocusOut(display::NativeId nativeWindow)
{
    HWND hwnd = WindowFromNativeId(nativeWindow);
    if (!hwnd || hwnd != OwnForeground())
        return;
    // Keys pressed while another program has the keyboard are not seen; none stays down.
    for (UINT vk = 1; vk < 256; ++vk)
    {
        if (win32::keyboard::IsAsyncKeyDown(vk))
            win32::keyboard::SetAsyncKeyDown(vk, false);
    }
    OnThreadOf(hwnd, [] { Activate(nullptr, WA_INACTIVE); });
}

void WindowGone(HWND hwnd, bool destroyed)
{
    const DWORD tid = ThreadOf(hwnd);
    if (!tid)
        return;
    OnThreadOf(hwnd,
               [hwnd, tid]
               {
                   // The activation moves on first, so the focus follows it; focus still left inside the
                   // window goes to the window's parent (none for a top-level window).
                   if (ActiveOf(tid) == hwnd)
                       Activate(NextToActivate(hwnd), WA_ACTIVE);
                   if (IsSelfOrDescendant(hwnd, FocusOf(tid)))
                       MoveFocus(IsChildStyle(hwnd) ? GetParent(hwnd) : nullptr);
               });
    if (destroyed)
    {
        FocusState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        for (auto& [id, t] : s.threads)
        {
            if (t.focus == hwnd)
                t.focus = nullptr;
            if (t.active == hwnd)
                t.active = nullptr;
        }
        if (s.foreground == hwnd)
            s.foreground = nullptr;
    }
}

} // namespace win32::focus::detail
