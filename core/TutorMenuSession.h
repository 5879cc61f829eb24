// The task assistant's menu: while its category pages are open, the task-assistant rules apply.
#pragma once
#include "Session.h"
#include "TutorSession.h"

namespace BV
{

class TutorMenuSession : public Session, public TutorSession
{
  public:
    TutorMenuSession() = default;

    unsigned char GetType() const override { return TypeTutorMenu; }
    bool Start() override { return true; }
    void End() override {}
    bool DisablesCommand(CommandID command) const override { return TutorSession::DisablesCommand(command); }
    bool ShowsControl(ControlID control) const override { return TutorSession::ShowsControl(control); }
    bool HidesControl(ControlID control) const override { return TutorSession::HidesControl(control); }
};

} // namespace BV
