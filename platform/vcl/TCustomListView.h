// A list view on the platform's "SysListView32" window: items with further columns in report
// style, large and small icons, a list, column headers, label editing, sorting and custom drawing.
// The items and columns live on this side and go into every window the view makes, so that a
// change of style that makes the window anew keeps them. The control draws everything itself;
// OnCustomDraw and OnCustomDrawItem may draw over it on Canvas or skip its drawing.
#pragma once
#include "ComCtrls.h"
#include "TCanvas.h"
#include "TListColumns.h"
#include "TListItems.h"
#include "TWinControl.h"

#include <memory>

class TCustomImageList;

class TCustomListView : public TWinControl
{
  public:
    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;
    AnsiString ClassName() const override { return "TCustomListView"; }

    TListItems* GetItems() { return m_items.get(); }
    TListColumns* GetColumns() { return m_columns.get(); }
    TViewStyle GetViewStyle() const { return m_viewStyle; }

    // Lists shared with others: the view never destroys them, and forgets one that is freed.
    TCustomImageList* GetLargeImages() const { return m_largeImages; }
    void SetLargeImages(TCustomImageList* value);
    TCustomImageList* GetSmallImages() const { return m_smallImages; }
    void SetSmallImages(TCustomImageList* value);

    bool GetMultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool value);
    bool GetRowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool value);
    bool GetHideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool value);
    bool GetReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool GetGridLines() const { return m_gridLines; }
    void SetGridLines(bool value);
    bool GetShowColumnHeaders() const { return m_showColumnHeaders; }
    void SetShowColumnHeaders(bool value);
    // Whether the column headers act as buttons.
    bool GetColumnClick() const { return m_columnClick; }
    void SetColumnClick(bool value);

    // The first selected item (null for none); setting it selects that item alone and focuses it.
    TListItem* GetSelected() const;
    void SetSelected(TListItem* item);
    TListItem* GetItemFocused() const;
    void SetItemFocused(TListItem* item);
    int GetSelCount() const;
    // The next item after start (from the first when start is null) in the direction that has
    // every state asked for; null for none.
    TListItem* GetNextItem(TListItem* start, TSearchDirection direction, TItemStates states) const;
    // The item at the client point, null for none.
    TListItem* GetItemAt(int x, int y) const;
    TListItem* GetTopItem() const;
    // Lines the icons up in the icon views.
    void Arrange(TListArrangement code);
    // Scrolls by pixels (in report style vertically by rows, as the control rounds).
    void Scroll(int dx, int dy);
    bool IsEditing() const;

    // Sorting. A sort by the control: compare gets the items (as intptr_t of TListItem*) and data.
    // Without compare the view's OnCompare decides, and without it the captions (ignoring case).
    bool CustomSort(TLVCompare compare, intptr_t data);
    bool AlphaSort();

    // The distance between icons in the icon views, kept for every window the view makes;
    // 0 (or less) in either takes the system's spacing for it.
    void SetIconSpacing(int cx, int cy);
    TSize GetIconSpacing() const { return m_iconSpacing; }

    // Whether the items' texts and images go into the window as callbacks, answered on request
    // by ItemText and ItemImage (see SetTextsOnRequest).
    bool GetTextsOnRequest() const { return m_textsOnRequest; }

    // Valid only inside OnCustomDraw and OnCustomDrawItem.
    TCanvas* GetCanvas() { return m_canvas.get(); }

    TLVChangeEvent OnChange;
    TLVDeletedEvent OnDeletion;
    TLVDeletedEvent OnInsert;
    TLVSelectItemEvent OnSelectItem;
    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;
    TLVInfoTipEvent OnInfoTip;
    TLVCustomDrawEvent OnCustomDraw;
    TLVCustomDrawItemEvent OnCustomDrawItem;

    // Called by the items.
    virtual void Delete(TListItem* item);
    virtual void InsertItem(TListItem* item);

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

    // Derived views add to what a change of style does; they call this one.
    virtual void SetViewStyle(TViewStyle value);
    virtual void Edit(TListItem* item, AnsiString& text);
    virtual bool CanEdit(TListItem* item);
    virtual void ColClick(TListColumn* column);
    virtual void Change(TListItem* item, TItemChange change);
    virtual void DoSelectItem(TListItem* item, bool selected);
    virtual bool CustomDraw(const TRect& rect);
    virtual bool CustomDrawItem(TListItem* item, TCustomDrawState state);
    // Whether CustomDrawItem is asked for every item: with OnCustomDrawItem set, and always for a
    // view that draws its items itself.
    virtual bool IsCustomDrawnItem() const { return bool(OnCustomDrawItem); }

    // A view that keeps nothing in the control and supplies every column's text when it is
    // shown sets this before it makes items. The defaults answer with the caption, the sub-items
    // and the image index.
    void SetTextsOnRequest(bool value) { m_textsOnRequest = value; }
    virtual AnsiString ItemText(TListItem* item, int column);
    virtual int ItemImage(TListItem* item);

  private:
    static int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM data);
    void Notify(TMessage& message);
    LRESULT NotifyCustomDraw(NMLVCUSTOMDRAW* draw);
    void UpdateExtendedStyle();
    void ApplyImages();

    std::unique_ptr<TListItems> m_items;
    std::unique_ptr<TListColumns> m_columns;
    std::unique_ptr<TCanvas> m_canvas;
    TCustomImageList* m_largeImages = nullptr;
    TCustomImageList* m_smallImages = nullptr;
    TViewStyle m_viewStyle = vsIcon;
    bool m_multiSelect = false;
    bool m_rowSelect = false;
    bool m_hideSelection = true;
    bool m_readOnly = false;
    bool m_gridLines = false;
    bool m_showColumnHeaders = true;
    bool m_columnClick = true;
    bool m_textsOnRequest = false;
    TSize m_iconSpacing{0, 0};
    // The sort running now: the function and data it was asked with.
    TLVCompare m_sortCompare = nullptr;
    intptr_t m_sortData = 0;
    bool m_filling = false;
};
