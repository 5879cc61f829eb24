// A canvas on a control: outside painting it draws through a DC of the control's window (for a
// windowless control, its parent's window, moved to the control's origin and clipped to it).
// While the control paints, the canvas draws on the paint DC it is handed instead.
#pragma once
#include "TCanvas.h"

class TControl;

class TControlCanvas : public TCanvas
{
  public:
    TControlCanvas() = default;
    ~TControlCanvas() override;

    TControl* GetControl() const { return m_control; }
    void SetControl(TControl* control);
    // Gives back a DC the canvas took from the window.
    void FreeHandle();

  protected:
    void CreateHandle() override;

  private:
    TControl* m_control = nullptr;
    HWND m_window = nullptr;
    HDC m_windowDC = nullptr;
};
