// A group box of radio buttons, one per line of Items, in Columns; ItemIndex is the checked one.
// The frame is the platform's group box and the buttons its auto radio buttons.
#pragma once
#include "TCustomGroupBox.h"
#include "TStringList.h"

#include <vector>

class TCustomRadioGroup : public TCustomGroupBox
{
  public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;
    AnsiString ClassName() const override { return "TCustomRadioGroup"; }

    // Changing the lines remakes the buttons; ItemIndex stays when it is still a line.
    TStrings* GetItems() { return &m_items; }
    void SetItems(TStrings* items) { m_items.Assign(items); }
    // -1: none checked. Out of range is taken as -1. A change fires OnClick.
    int GetItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int value);
    // 1 to 16 columns, the items going down each column in turn.
    int GetColumns() const { return m_columns; }
    void SetColumns(int value);

    // The platform window of item `index`'s button; null before the window is made.
    HWND ButtonHandle(int index) const;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& message) override;
    // The buttons' places: below the caption, in equal cells.
    void ArrangeButtons();

  private:
    void UpdateButtons();
    void ShowChecked();

    TStringList m_items;
    std::vector<HWND> m_buttons;
    int m_itemIndex = -1;
    int m_columns = 1;
    bool m_updating = false;
};
