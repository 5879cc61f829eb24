#include "message.h"

#include "timer.h"

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam)
    {
        // Only procedures given to SetTimer are called: a forged message must not jump anywhere.
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        if (win32::IsTimerProc(proc))
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
        return 0;
    }
    return 0;
}
