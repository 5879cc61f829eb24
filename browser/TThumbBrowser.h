// The base of the two thumbnail browsers: a scrolling skinned form that keeps its items in rows
// of equal cells, filling the first row across the form and adding rows below it, reached with
// the vertical scroll bar.
#pragma once
#include "ScrollSkinForm.h"

#include <memory>
#include <vector>

class BrowserItem;

class TThumbBrowser : public ScrollSkinForm
{
  public:
    explicit TThumbBrowser(TComponent* owner);
    ~TThumbBrowser() override;
    AnsiString ClassName() const override { return "TThumbBrowser"; }

    // The cell each item takes and the space around it, for the form's present size.
    virtual GPoint GetCellSize() = 0;
    virtual GPoint GetSpacing() = 0;

    // Places the items in rows and shows the scroll bar (with the content's height as its range)
    // when there is more than one row.
    void Arrange();
    void FormResize(TObject* sender);

    // The items in display order.
    const std::vector<std::unique_ptr<BrowserItem>>& GetItems() const { return m_items; }
    // The form's size inside its frame, the scroll bar's place counted in.
    int GetContentWidth() const;
    int GetContentHeight() const;
    // Kept free at the right for the scroll bar.
    static constexpr int kScrollBarSpace = 15;

  protected:
    // The items follow the scroll bar's position themselves.
    bool ScrollWindowContents(int dx, int dy) override;
    // Docks the item into the form and appends it (taken over).
    void AppendItem(BrowserItem* item);
    // Takes the item out of the list and deletes it.
    void DeleteItem(BrowserItem* item);

  private:
    // Places every item for the scroll offset; the row's top of the last item.
    int PlaceItems(int offset);

    std::vector<std::unique_ptr<BrowserItem>> m_items;
};
