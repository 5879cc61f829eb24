// The top-level peer of a frame component: a borderless form that stays on top and only shows
// when its component shows it.
#pragma once
#include "GString.h"
#include "TForm.h"

class GcComponent;

class XCustomFrame : public TForm
{
  public:
    explicit XCustomFrame(GcComponent* component);
    ~XCustomFrame() override;
    AnsiString ClassName() const override { return "XCustomFrame"; }

    virtual void SetText(const GString& text);

  protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

  private:
    GcComponent* m_component;
};
