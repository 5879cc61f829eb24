// The mouse on the skinned form's non-client area: the hit test of the frame's zones, hot tracking
// and presses there, and the drags that move or size the form or scroll it by its bars. Owned by
// the form.
#pragma once
#include "GPoint.h"
#include "windows.h"

#include <cstdint>

class SkinForm;
struct TMessage;

class SkinFormNcMouse
{
  public:
    explicit SkinFormNcMouse(SkinForm& form) : m_form(form) {}
    SkinFormNcMouse(const SkinFormNcMouse&) = delete;
    SkinFormNcMouse& operator=(const SkinFormNcMouse&) = delete;

    uint8_t GetDragMode() const { return m_dragMode; }
    void SetDragMode(uint8_t mode) { m_dragMode = mode; }
    uint8_t GetHitZone() const { return m_hitZone; }

    // Screen to window coordinates (frame included).
    GPoint ScreenToWindow(const GPoint& screen);
    LRESULT HitTest(const GPoint& screen);
    void NcMouseMove(const GPoint& screen);
    void NcMouseLeave();
    void NcPress(const GPoint& screen);
    void NcDoubleClick(TMessage& message);
    // True while a drag or a held button takes the move.
    bool DragMouseMove(const GPoint& client);
    bool DragRelease();
    // The drag ends when another window takes the capture.
    void CancelDrag();
    // The form is going away.
    void Release();

  private:
    void ConfineCursor();
    void FreeCursor();

    SkinForm& m_form;
    bool m_ncLeaveTracking = false;
    bool m_cursorClipped = false;
    int m_dragAnchorX = 0;
    int m_dragAnchorY = 0;
    uint8_t m_hitZone = 0;
    uint8_t m_dragMode = 0;
    bool m_captureTakenByPress = false;
};
