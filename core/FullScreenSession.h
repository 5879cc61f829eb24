// Full screen: the main window fills the screen without its status bar until the session ends.
#pragma once
#include "Session.h"

namespace BV
{

class FullScreenSession : public Session
{
  public:
    FullScreenSession() = default;

    unsigned char GetType() const override { return TypeFullScreen; }
    // Saves the main window's window state and switches it to full screen; true.
    bool Start() override;
    // Switches full screen off and restores the saved window state.
    void End() override;
    // The status bar (41) only.
    bool HidesControl(ControlID control) const override { return control == 41; }

  private:
    unsigned char m_savedWindowState = 0;
};

} // namespace BV
