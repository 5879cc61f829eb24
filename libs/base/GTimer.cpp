#include "GTimer.h"

#include "timer.h"

namespace
{

TimerMap& Timers()
{
    // Lives to the end of the program: timers held by static objects are destroyed after any
    // ordinary static map would be.
    static TimerMap* timers = new TimerMap;
    return *timers;
}

// Forgets the system timer's entry if it still leads to this timer, so that a message queued
// before the timer stopped can never reach it.
void Forget(unsigned int id, GTimer* timer)
{
    TimerMap& timers = Timers();
    auto it = timers.find(id);
    if (it != timers.end() && it->second == timer)
        timers.erase(it);
}

} // namespace

GTimer::GTimer(GFunctorBase1_void<GTimer*>* callback, int interval)
    : m_callback(callback), m_interval(interval)
{
}

GTimer::~GTimer()
{
    Stop();
    Forget(m_id, this);
    delete m_callback;
}

bool GTimer::Start()
{
    if (m_running)
        return false;
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(m_interval), &GTimer::TimerProc);
    if (id == 0)
        return false;
    m_id = static_cast<unsigned int>(id);
    Timers()[m_id] = this;
    m_running = true;
    return true;
}

bool GTimer::Stop()
{
    if (!m_running || !KillTimer(nullptr, m_id))
        return false;
    Forget(m_id, this);
    m_running = false;
    return true;
}

bool GTimer::SetRunning(bool running)
{
    return running ? Start() : Stop();
}

void GTimer::SetInterval(int interval)
{
    Stop();
    m_interval = interval;
}

void GTimer::Fire()
{
    if (m_callback)
        m_callback->Invoke(this);
}

void CALLBACK GTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    TimerMap& timers = Timers();
    auto it = timers.find(static_cast<unsigned int>(id));
    if (it != timers.end())
        it->second->Fire();
}
