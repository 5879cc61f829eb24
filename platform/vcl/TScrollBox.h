// A container whose children may reach past its edges: scroll bars appear for the part that
// does not fit, and scrolling moves the children (AutoScroll on from the start).
#pragma once
#include "ExtCtrls.h"
#include "TScrollingWinControl.h"

class TScrollBox : public TScrollingWinControl
{
  public:
    explicit TScrollBox(TComponent* owner);
    AnsiString ClassName() const override { return "TScrollBox"; }

    TBorderStyle GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);

  protected:
    void CreateParams(TCreateParams& params) override;

  private:
    TBorderStyle m_borderStyle = bsSingle;
};
