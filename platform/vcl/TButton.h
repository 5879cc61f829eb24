// A push button. Default and Cancel make it answer the Enter and Escape keys its form passes
// down as CM_DIALOGKEY; a nonzero ModalResult is handed to the form it lies on when clicked.
#pragma once
#include "TButtonControl.h"

class TButton : public TButtonControl
{
  public:
    explicit TButton(TComponent* owner);
    AnsiString ClassName() const override { return "TButton"; }

    bool GetDefault() const { return m_default; }
    void SetDefault(bool value);
    bool GetCancel() const { return m_cancel; }
    void SetCancel(bool value) { m_cancel = value; }
    int GetModalResult() const { return m_modalResult; }
    void SetModalResult(int value) { m_modalResult = value; }

    void Click() override;

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;

  private:
    bool m_default = false;
    bool m_cancel = false;
    int m_modalResult = 0;
};
