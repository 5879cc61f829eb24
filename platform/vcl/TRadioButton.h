// A radio button. Those with the same parent form one group: checking one unchecks the others.
// Becoming checked, by a click or from code, fires OnClick.
#pragma once
#include "TButtonControl.h"

class TRadioButton : public TButtonControl
{
  public:
    explicit TRadioButton(TComponent* owner);
    AnsiString ClassName() const override { return "TRadioButton"; }

    bool GetChecked() override { return m_checked; }
    void SetChecked(bool value) override;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;

  private:
    void TurnSiblingsOff();

    bool m_checked = false;
};
