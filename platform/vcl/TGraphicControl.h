// A control without a window: its parent paints it (in Z order, over the parent's own content)
// with the control's Canvas on the parent's paint DC moved to the control's origin, and hands
// it the mouse messages over its rectangle.
#pragma once
#include "TControl.h"
#include "TControlCanvas.h"

class TGraphicControl : public TControl
{
  public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    AnsiString ClassName() const override { return "TGraphicControl"; }

    TCanvas* GetCanvas() { return &m_canvas; }

  protected:
    // Draws the control on Canvas; the base draws nothing.
    virtual void Paint() {}
    void WndProc(TMessage& message) override;

  private:
    TControlCanvas m_canvas;
};
