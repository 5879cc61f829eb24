/*
 * Keeps a process-wide list of registered key combinations in step with the keys the display
 * driver has grabbed. RegisterHotKey adds an entry once the driver grants the grab;
 * UnregisterHotKey, Reset and WindowGone take entries out and then release the grabs. On a key
 * press, KeyPressed looks the combination up and posts WM_HOTKEY to the window or thread that
 * registered it. One lock guards the list, and no driver call is made while it is held.
 */
#include "hotkey.h"

#include "clock.h"
#include "cursor.h"
#include "error.h"
#include "inputstate.h"
#include "window.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{

struct HotKey
{
    HWND hwnd;
    DWORD thread;
    int id;
    UINT modifiers; // MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN
    bool noRepeat;
    UINT vk;
};

constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

struct HotKeys
{
    std::mutex lock;
    std::vector<HotKey> keys;
};

HotKeys& Keys()
{
    static HotKeys* k = new HotKeys;
    return *k;
}

// The caller must hold the lock. Modifiers are compared exactly, so Ctrl+A and Ctrl+Shift+A are
// different hot keys.
bool UsedLocked(const HotKeys& k, UINT vk, UINT modifiers)
{
    return std::any_of(k.keys.begin(), k.keys.end(),
                       [&](const HotKey& h) { return h.vk == vk && h.modifiers == modifiers; });
}

} // namespace

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk)
{
    if (hWnd)
    {
        if (!IsWindow(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId())
        {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return FALSE;
        }
    }
    // Codes 1 to 0xFE are accepted, and an unknown modifier bit fails the call rather than being
    // dropped.
    if (vk == 0 || vk > 0xFE || (fsModifiers & ~(kModifierMask | MOD_NOREPEAT)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // MOD_NOREPEAT is not part of the combination: the same key with and without it counts as
    // taken.
    const UINT modifiers = fsModifiers & kModifierMask;
    HotKeys& k = Keys();
    {
        std::lock_guard<std::mutex> guard(k.lock);
        if (UsedLocked(k, vk, modifiers))
        {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    // The display takes the key from the whole screen; another program may hold it already.
    if (!display::GetDriver().GrabHotKey(vk, modifiers, true))
    {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(k.lock);
    k.keys.push_back({hWnd, GetCurrentThreadId(), id, modifiers, (fsModifiers & MOD_NOREPEAT) != 0, vk});
    return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int id)
{
    HotKeys& k = Keys();
    UINT vk = 0, modifiers = 0;
    bool stillUsed = false;
    {
        std::lock_guard<std::mutex> guard(k.lock);
        const DWORD tid = GetCurrentThreadId();
        // Entries without a window belong to a thread, so two threads may use the same id and the
        // thread must match too. If an id was registered for several keys, one call removes the
        // oldest.
        auto it = std::find_if(k.keys.begin(), k.keys.end(),
                               [&](const HotKey& h)
                               { return h.hwnd == hWnd && h.id == id && (hWnd || h.thread == tid); });
        if (it == k.keys.end())
        {
            SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
            return FALSE;
        }
        vk = it->vk;
        modifiers = it->modifiers;
        k.keys.erase(it);
        stillUsed = UsedLocked(k, vk, modifiers);
    }
    if (!stillUsed)
        display::GetDriver().GrabHotKey(vk, modifiers, false);
    return TRUE;
}

namespace win32::hotkey
{

void Reset()
{
    HotKeys& k = Keys();
    std::vector<HotKey> old;
    {
        std::lock_guard<std::mutex> guard(k.lock);
        // Swapping empties the list under the lock and leaves the driver calls for after it.
        old.swap(k.keys);
    }
    for (const HotKey& h : old)
        display::GetDriver().GrabHotKey(h.vk, h.modifiers, false);
}

} // namespace win32::hotkey

namespace win32::hotkey::detail
{

// True means the key was a hot key and is used up, even when a repeat posts nothing.
bool KeyPressed(UINT vk, UINT modifiers, bool repeat)
{
    HotKey hit{};
    {
        HotKeys& k = Keys();
        std::lock_guard<std::mutex> guard(k.lock);
        auto it = std::find_if(k.keys.begin(), k.keys.end(),
                               [&](const HotKey& h)
                               { return h.vk == vk && h.modifiers == (modifiers & kModifierMask); });
        if (it == k.keys.end())
            return false;
        hit = *it;
    }
    if (repeat && hit.noRepeat)
        return true;
    // Ctrl+Alt (0x0003) with key 0x41 gives 0x00410003.
    const LPARAM lParam = MAKELONG(hit.modifiers, hit.vk);
    // In line with the keys around it.
    if (hit.hwnd)
        win32::PostInputMessage(hit.hwnd, WM_HOTKEY, static_cast<WPARAM>(hit.id), lParam,
                                static_cast<DWORD>(win32::ClockMs()), win32::pointer::Position());
    else
        PostThreadMessageA(hit.thread, WM_HOTKEY, static_cast<WPARAM>(hit.id), lParam);
    return true;
}

void WindowGone(HWND hwnd)
{
    HotKeys& k = Keys();
    std::vector<HotKey> gone;
    {
        std::lock_guard<std::mutex> guard(k.lock);
        // Entries of other windows keep their order at the front; those of the lost window end up
        // behind them. After the erase, a combination that a remaining entry still uses is struck
        // from the release list.
        auto it = std::stable_partition(k.keys.begin(), k.keys.end(),
                                        [&](const HotKey& h) { return h.hwnd != hwnd; });
        gone.assign(it, k.keys.end());
        k.keys.erase(it, k.keys.end());
        for (auto g = gone.begin(); g != gone.end();)
            g = UsedLocked(k, g->vk, g->modifiers) ? gone.erase(g) : g + 1;
    }
    for (const HotKey& h : gone)
        display::GetDriver().GrabHotKey(h.vk, h.modifiers, false);
}

} // namespace win32::hotkey::detail
