// The small window a hint shows in: a bordered popup in the hint colour that never takes the
// activation, sized to its text.
#pragma once
#include "TCustomControl.h"

class THintWindow : public TCustomControl
{
  public:
    explicit THintWindow(TComponent* owner);
    AnsiString ClassName() const override { return "THintWindow"; }

    // The bounds the text needs, lines broken at maxWidth, with its top left at (0, 0).
    virtual TRect CalcHintRect(int maxWidth, const AnsiString& text);
    // Shows the text in the rectangle (screen coordinates), kept on the screen.
    virtual void ActivateHint(TRect rect, const AnsiString& text);
    void ReleaseHandle();
    bool IsShowing() const;

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void Paint() override;
};
