/*
 * Turns WM_TIMER messages of a hidden window into OnTimer calls, with UpdateTimer killing and
 * setting the window's timer anew on each change of interval or enabled state.
 */
#include "TTimer.h"

#include "EOutOfResources.h"
#include "HiddenWindow.h"

namespace
{
constexpr UINT_PTR kTimerId = 1;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    m_window = std::make_unique<HiddenWindow>(
        [this](UINT message, WPARAM wParam, LPARAM, LRESULT& result)
        {
            if (message != WM_TIMER || wParam != kTimerId)
                return false;
            // A tick taken from the queue before the timer was stopped is not delivered.
            if (m_enabled && m_interval > 0)
                Timer();
            result = 0;
            return true;
        });
    UpdateTimer();
}

TTimer::~TTimer()
{
    // The window outlives this body, since members are destroyed after it, so its handle is still
    // there to use.
    KillTimer(m_window->GetHandle(), kTimerId);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned interval)
{
    if (interval == m_interval)
        return;
    m_interval = interval;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    HWND hwnd = m_window->GetHandle();
    // Killed first, so that a disabled timer or an interval of 0 ends with no timer at all.
    KillTimer(hwnd, kTimerId);
    if (m_enabled && m_interval > 0 && !SetTimer(hwnd, kTimerId, m_interval, nullptr))
        throw EOutOfResources("Not enough timers available");
}

void TTimer::Timer()
{
    if (OnTimer)
        OnTimer(this);
}
