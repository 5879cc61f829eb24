// The tool service: the program's tools by id, the current one, and the override tool that the
// picture window lends for a moment (the pan tool while the space bar or the middle button is held).
#pragma once
#include "ToolModeMap.h"
#include "ToolModeRegistration.h"
#include "ToolService.h"

#include <span>

class ToolMode;

class ToolModeSrv : public ToolService
{
  public:
    // Knows no tool.
    ToolModeSrv() = default;
    // Makes the tools in the table's order (the program's tools: GetToolModes()) and files each
    // under its line's id; a line whose tool cannot be made is left out.
    explicit ToolModeSrv(std::span<const ToolModeRegistration> modes);
    ToolModeSrv(const ToolModeSrv&) = delete;
    ToolModeSrv& operator=(const ToolModeSrv&) = delete;
    // Deletes the tools in ascending id order.
    ~ToolModeSrv() override;

    // Takes the tool over and files it under its own id; a tool with the same id is replaced (and
    // deleted). False for none.
    bool AddMode(ToolMode* mode);
    // The tools, ordered by id.
    const ToolModeMap& GetModes() const { return m_modes; }

    // The tool filed under the id; none when there is none.
    ToolMode* GetMode(ToolModeId id) const;
    // The current tool; with override the override tool, when one is set. The picture window asks
    // with override when it delivers events; everything else without.
    ToolMode* GetCurrentMode(bool withOverride) const
    {
        return withOverride && m_overrideMode ? m_overrideMode : m_currentMode;
    }
    ToolModeId GetCurrentModeId() const override;
    ToolMode* GetOverrideMode() const { return m_overrideMode; }
    // An unknown id sets no override.
    void SetOverrideMode(ToolModeId id) { m_overrideMode = GetMode(id); }
    void ClearOverrideMode() { m_overrideMode = nullptr; }
    // The tool of the id is a selection tool (group 4); false for an id no tool has.
    bool IsSelectionMode(ToolModeId id) const override;
    // The tool of the id becomes current. With an active picture window the old tool is
    // deactivated and the new one activated there (also when it is the same tool); without one
    // the new tool is current but not activated. False, and nothing changed, for an unknown id.
    bool SwitchMode(ToolModeId id) override;
    void SetCurrentToolBrush(LayerBrush* brush) override;
    LayerBrush* GetCurrentToolBrush() const override;

    // Ends the editing of the text tool, when one is registered.
    PictureAction* CommitText(bool commit) override;
    void SetUpActiveView() override;

  private:
    // Takes the tool over, filed under the id.
    void File(ToolModeId id, ToolMode* mode);

    ToolMode* m_currentMode = nullptr;
    ToolMode* m_overrideMode = nullptr;
    ToolModeMap m_modes;
};
