// A windowed control that draws itself: WM_PAINT gives its Canvas the paint DC and calls Paint.
#pragma once
#include "TControlCanvas.h"
#include "TWinControl.h"

class TCustomControl : public TWinControl
{
  public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    AnsiString ClassName() const override { return "TCustomControl"; }

    TCanvas* GetCanvas() { return &m_canvas; }

  protected:
    // Draws the control on Canvas; the base draws nothing.
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;
    void DestroyWnd() override;

  private:
    TControlCanvas m_canvas;
};
