// The columns of a list view, left to right. The view owns them and they own their columns; while
// the view has a window each change goes to it at once.
#pragma once
#include "TListColumn.h"
#include "TPersistent.h"
#include "windows.h"

#include <memory>
#include <vector>

class TCustomListView;

class TListColumns : public TPersistent
{
  public:
    explicit TListColumns(TCustomListView* view) : m_view(view) {}
    ~TListColumns() override;
    AnsiString ClassName() const override { return "TListColumns"; }
    void Assign(TPersistent* source) override;

    TListColumn* Add();
    // A new column at index (0 … Count); out of range raises EListError.
    TListColumn* Insert(int index);
    // Out of range raises EListError.
    void Delete(int index);
    void Clear();
    int GetCount() const { return int(m_columns.size()); }
    // Out of range raises EListError.
    TListColumn* GetItem(int index) const;
    TListColumn* operator[](int index) const { return GetItem(index); }
    int IndexOf(const TListColumn* column) const;
    TCustomListView* GetOwner() const { return m_view; }

    // Called by the view: every column into a new window, and the widths kept from the old one.
    void MoveToWindow(HWND window);
    void KeepFromWindow(HWND window);
    // Called by a column when it changed.
    void ColumnChanged(TListColumn* column);
    // The width the window shows, or the kept one while there is no window.
    int ColumnWidth(const TListColumn* column, int kept) const;

  private:
    HWND Window() const;
    void Put(HWND window, int index, UINT message);
    // Every column into the window anew, so that each one's sub-item is its place again.
    void Renumber(HWND window, int shown);

    TCustomListView* m_view;
    std::vector<std::unique_ptr<TListColumn>> m_columns;
};
