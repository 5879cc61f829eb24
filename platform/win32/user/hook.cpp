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
thread_local std::vector<HookEntry> t_cbtHooks;
std::atomic<uintptr_t> g_nextHook{1};

} // namespace

HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId)
{
    if (idHook != WH_CBT || !lpfn || (dwThreadId != 0 && dwThreadId != GetCurrentThreadId()))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HHOOK handle = reinterpret_cast<HHOOK>(g_nextHook.fetch_add(1) << 4);
    t_cbtHooks.push_back(HookEntry{handle, lpfn});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    auto it = std::find_if(t_cbtHooks.begin(), t_cbtHooks.end(),
                           [&](const HookEntry& e) { return e.handle == hhk && e.proc; });
    if (it == t_cbtHooks.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    it->proc = nullptr;
    while (!t_cbtHooks.empty() && !t_cbtHooks.back().proc)
        t_cbtHooks.pop_back();
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam)
{
    // The hook set before hhk is the next live entry below it.
    size_t i = t_cbtHooks.size();
    while (i > 0 && t_cbtHooks[i - 1].handle != hhk)
        --i;
    while (i > 1)
    {
        --i;
        if (HOOKPROC proc = t_cbtHooks[i - 1].proc)
            return proc(nCode, wParam, lParam);
    }
    return 0;
}

namespace win32
{

LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam)
{
    for (size_t i = t_cbtHooks.size(); i > 0; --i)
        if (HOOKPROC proc = t_cbtHooks[i - 1].proc)
            return proc(code, wParam, lParam);
    return 0;
}

} // namespace win32
