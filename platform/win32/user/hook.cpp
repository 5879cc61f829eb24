#include "hook.h"

#include "error.h"
#include "message.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{

struct HookEntry
{
    HHOOK handle;
    HOOKPROC proc;
};

// Newest last; a hook removed while the chain runs is only marked, so the walk stays valid.
// The chain can end before other objects of its thread that unhook when they go; from then on
// the thread has no hooks, and the flag (which has no destructor) says so.
thread_local bool t_chainGone = false;
struct HookChain
{
    std::vector<HookEntry> entries;
    ~HookChain() { t_chainGone = true; }
};
thread_local HookChain t_chain;
std::atomic<uintptr_t> g_nextHook{1};

} // namespace

HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId)
{
    if (idHook != WH_CBT || !lpfn || (dwThreadId != 0 && dwThreadId != GetCurrentThreadId()))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (t_chainGone)
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return nullptr;
    }
    HHOOK handle = reinterpret_cast<HHOOK>(g_nextHook.fetch_add(1) << 4);
    t_chain.entries.push_back(HookEntry{handle, lpfn});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    if (t_chainGone)
        return TRUE; // went with the chain
    auto& hooks = t_chain.entries;
    auto it = std::find_if(hooks.begin(), hooks.end(),
                           [&](const HookEntry& e) { return e.handle == hhk && e.proc; });
    if (it == hooks.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    it->proc = nullptr;
    while (!hooks.empty() && !hooks.back().proc)
        hooks.pop_back();
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam)
{
    if (t_chainGone)
        return 0;
    const auto& hooks = t_chain.entries;
    // The hook set before hhk is the next live entry below it.
    size_t i = hooks.size();
    while (i > 0 && hooks[i - 1].handle != hhk)
        --i;
    while (i > 1)
    {
        --i;
        if (HOOKPROC proc = hooks[i - 1].proc)
            return proc(nCode, wParam, lParam);
    }
    return 0;
}

namespace win32
{

LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam)
{
    if (t_chainGone)
        return 0;
    const auto& hooks = t_chain.entries;
    for (size_t i = hooks.size(); i > 0; --i)
        if (HOOKPROC proc = hooks[i - 1].proc)
            return proc(code, wParam, lParam);
    return 0;
}

} // namespace win32
