// The base of the labels: a windowless control that draws its caption. An "&" marks the next
// character as the accelerator (shown underlined, "&&" for a plain "&"); typing it with Alt
// gives the focus to FocusControl. With AutoSize the label takes the size of its text.
#pragma once
#include "StdCtrls.h"
#include "TAlignment.h"
#include "TGraphicControl.h"

class TWinControl;

class TCustomLabel : public TGraphicControl
{
  public:
    explicit TCustomLabel(TComponent* owner);
    AnsiString ClassName() const override { return "TCustomLabel"; }

    TAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    TTextLayout GetLayout() const { return m_layout; }
    void SetLayout(TTextLayout value);
    bool GetWordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    bool GetTransparent() const { return m_transparent; }
    void SetTransparent(bool value);
    bool GetShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool value);
    TWinControl* GetFocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl* value);

    // The accelerator character of the caption (lower case), or 0.
    char AccelChar();

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    // The size the text needs; the width stays when the text wraps.
    bool CanAutoSize(int& newWidth, int& newHeight) override;
    UINT TextFlags() const;

  private:
    TAlignment m_alignment = taLeftJustify;
    TTextLayout m_layout = tlTop;
    bool m_wordWrap = false;
    bool m_transparent = false;
    bool m_showAccelChar = true;
    TWinControl* m_focusControl = nullptr;
};
