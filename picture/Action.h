// An undoable change: done, undone and redone any number of times by toggling, named for the undo
// and redo menu entries.
#pragma once
#include "GString.h"

class Action
{
  public:
    // Not done.
    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action();

    // The caption of the undo and redo menu entries.
    virtual GString GetName() const = 0;
    // Called once before the first toggle; false means the action cannot be used.
    virtual bool Prepare() = 0;
    // Does the change when not done, undoes it when done; flips the done flag on success only.
    virtual bool Toggle() = 0;
    // The change in one direction (backward with reverse), without touching the done flag.
    virtual bool Apply(bool reverse) = 0;

    // True while the action's change is in the picture.
    bool IsDone() const { return m_done; }

  protected:
    bool m_done = false;
};
