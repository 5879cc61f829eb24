// What the editing core asks of the tool service: the current tool, switching tools, which tools
// select, the current tool's brush and handing it a new one, and ending the text tool's edit.
#pragma once
#include "ToolModeId.h"

class LayerBrush;
class PictureAction;

class ToolService
{
  public:
    ToolService() = default;
    ToolService(const ToolService&) = delete;
    ToolService& operator=(const ToolService&) = delete;
    virtual ~ToolService() = default;

    // The id of the current tool (without the one lent for a moment); 0 for none.
    virtual ToolModeId GetCurrentModeId() const = 0;
    // Makes the tool of the id current (deactivating the old one and activating the new one in the
    // active picture window, when there is one); false, and nothing changed, for an id no tool has.
    virtual bool SwitchMode(ToolModeId id) = 0;
    // The current tool takes the brush over (without a current tool it is deleted).
    virtual void SetCurrentToolBrush(LayerBrush* brush) = 0;
    // The current tool's brush (still the tool's); none without a current tool or for a tool that
    // paints with none.
    virtual LayerBrush* GetCurrentToolBrush() const = 0;
    // The tool belongs to the selection tools.
    virtual bool IsSelectionMode(ToolModeId id) const = 0;
    // Ends the text tool's editing: with commit the action for the edited text (the caller owns
    // it), or none when nothing was typed or there is no text tool; without commit the text is
    // dropped and the result is none.
    virtual PictureAction* CommitText(bool commit) = 0;
    // The current tool sets itself up again in the active picture window, as when it became
    // current there (after the picture was read back under it); nothing without either.
    virtual void SetUpActiveView() {}
};
