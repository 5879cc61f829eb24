// A tool of the picture windows (mover, zoom, selection forms, crop, text, brushes, ...). What
// exists of it so far is what the editing core uses: its id, its group, its brush and its
// activation by the tool service.
#pragma once
#include "ToolModeId.h"

class Brush;

class ToolMode
{
  public:
    // Tool groups (GetGroup).
    enum : unsigned char
    {
        GroupSelection = 4
    };

    ToolMode(ToolModeId id, unsigned char group) : m_id(id), m_group(group) {}
    ToolMode(const ToolMode&) = delete;
    ToolMode& operator=(const ToolMode&) = delete;
    virtual ~ToolMode() = default;

    ToolModeId GetId() const { return m_id; }
    unsigned char GetGroup() const { return m_group; }
    // The tool's brush, not owned; none for tools that do not paint.
    Brush* GetBrush() const { return m_brush; }
    void SetBrush(Brush* brush) { m_brush = brush; }

    // The tool becomes current on the main view, or stops being current.
    virtual void Activate() { m_active = true; }
    virtual void Deactivate() { m_active = false; }
    bool IsActive() const { return m_active; }

  private:
    ToolModeId m_id;
    unsigned char m_group;
    Brush* m_brush = nullptr;
    bool m_active = false;
};
