/*
 * Owns the tools by id and tracks which one is current and which one overrides it for a while.
 * Both pointers merely borrow from m_modes, so File clears them before it deletes a replaced tool.
 * Tools are activated and deactivated against the active window that g_toolModeHost reports.
 */
#include "ToolModeSrv.h"

#include "LayerBrush.h"
#include "TextToolMode.h"
#include "ToolMode.h"
#include "ToolModeHost.h"

ToolModeSrv::ToolModeSrv(std::span<const ToolModeRegistration> modes)
{
    for (const ToolModeRegistration& entry : modes)
        if (ToolMode* mode = entry.create())
            File(entry.id, mode);
}

ToolModeSrv::~ToolModeSrv()
{
    m_currentMode = nullptr;
    m_overrideMode = nullptr;
    // The map deletes the tools in ascending id order.
}

void ToolModeSrv::File(ToolModeId id, ToolMode* mode)
{
    // Relies on a new id's slot starting as null; the delete below then does nothing.
    ToolMode*& slot = m_modes[id];
    if (slot == mode)
        return;
    if (m_currentMode == slot)
        m_currentMode = nullptr;
    if (m_overrideMode == slot)
        m_overrideMode = nullptr;
    delete slot;
    slot = mode;
}

bool ToolModeSrv::AddMode(ToolMode* mode)
{
    if (!mode)
        return false;
    File(mode->GetToolModeId(), mode);
    return true;
}

ToolMode* ToolModeSrv::GetMode(ToolModeId id) const
{
    auto it = m_modes.find(id);
    return it == m_modes.end() ? nullptr : it->second;
}

ToolModeId ToolModeSrv::GetCurrentModeId() const
{
    return m_currentMode ? m_currentMode->GetToolModeId() : 0;
}

bool ToolModeSrv::IsSelectionMode(ToolModeId id) const
{
    const ToolMode* mode = GetMode(id);
    return mode && mode->GetToolGroup() == ToolMode::GroupSelection;
}

bool ToolModeSrv::SwitchMode(ToolModeId id)
{
    ToolMode* mode = GetMode(id);
    if (!mode)
        return false;
    // The new tool is already current while the old one's Deactivate runs, so a query made from
    // there gets the new one.
    ToolMode* old = m_currentMode;
    m_currentMode = mode;
    ToolView* view = g_toolModeHost.GetActiveView();
    // Without a picture window the tool waits for the next window that becomes active.
    if (!view)
        return true;
    if (old)
        old->Deactivate(view);
    m_currentMode->Activate(view);
    return true;
}

void ToolModeSrv::SetUpActiveView()
{
    if (ToolView* view = g_toolModeHost.GetActiveView(); view && m_currentMode)
        m_currentMode->Activate(view);
}

void ToolModeSrv::SetCurrentToolBrush(LayerBrush* brush)
{
    // The brush is taken over in either case: without a current tool it is deleted here.
    if (m_currentMode)
        m_currentMode->SetBrush(brush);
    else
        delete brush;
}

LayerBrush* ToolModeSrv::GetCurrentToolBrush() const
{
    return m_currentMode ? m_currentMode->GetToolBrush() : nullptr;
}

PictureAction* ToolModeSrv::CommitText(bool commit)
{
    // The cast also yields null when a tool of another class is filed under this id.
    auto* text = dynamic_cast<TextToolMode*>(GetMode(TextToolMode::kId));
    return text ? text->CommitText(commit) : nullptr;
}
