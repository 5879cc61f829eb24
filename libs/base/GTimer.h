// A periodic callback without a window of its own: a thread timer of the thread that starts it,
// delivered by that thread's message loop. The timer owns its callback.
#pragma once
#include "GFunctor.h"
#include "GMap.h"

#include "wintypes.h"

class GTimer
{
  public:
    // Takes ownership of the callback; the timer is not running.
    GTimer(GFunctorBase1_void<GTimer*>* callback, int interval);
    GTimer(const GTimer&) = delete;
    GTimer& operator=(const GTimer&) = delete;
    // Stops the timer and deletes the callback.
    virtual ~GTimer();

    // False when running already or when the system refuses a timer.
    bool Start();
    // False when not running or when the system refuses to kill the timer.
    bool Stop();
    bool SetRunning(bool running);
    // Stops the timer and keeps the new interval for the next Start.
    void SetInterval(int interval);
    // Calls the callback with this timer.
    void Fire();

    bool IsRunning() const { return m_running; }
    int GetInterval() const { return m_interval; }
    unsigned int GetId() const { return m_id; }

    // The timer procedure of every GTimer: fires the timer that started the system timer.
    static void CALLBACK TimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

  private:
    unsigned int m_id = 0;
    GFunctorBase1_void<GTimer*>* m_callback;
    int m_interval;
    bool m_running = false;
};

// The live timers by system timer id; one process-wide map used only by GTimer.
class TimerMap : public GMap<unsigned int, GTimer*>
{
};
