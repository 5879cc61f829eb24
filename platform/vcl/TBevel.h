// A windowless box, frame or line cut into or raised from the surface.
#pragma once
#include "ExtCtrls.h"
#include "TGraphicControl.h"

class TBevel : public TGraphicControl
{
  public:
    explicit TBevel(TComponent* owner);
    AnsiString ClassName() const override { return "TBevel"; }

    TBevelShape GetShape() const { return m_shape; }
    void SetShape(TBevelShape value);
    TBevelStyle GetStyle() const { return m_style; }
    void SetStyle(TBevelStyle value);

  protected:
    void Paint() override;

  private:
    TBevelShape m_shape = bsBox;
    TBevelStyle m_style = bsLowered;
};
