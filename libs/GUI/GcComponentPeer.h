// The VCL window behind a skinned component (a child control, or a borderless frame for kind 1)
// and what the component does through it: the window's procedure and events, mouse capture with
// enter, leave and hover tracking, the pointer shape, and painting, directly or through a back
// buffer. Owned by the component.
#pragma once
#include "Controls.h"
#include "GMouseCursorIcon.h"

#include <cstdint>
#include <memory>

class GCanvas;
class GcComponent;
class TBitmap;
class TCanvas;
class TWinControl;
class XCustomControl;
class XCustomFrame;

class GcComponentPeer
{
  public:
    GcComponentPeer(GcComponent& component, int kind);
    ~GcComponentPeer();
    GcComponentPeer(const GcComponentPeer&) = delete;
    GcComponentPeer& operator=(const GcComponentPeer&) = delete;

    TWinControl* GetWindow() const { return m_peer.get(); }
    // Null for a component of the other kind.
    XCustomFrame* GetFrame() const { return m_framePeer; }
    XCustomControl* GetControl() const { return m_controlPeer; }

    bool CaptureMouse();
    bool ReleaseMouse();
    void SetAutoCapture(bool autoCapture) { m_autoCapture = autoCapture; }
    bool IsAutoCapture() const { return m_autoCapture; }
    bool IsMouseInside() const { return m_mouseInside; }
    void SetMouseInside(bool inside) { m_mouseInside = inside; }
    bool SetHoverTime(uint32_t milliseconds);
    void CancelHover();
    bool IsClickPending();
    bool SetCursor(GMouseCursorIcon id);

    GCanvas* GetCanvas();
    void SetDoubleBuffered(bool doubleBuffered);
    // The frame's canvas, the back buffer's while double buffered, else the control's.
    TCanvas* GetVclCanvas();
    // The buffer goes before the component leaves its parent.
    void DropBackBuffer();

    // Entry points of the window.
    void Paint(TCanvas* canvas);
    void Resized();
    void MouseDown(TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TShiftState shift, int x, int y);
    void WindowProc(TMessage& message);

  private:
    void RequestLeaveNotification();
    HWND Handle() const;

    GcComponent& m_component;
    std::unique_ptr<TWinControl> m_peer;
    XCustomControl* m_controlPeer = nullptr;
    XCustomFrame* m_framePeer = nullptr;
    TWndMethod m_previousWindowProc;
    std::unique_ptr<GCanvas> m_canvas;
    std::unique_ptr<TBitmap> m_backBuffer;
    bool m_doubleBuffered = false;
    bool m_captured = false;
    bool m_autoCapture = true;
    bool m_mouseInside = false;
    bool m_leaveTrackingArmed = false;
    bool m_cursorActive = true;
    GMouseCursorIcon m_cursorId = 0;
    uint32_t m_hoverTime = 0;
};
