// The child-window peer of a component: it hands painting, resizing and the left mouse button to
// its component and never decides anything itself.
#pragma once
#include "GString.h"
#include "TCustomControl.h"

class GcComponent;

class XCustomControl : public TCustomControl
{
  public:
    explicit XCustomControl(GcComponent* component);
    ~XCustomControl() override;
    AnsiString ClassName() const override { return "XCustomControl"; }

    virtual void SetText(const GString& text);

  protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

  private:
    GcComponent* m_component;
};
