// The text tool (tool 11): while the user edits a text, the tool holds the action that turns the
// edited text into a text layer; ending the edit hands it out or drops it.
#pragma once
#include "PictureAction.h"
#include "ReplaceOwned.h"
#include "TextStyle.h"
#include "ToolMode.h"

#include <new>

class TextToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 11;

    TextToolMode() = default;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) TextToolMode(); }
    ~TextToolMode() override { delete m_pending; }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupView; }
    GString GetToolName() const override { return GString("Text"); }
    // The panel comes with the text tool's own work.
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }
    // The space bar types a blank while a text is edited.
    bool AllowsSpacePan() const override { return !IsEditing(); }

    // The action of the text being edited, which the tool takes over (a previous one is
    // deleted); none while nothing was typed. The tool edits while it holds one.
    void SetPendingAction(PictureAction* action)
    {
        ReplaceOwned(m_pending, action);
        if (m_pending)
            SetEditing();
        else
            ClearEditing();
    }

    // Ends the editing: with commit the action for the edited text (the caller owns it), or none
    // when nothing was typed; without commit the text is dropped and the result is none.
    // The current style: copied into every new text object; the text effects dialog edits it in
    // place and then applies it.
    TextStyle& GetStyle() { return m_style; }
    // Gives the text being edited the current style.
    void ApplyStyle() {}

    PictureAction* CommitText(bool commit)
    {
        PictureAction* action = m_pending;
        m_pending = nullptr;
        ClearEditing();
        if (commit)
            return action;
        delete action;
        return nullptr;
    }

  private:
    PictureAction* m_pending = nullptr;
    TextStyle m_style{2, {}, 0xD11D35, 0, {}, 10, 135, 25, 0, 8, 0, {}, 0, 0, 4, 15, 60, 100, 0};
};
