// A small round dial for choosing a direction with the mouse: eight ticks and a pointer that a
// press or a drag turns towards the mouse. Directions are hundredths of a degree clockwise from
// straight up (0 up, 9000 right, 18000 down, 27000 left).
#pragma once
#include "TCustomControl.h"
#include "windows.h"

class TDirectionControl : public TCustomControl
{
  public:
    // Mode 0 draws a needle from the centre with a dot at its tip; any other mode draws an axis
    // through the centre without a dot.
    TDirectionControl(TComponent* owner, int mode);
    ~TDirectionControl() override;
    AnsiString ClassName() const override { return "TDirectionControl"; }

    int GetDirection() const { return m_direction; }
    // Keeps the remainder by 36000 (a negative value keeps its sign) and repaints at once; never
    // fires OnChange.
    void SetDirection(int value);

    // The direction a press at client point x, y picks.
    int DirectionAt(int x, int y) const;
    // The client point at radius q in direction d.
    POINT PointAt(int direction, int q) const;

    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

  private:
    void DrawDial();
    void DrawPointer(TColor color);
    void PickAt(int x, int y);

    int m_mode;
    int m_direction = 0;
};
