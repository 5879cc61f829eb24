// The rules that the two task-assistant sessions share: the assistant's panel is shown and the
// commands and windows that would lead the user away from its pages are taken away.
#pragma once
#include "Session.h"

namespace BV
{

class TutorSession
{
  public:
    TutorSession() = default;
    virtual ~TutorSession() = default;

    bool DisablesCommand(CommandID command) const;
    // The task-assistant panel (42).
    bool ShowsControl(ControlID control) const { return control == 42; }
    // The tools tool bar, the brush window, the object manager and the effect-parameter window.
    bool HidesControl(ControlID control) const;
};

} // namespace BV
