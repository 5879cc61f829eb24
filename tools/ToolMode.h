// A tool of the picture windows (mover, zoom, selection forms, crop, text, brushes, ...). The picture
// window hands it every pointer and key event with the window point and the picture point; the
// handlers here do nothing, each tool overrides what it reacts to. Every tool answers its id, group,
// name and panel itself.
#pragma once
#include "GPoint.h"
#include "GString.h"
#include "OverlayObject.h"
#include "ToolKeyInfo.h"
#include "ToolModeId.h"

class LayerBrush;
class ToolParamsDlg;
class ToolView;
namespace BV
{
class Layer;
class Picture;
} // namespace BV

class ToolMode
{
  public:
    // Tool groups (GetToolGroup).
    enum : ToolGroup
    {
        GroupView = 0,
        GroupObject = 1,
        GroupPaint = 2,
        GroupRetouch = 3,
        GroupSelection = 4
    };
    // Bits of the shift state handed to the handlers.
    enum : ShiftState
    {
        ShiftKey = 0x01,
        AltKey = 0x02,
        CtrlKey = 0x04,
        LeftButton = 0x08,
        RightButton = 0x10,
        MiddleButton = 0x20,
        DoubleClick = 0x40
    };
    // The button of a press or release.
    enum Button : int
    {
        ButtonLeft = 0,
        ButtonRight = 1,
        ButtonMiddle = 2
    };

    ToolMode() = default;
    ToolMode(const ToolMode&) = delete;
    ToolMode& operator=(const ToolMode&) = delete;
    // Deletes the brush. The overlay objects belong to the tool that made them.
    virtual ~ToolMode();

    // The id the tool service files the tool under.
    virtual ToolModeId GetToolModeId() const = 0;
    virtual ToolGroup GetToolGroup() const = 0;
    virtual bool IsBrushTool() const { return false; }
    // Moves within a few pixels of a press are not delivered until the pointer leaves them.
    virtual bool HasDragThreshold() const { return false; }
    // The window keeps the mouse from press to release.
    virtual bool CapturesMouse() const { return true; }
    // The internal name; may be empty.
    virtual GString GetToolName() const = 0;
    // The tool's option panel, made and deleted by the tool; none for a tool without one.
    virtual ToolParamsDlg* GetParamsDialog() const = 0;
    // While true the window scrolls when the pointer is near its border.
    virtual bool IsDragging() const { return m_dragging; }
    // The tool's brush, owned by the tool; none for tools that do not paint.
    virtual LayerBrush* GetToolBrush() const { return m_brush; }
    virtual void OnMouseDown(ToolView*, const GPoint&, const GPoint&, ShiftState, int) {}
    virtual void OnMouseMove(ToolView*, const GPoint&, const GPoint&, ShiftState) {}
    virtual void OnMouseUp(ToolView*, const GPoint&, const GPoint&, ShiftState, int) {}
    virtual void OnDblClick(ToolView*, const GPoint&, const GPoint&) {}
    // The pointer entered the window while the mouse was not captured.
    virtual void OnMouseEnter(ToolView*) {}
    // The pointer left the window (onto its frame, or out of it while not captured), or the window
    // lost the keyboard focus.
    virtual void OnMouseLeave(ToolView*) {}
    // During a capture the pointer came back into the drawing area, or left it.
    virtual void OnMouseEnterClient(ToolView*) {}
    virtual void OnMouseLeaveClient(ToolView*) {}
    // True when the tool took the key.
    virtual bool OnKeyDown(ToolView*, const ToolKeyInfo&) { return false; }
    virtual bool OnKeyUp(ToolView*, const ToolKeyInfo&) { return false; }
    virtual void OnKeyPress(ToolView*, char) {}
    // The tool became current, or another window became active while it is current.
    virtual void Activate(ToolView*) {}
    // The tool stops being current.
    virtual void Deactivate(ToolView*) {}
    // The space bar may lend the pan tool while it is held.
    virtual bool AllowsSpacePan() const { return true; }
    // Appended to the status line by some tools.
    virtual GString GetStatusHint() const { return GString(); }
    // The picture's current layer changed (or a tutor step restored the picture): the window is
    // drawn anew.
    virtual void OnCurrentLayerChanged(ToolView* view);
    // The brush was replaced.
    virtual void OnBrushChanged() {}

    // ---- Helpers of every tool

    // Starts a stroke on the brush, when the tool has one, and sets the drag flag.
    void BeginDrag();
    void EndDrag() { m_dragging = false; }
    void SetEditing() { m_editing = true; }
    void ClearEditing() { m_editing = false; }
    bool IsEditing() const { return m_editing; }
    // Takes the brush over (the held one is deleted) and has the program show it; nothing when it
    // is the one held already.
    void SetBrush(LayerBrush* brush);
    // A copy of the library brush of that name; the brush stays when the library has none.
    void SetBrushByName(const GString& name);
    // Shows the text in the main window's status bar.
    static void SetStatusText(const GString& text);
    // Two blanks and "(x,y)".
    static GString GetBaseStatusText(const GPoint& picture);
    // The picture pixel whose corner the pointer is nearest to, within the picture.
    static GPoint SnapToPixel(ToolView* view, const GPoint& window, const GPoint& picture);
    // The topmost visible object not transparent under the point, made the current layer (the
    // background when there is none); none then.
    static BV::Layer* SelectObjectAt(BV::Picture* picture, const GPoint& point);

    // The tool's own overlay objects, drawn in the active picture window; not owned.
    OverlayObjectVector& GetOverlays() { return m_overlays; }

  private:
    LayerBrush* m_brush = nullptr;
    bool m_editing = false;
    OverlayObjectVector m_overlays;
    bool m_dragging = false;
};
