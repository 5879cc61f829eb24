// The session at the bottom of the stack, started by the main window when it opens: it blocks
// the commands that need an active picture (or a selection, an object, more layers, something
// on the clipboard) and holds the user's choice of visible tool bars and windows.
#pragma once
#include "GMap.h"
#include "Session.h"

namespace BV
{

// The user's choice per control; a control without entry follows the default rule.
typedef GMap<ControlID, bool> ControlVisibilityMap;

class DefaultSession : public Session
{
  public:
    DefaultSession() = default;

    unsigned char GetType() const override { return TypeDefault; }
    bool Start() override { return true; }
    void End() override {}
    bool DisablesCommand(CommandID command) const override;
    // A stored choice decides; without one only the effect-parameter window (39) and the
    // task-assistant panel (42) are hidden.
    bool HidesControl(ControlID control) const override;

    // Stores the choice (inserting it when missing) and returns it.
    bool SetControlVisible(ControlID control, bool visible);
    // The stored choice; false without one.
    bool GetControlVisible(ControlID control) const;
    const ControlVisibilityMap& GetControlVisibilityMap() const { return m_visibility; }

  private:
    ControlVisibilityMap m_visibility;
};

} // namespace BV
