// The tool service: the registered tool modes by id and the current one, with a temporary
// override that a tool may lend for a moment.
#pragma once
#include "GMap.h"
#include "TextToolMode.h"
#include "ToolMode.h"
#include "ToolModeRegistration.h"
#include "ToolService.h"

#include <memory>
#include <span>

class ToolModeSrv : public ToolService
{
  public:
    // Knows no tool.
    ToolModeSrv() = default;
    // Makes a mode of every line of the table (the program's tools: GetToolModes()); a line whose
    // mode cannot be made is left out.
    explicit ToolModeSrv(std::span<const ToolModeRegistration> modes)
    {
        for (const ToolModeRegistration& entry : modes)
            AddMode(entry.create());
    }
    // Takes the mode over; a mode with the same id is replaced (and deleted). False for none.
    bool AddMode(ToolMode* mode)
    {
        if (!mode)
            return false;
        std::unique_ptr<ToolMode>& slot = m_modes[mode->GetId()];
        if (slot.get() == mode)
            return true;
        if (m_current == slot.get())
            m_current = nullptr;
        if (m_override == slot.get())
            m_override = nullptr;
        slot.reset(mode);
        return true;
    }

    // The registered mode of the id; none when there is none.
    ToolMode* GetMode(ToolModeId id) const
    {
        auto it = m_modes.find(id);
        return it == m_modes.end() ? nullptr : it->second.get();
    }
    // The current mode; with override the mode lent for a moment, when there is one.
    ToolMode* GetCurrentMode(bool withOverride) const
    {
        return withOverride && m_override ? m_override : m_current;
    }
    ToolModeId GetCurrentModeId() const override { return m_current ? m_current->GetId() : 0; }
    // Lends the tool of the id for a moment (the pan tool while the middle button is held); an
    // unknown id lends none.
    void SetOverrideMode(ToolModeId id) { m_override = GetMode(id); }
    void ClearOverrideMode() { m_override = nullptr; }
    // The tool belongs to the selection tools (tool group 4).
    bool IsSelectionMode(ToolModeId id) const override
    {
        const ToolMode* mode = GetMode(id);
        return mode && mode->GetGroup() == ToolMode::GroupSelection;
    }
    // Deactivates the current mode and activates the one of the id; false, and nothing changed,
    // for an unknown id.
    bool SwitchMode(ToolModeId id) override
    {
        ToolMode* mode = GetMode(id);
        if (!mode)
            return false;
        if (m_current)
            m_current->Deactivate();
        m_current = mode;
        m_current->Activate();
        return true;
    }

    // Ends the editing of the text tool, when one is registered.
    PictureAction* CommitText(bool commit) override
    {
        auto* text = dynamic_cast<TextToolMode*>(GetMode(TextToolMode::kId));
        return text ? text->CommitText(commit) : nullptr;
    }

  private:
    GMap<ToolModeId, std::unique_ptr<ToolMode>> m_modes;
    ToolMode* m_current = nullptr;
    ToolMode* m_override = nullptr;
};
