// The base of the group boxes: a framed container with its caption on the frame, on the
// platform's group box window.
#pragma once
#include "StdCtrls.h"
#include "TWinControl.h"

class TCustomGroupBox : public TWinControl
{
  public:
    explicit TCustomGroupBox(TComponent* owner);
    AnsiString ClassName() const override { return "TCustomGroupBox"; }

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void PaintWindow(HDC dc) override;
    // The children lie inside the frame, below the caption.
    void AdjustClientRect(TRect& rect) override;
};
