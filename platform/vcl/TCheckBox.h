// A check box with two states, or three with AllowGrayed. Every change of the state, by a click
// or from code, fires OnClick.
#pragma once
#include "TAlignment.h"
#include "TButtonControl.h"

class TCheckBox : public TButtonControl
{
  public:
    explicit TCheckBox(TComponent* owner);
    AnsiString ClassName() const override { return "TCheckBox"; }

    bool GetChecked() override { return m_state == cbChecked; }
    void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState GetState() const { return m_state; }
    void SetState(TCheckBoxState value);
    bool GetAllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool value) { m_allowGrayed = value; }
    // The caption on the right of the box (taRightJustify) or on its left (taLeftJustify).
    TAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    // The state a click moves to: unchecked, checked, grayed (when allowed), unchecked ...
    virtual void Toggle();

  private:
    TCheckBoxState m_state = cbUnchecked;
    bool m_allowGrayed = false;
    TAlignment m_alignment = taRightJustify;
};
