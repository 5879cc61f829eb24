// The mouse on the skinned form's frame: the hit test of its zones, presses and double clicks
// there, and the drags that move or size the form, hold a button or scroll by a bar. Owned by the
// form.
#pragma once
#include "GPoint.h"
#include "windows.h"

#include <cstdint>

class SkinForm;
struct TMessage;

class SkinFormNcMouse
{
  public:
    explicit SkinFormNcMouse(SkinForm& form);
    SkinFormNcMouse(const SkinFormNcMouse&) = delete;
    SkinFormNcMouse& operator=(const SkinFormNcMouse&) = delete;

    uint8_t GetDragMode() const { return m_dragMode; }
    void SetDragMode(uint8_t mode) { m_dragMode = mode; }
    uint8_t GetHitZone() const { return m_hitZone; }

    // Screen coordinates to the form's window coordinates (frame included).
    GPoint ScreenToWindow(const GPoint& screen);
    LRESULT HitTest(const GPoint& screen);
    void NcMouseMove(const GPoint& screen);
    void NcMouseLeave();
    void NcPress(const GPoint& screen);
    void NcDoubleClick(TMessage& message);
    // True while a drag takes the move.
    bool DragMouseMove(const GPoint& client);
    bool DragRelease();
    // The drag ends when another window takes the capture.
    void CancelDrag();
    // The form is going away: the cursor is set free.
    void Release();

  private:
    void ConfineCursor();
    void FreeCursor();

    SkinForm& m_form;
    bool m_ncLeaveTracking = false;
    bool m_cursorClipped = false;
    bool m_captureTakenByPress = false;
    int m_dragAnchorX = 0;
    int m_dragAnchorY = 0;
    uint8_t m_hitZone = 0;
    uint8_t m_dragMode = 0;
};
