// The base of the controls on the platform's "BUTTON" window: push buttons, check boxes and
// radio buttons. Checked is the state a derived class keeps; ClicksDisabled lets a state be set
// without the click it would fire.
#pragma once
#include "StdCtrls.h"
#include "TWinControl.h"

class TButtonControl : public TWinControl
{
  public:
    explicit TButtonControl(TComponent* owner);
    AnsiString ClassName() const override { return "TButtonControl"; }

    // Lines the caption up to the control's width.
    bool GetWordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);

  protected:
    void CreateParams(TCreateParams& params) override;
    virtual bool GetChecked() { return false; }
    virtual void SetChecked(bool /*value*/) {}
    bool GetClicksDisabled() const { return m_clicksDisabled; }
    void SetClicksDisabled(bool value) { m_clicksDisabled = value; }

  private:
    bool m_clicksDisabled = false;
    bool m_wordWrap = false;
};
