// The base of the edit controls: a platform "EDIT" window with the text, its limits and the
// selection as properties. OnChange follows every change of the text, typed or set.
#pragma once
#include "StdCtrls.h"
#include "TWinControl.h"

class TCustomEdit : public TWinControl
{
  public:
    explicit TCustomEdit(TComponent* owner);
    AnsiString ClassName() const override { return "TCustomEdit"; }

    int GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int value);
    bool GetReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    char GetPasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(char value);
    TEditCharCase GetCharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase value);
    bool GetAutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool value) { m_autoSelect = value; }
    bool GetHideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool value);
    // Only digits can be typed.
    bool GetNumbersOnly() const { return m_numbersOnly; }
    void SetNumbersOnly(bool value);
    // A sunken border (bsSingle) or none.
    bool GetBorder() const { return m_border; }
    void SetBorder(bool value);

    // Set when the user changes the text; setting the text from code clears it.
    bool GetModified();
    void SetModified(bool value);

    int GetSelStart();
    void SetSelStart(int value);
    int GetSelLength();
    void SetSelLength(int value);
    AnsiString GetSelText();
    void SetSelText(const AnsiString& text);

    void Clear();
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool CanUndo();
    void Undo();

    TNotifyEvent OnChange;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& message) override;
    void DoEnter() override;
    virtual void Change();
    void GetSel(int& start, int& end);

  private:
    int m_maxLength = 0;
    bool m_readOnly = false;
    char m_passwordChar = 0;
    TEditCharCase m_charCase = ecNormal;
    bool m_autoSelect = true;
    bool m_hideSelection = true;
    bool m_numbersOnly = false;
    bool m_border = true;
    bool m_modified = false;
    bool m_creating = false;
};
