// The base of the combo boxes: a platform "COMBOBOX" window (an edit field with a list that drops
// down, a fixed list, or a selection-only field) with its items as TStrings and owner drawing.
#pragma once
#include "StdCtrls.h"
#include "TItemStrings.h"
#include "TWinControl.h"

class TCanvas;

class TCustomComboBox : public TWinControl
{
  public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;
    AnsiString ClassName() const override { return "TCustomComboBox"; }

    TStrings* GetItems() { return &m_items; }
    void SetItems(TStrings* items) { m_items.Assign(items); }
    // Removes the items and the text.
    void Clear();

    TComboBoxStyle GetStyle() const { return m_style; }
    void SetStyle(TComboBoxStyle value);
    // The selected item, or -1. Setting it from code fires no event.
    int GetItemIndex();
    void SetItemIndex(int value);
    bool GetSorted() const { return m_items.GetSorted(); }
    void SetSorted(bool value);
    // The rows the dropped list shows at most.
    int GetDropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int value);
    int GetItemHeight();
    void SetItemHeight(int value);
    int GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int value);
    bool GetDroppedDown();
    void SetDroppedDown(bool value);
    // Typing in the edit field completes the text from the first item it begins.
    bool GetAutoComplete() const { return m_autoComplete; }
    void SetAutoComplete(bool value) { m_autoComplete = value; }
    // Typing drops the list down.
    bool GetAutoDropDown() const { return m_autoDropDown; }
    void SetAutoDropDown(bool value) { m_autoDropDown = value; }

    int GetSelStart();
    int GetSelLength();
    void SelectAll();

    TCanvas* GetCanvas() { return m_canvas; }

    // OnChange: the text was edited, or (without OnSelect) an item was chosen.
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& message) override;
    bool DoKeyPress(char& key) override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    // Sizes the list to be dropped: its items, at most DropDownCount rows.
    void AdjustDropDown();
    virtual void CloseUp();
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);

  private:
    bool Completes(char key);
    int ListItemHeight();

    TItemStrings m_items;
    TComboBoxStyle m_style = csDropDown;
    int m_dropDownCount = 8;
    int m_itemHeight = 16;
    int m_maxLength = 0;
    bool m_autoComplete = true;
    bool m_autoDropDown = false;
    int m_keptItemIndex = -1;
    // The edit field's text while the window is made anew (a new parent, a new style).
    AnsiString m_keptText;
    bool m_textKept = false;
    bool m_restoringText = false;
    TCanvas* m_canvas = nullptr;
};
