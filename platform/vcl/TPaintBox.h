// A windowless area its OnPaint draws on Canvas.
#pragma once
#include "TGraphicControl.h"

class TPaintBox : public TGraphicControl
{
  public:
    explicit TPaintBox(TComponent* owner);
    AnsiString ClassName() const override { return "TPaintBox"; }

    TNotifyEvent OnPaint;

  protected:
    void Paint() override;
};
