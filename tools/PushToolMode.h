// The push tool (tool 2): drags the picture inside its window. The picture windows lend it while
// the space bar or the middle button is held; the user never selects it.
#pragma once
#include "GPoint.h"
#include "ToolMode.h"

#include <new>

class PushToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 2;
    // Program cursor "CUR_PUSHHAND".
    static constexpr int kCursor = 22;

    PushToolMode() : ToolMode(kId, 0) {}
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) PushToolMode(); }

    bool IsActive() const override { return m_dragging; }
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, unsigned char shift,
                     int button) override;
    // While the left or middle button is held the picture follows the pointer.
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture,
                     unsigned char shift) override;
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, unsigned char shift,
                   int button) override;

  private:
    GPoint m_pressPoint;
    GPoint m_pressScroll;
    bool m_dragging = false;
};
