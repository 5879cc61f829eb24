// The base of the list boxes: a platform "LISTBOX" window with its items as TStrings, single,
// multiple or extended selection, sorting, and owner drawing through OnDrawItem/OnMeasureItem.
#pragma once
#include "StdCtrls.h"
#include "TItemStrings.h"
#include "TWinControl.h"

class TCanvas;

class TCustomListBox : public TWinControl
{
  public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;
    AnsiString ClassName() const override { return "TCustomListBox"; }

    TStrings* GetItems() { return &m_items; }
    void SetItems(TStrings* items) { m_items.Assign(items); }
    void Clear() { m_items.Clear(); }

    // The selected item (the one with the focus rectangle when several can be selected), or -1.
    int GetItemIndex();
    void SetItemIndex(int value);
    bool GetMultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool value);
    // With MultiSelect, Shift and Ctrl extend the selection rather than each click toggling one.
    bool GetExtendedSelect() const { return m_extendedSelect; }
    void SetExtendedSelect(bool value);
    bool GetSelected(int index);
    void SetSelected(int index, bool value);
    int GetSelCount();
    void ClearSelection();
    void SelectAll();

    bool GetSorted() const { return m_items.GetSorted(); }
    void SetSorted(bool value);
    TListBoxStyle GetStyle() const { return m_style; }
    void SetStyle(TListBoxStyle value);
    int GetItemHeight();
    void SetItemHeight(int value);
    int GetTopIndex();
    void SetTopIndex(int value);
    int GetColumns() const { return m_columns; }
    void SetColumns(int value);
    bool GetIntegralHeight() const { return m_integralHeight; }
    void SetIntegralHeight(bool value);

    // The item at a client point, or -1 (or, unless `existing`, the index past the last item).
    int ItemAtPos(TPoint pos, bool existing);
    TRect ItemRect(int index);

    // Where OnDrawItem draws: the canvas of the item's device context while it runs.
    TCanvas* GetCanvas() { return m_canvas; }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& message) override;
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    virtual void MeasureItem(int index, int& height);

  private:
    void SetColumnWidth();

    TItemStrings m_items;
    bool m_multiSelect = false;
    bool m_extendedSelect = true;
    TListBoxStyle m_style = lbStandard;
    int m_itemHeight = 16;
    int m_columns = 0;
    bool m_integralHeight = false;
    int m_keptItemIndex = -1;
    TCanvas* m_canvas = nullptr;
};
