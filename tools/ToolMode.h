// A tool of the picture windows (mover, zoom, selection forms, crop, text, brushes, ...). The picture
// window hands it every mouse, wheel and key event with the window point and the picture point; the
// handlers here do nothing, each tool overrides what it reacts to.
#pragma once
#include "GPoint.h"
#include "OverlayObject.h"
#include "ToolKeyRecord.h"
#include "ToolModeId.h"

class Brush;
class ToolParamsDlg;
class ToolView;

class ToolMode
{
  public:
    // Tool groups (GetGroup).
    enum : unsigned char
    {
        GroupSelection = 4
    };
    // Bits of the shift state byte handed to the handlers.
    enum : unsigned char
    {
        ShiftKey = 1,
        AltKey = 2,
        CtrlKey = 4,
        LeftButton = 8,
        RightButton = 16,
        MiddleButton = 32,
        // The second press of a double click.
        DoubleClick = 64
    };
    // The button of a press or release.
    enum Button : int
    {
        ButtonLeft = 0,
        ButtonRight = 1,
        ButtonMiddle = 2
    };

    ToolMode(ToolModeId id, unsigned char group) : m_id(id), m_group(group) {}
    ToolMode(const ToolMode&) = delete;
    ToolMode& operator=(const ToolMode&) = delete;
    virtual ~ToolMode() = default;

    // The id the tool is registered under.
    ToolModeId GetId() const { return m_id; }
    unsigned char GetGroup() const { return m_group; }
    void SetBrush(Brush* brush) { m_brush = brush; }

    virtual ToolModeId GetToolModeId() const { return m_id; }
    // Small moves after a press are not a drag yet.
    virtual bool UsesDragThreshold() const { return false; }
    // The window keeps the mouse from press to release.
    virtual bool CapturesMouse() const { return false; }
    // An operation (such as a drag) is in progress.
    virtual bool IsActive() const { return false; }
    // The tool's brush, not owned; none for tools that do not paint.
    virtual Brush* GetBrush() const { return m_brush; }
    // The tool's option panel, which the tool-option bar shows; none for a tool without one.
    virtual ToolParamsDlg* GetParamsDialog() const { return nullptr; }
    virtual void OnMouseDown(ToolView*, const GPoint&, const GPoint&, unsigned char, int) {}
    virtual void OnMouseMove(ToolView*, const GPoint&, const GPoint&, unsigned char) {}
    virtual void OnMouseUp(ToolView*, const GPoint&, const GPoint&, unsigned char, int) {}
    virtual void OnDoubleClick(ToolView*, const GPoint&, const GPoint&) {}
    virtual void OnMouseEnterWindow(ToolView*) {}
    virtual void OnMouseLeaveWindow(ToolView*) {}
    virtual void OnMouseEnterClient(ToolView*) {}
    virtual void OnMouseLeaveClient(ToolView*) {}
    // True when the tool took the key.
    virtual bool OnKeyDown(ToolView*, const ToolKeyRecord&) { return false; }
    virtual bool OnKeyUp(ToolView*, const ToolKeyRecord&) { return false; }
    virtual void OnKeyPress(ToolView*, char) {}
    // The space bar pans while it is held.
    virtual bool AllowsSpacePan() const { return false; }
    // Another picture window became the active one.
    virtual void OnViewActivated(ToolView*) {}
    // The pointer's shape for the window after its current layer changed.
    virtual void UpdateCursor(ToolView*) {}

    // The tool becomes current on the main view, or stops being current.
    virtual void Activate() { m_current = true; }
    virtual void Deactivate() { m_current = false; }
    bool IsCurrent() const { return m_current; }

    // The tool's own overlay objects, drawn in the active picture window.
    OverlayObjectVector& GetOverlays() { return m_overlays; }

  private:
    ToolModeId m_id;
    unsigned char m_group;
    Brush* m_brush = nullptr;
    bool m_current = false;
    OverlayObjectVector m_overlays;
};
