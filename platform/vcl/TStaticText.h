// A text on the platform's "STATIC" window: a label with a window of its own (it can sit above
// windowed siblings). "&" marks the accelerator, which gives the focus to FocusControl.
#pragma once
#include "StdCtrls.h"
#include "TAlignment.h"
#include "TWinControl.h"

class TStaticText : public TWinControl
{
  public:
    explicit TStaticText(TComponent* owner);
    AnsiString ClassName() const override { return "TStaticText"; }

    TAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    bool GetShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool value);
    // A sunken frame around the text.
    bool GetSunken() const { return m_sunken; }
    void SetSunken(bool value);
    TWinControl* GetFocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl* value);

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    bool CanAutoSize(int& newWidth, int& newHeight) override;

  private:
    TAlignment m_alignment = taLeftJustify;
    bool m_showAccelChar = true;
    bool m_sunken = false;
    TWinControl* m_focusControl = nullptr;
};
