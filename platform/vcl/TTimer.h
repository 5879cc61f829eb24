// A component that calls OnTimer every Interval milliseconds while Enabled, from the message loop
// of the thread that made it (a window timer of its own hidden window).
#pragma once
#include "TComponent.h"

#include <memory>

class HiddenWindow;

class TTimer : public TComponent
{
  public:
    explicit TTimer(TComponent* owner);
    // Stops the timer: a tick already queued is not delivered.
    ~TTimer() override;
    AnsiString ClassName() const override { return "TTimer"; }

    bool GetEnabled() const { return m_enabled; }
    // Enabling starts a full interval from now; disabling stops the timer.
    void SetEnabled(bool enabled);
    unsigned GetInterval() const { return m_interval; }
    // A new interval restarts a running timer; 0 stops it until another interval is set.
    void SetInterval(unsigned interval);

    TNotifyEvent OnTimer;

  protected:
    // Calls OnTimer.
    virtual void Timer();

  private:
    void UpdateTimer();

    bool m_enabled = true;
    unsigned m_interval = 1000;
    std::unique_ptr<HiddenWindow> m_window;
};
