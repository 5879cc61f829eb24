// The items of a list view, in the order the view shows them. The view owns the list and the list
// owns its items; deleting an item (one by one, by Clear, or with the view) tells the view once
// (OnDeletion) before it goes. While the view has a window, the items are also in it, and they go
// into every new window the view makes.
#pragma once
#include "TListItem.h"
#include "TPersistent.h"
#include "windows.h"

#include <memory>
#include <vector>

class TCustomListView;

class TListItems : public TPersistent
{
  public:
    explicit TListItems(TCustomListView* view) : m_view(view) {}
    ~TListItems() override;
    AnsiString ClassName() const override { return "TListItems"; }
    void Assign(TPersistent* source) override;

    TListItem* Add();
    // A new item at index (0 … Count); out of range raises EListError.
    TListItem* Insert(int index);
    // Out of range raises EListError.
    void Delete(int index);
    void Clear();
    int GetCount() const { return int(m_items.size()); }
    // Out of range raises EListError.
    TListItem* GetItem(int index) const;
    TListItem* operator[](int index) const { return GetItem(index); }
    int IndexOf(const TListItem* item) const;
    TCustomListView* GetOwner() const { return m_view; }

    // Many changes drawn once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int GetUpdateCount() const { return m_updating; }

    // Called by the view: the items into a new window, their states kept from the old one, and
    // the order taken over from the window after it sorted.
    void MoveToWindow(HWND window);
    void KeepFromWindow(HWND window);
    void TakeOrderFromWindow(HWND window);
    // The item a window entry stands for (its LPARAM); null for none of ours.
    TListItem* FromParam(LPARAM param) const;

    // Called by an item: its caption (LVIF_TEXT) or image (LVIF_IMAGE) into the window.
    void ItemChanged(TListItem* item, UINT what);
    void SubItemsChanged(TListItem* item);

  private:
    HWND Window() const;
    void Put(HWND window, int index);
    void PutSubItems(HWND window, int index);

    TCustomListView* m_view;
    std::vector<std::unique_ptr<TListItem>> m_items;
    int m_updating = 0;
};
