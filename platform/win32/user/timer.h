// Timers: thread timers (no window, the system chooses the id) and window timers (the window and
// the caller's id name them). A timer belongs to the thread that set it and reaches that thread's
// message loop as WM_TIMER. As on Windows, a timer that expires again before its message was taken
// still has only one message pending: expiries that the loop missed collapse into one.
#pragma once
#include "message.h"
#include "wintypes.h"

#include <cstdint>
#include <functional>

typedef VOID(CALLBACK* TIMERPROC)(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD time);

#define USER_TIMER_MINIMUM 0x0000000Au
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu

// Intervals are kept within USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM. Without a window: a
// nIDEvent naming a live thread timer of the calling thread resets that timer, any other gives a
// new timer whose id (non-zero, unique among live thread timers) is returned. With a window: the
// timer (hWnd, nIDEvent) is made or reset, and nIDEvent is returned (1 for the id 0).
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// Stops the timer. A message taken from the queue before stays valid and is still dispatched.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

namespace win32
{

// Which windows a queue reader takes messages for: empty accepts every timer of the thread.
using WindowFilter = std::function<bool(HWND)>;

// The timer part of the calling thread's queue, for its message loop. Gives the WM_TIMER message
// of the timer that has been due the longest among those the filter accepts (its time the current
// tick count), or false when none is due. With remove, the message is taken: the timer's next
// expiry follows at its interval, skipping the expiries that already passed.
bool PeekTimerMessage(MSG& msg, bool remove, const WindowFilter& accept = {});

// Milliseconds until the next timer of the calling thread that the filter accepts is due: 0 when
// one is due now, -1 when there is none.
std::int64_t TimeUntilNextTimer(const WindowFilter& accept = {});

// Stops every timer of the window (a window being destroyed).
void KillWindowTimers(HWND hWnd);

// True when the procedure was given to SetTimer in this process; dispatching calls no other.
bool IsTimerProc(TIMERPROC proc);

} // namespace win32
