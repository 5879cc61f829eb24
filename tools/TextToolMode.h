// The text tool (tool 11): while the user edits a text, the tool holds the action that turns the
// edited text into a text layer; ending the edit hands it out or drops it.
#pragma once
#include "PictureAction.h"
#include "ReplaceOwned.h"
#include "ToolMode.h"

#include <new>

class TextToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 11;

    TextToolMode() : ToolMode(kId, 0) {}
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) TextToolMode(); }
    ~TextToolMode() override { delete m_pending; }

    // The action of the text being edited, which the tool takes over (a previous one is
    // deleted); none while nothing was typed.
    void SetPendingAction(PictureAction* action) { ReplaceOwned(m_pending, action); }
    bool IsEditing() const { return m_pending != nullptr; }

    // Ends the editing: with commit the action for the edited text (the caller owns it), or none
    // when nothing was typed; without commit the text is dropped and the result is none.
    PictureAction* CommitText(bool commit)
    {
        PictureAction* action = m_pending;
        m_pending = nullptr;
        if (commit)
            return action;
        delete action;
        return nullptr;
    }

  private:
    PictureAction* m_pending = nullptr;
};
