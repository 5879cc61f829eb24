// Window hooks of the calling thread. Only the computer-based-training hook (WH_CBT) is kept, with
// HCBT_CREATEWND and HCBT_DESTROYWND: class libraries use them to tie their window object to a
// window before the window sees its first message, and to let go of it when the window goes. Hooks belong to
// the thread that set them; global hooks are not offered.
#pragma once
#include "window.h"
#include "wintypes.h"

DECLARE_BROVISTA_HANDLE(HHOOK);

typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

#define WH_CBT 5
#define HC_ACTION 0
#define HCBT_CREATEWND 3
// wParam is the window about to be destroyed (each window of the destroyed tree, parents first,
// before its WM_DESTROY); the answer is ignored.
#define HCBT_DESTROYWND 4

// lParam of HCBT_CREATEWND; wParam is the new window. A non-zero answer stops the creation.
struct CBT_CREATEWNDA
{
    CREATESTRUCTA* lpcs;
    HWND hwndInsertAfter;
};
typedef CBT_CREATEWNDA* LPCBT_CREATEWNDA;
typedef CBT_CREATEWNDA CBT_CREATEWND;
typedef LPCBT_CREATEWNDA LPCBT_CREATEWND;

// dwThreadId 0 or the calling thread's id; any other thread fails with ERROR_INVALID_PARAMETER, as
// does any hook kind but WH_CBT. The newest hook is called first.
HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);
// Passes the event to the hook set before hhk on this thread; 0 when there is none.
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);

inline HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId)
{
    return SetWindowsHookExA(idHook, lpfn, hmod, dwThreadId);
}

namespace win32
{
// Calls the thread's CBT hooks for an event, newest first; the newest hook's answer.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);
} // namespace win32
