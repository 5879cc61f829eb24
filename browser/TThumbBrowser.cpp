/*
 * Lays the items out in rows from the cell size and spacing the derived browser supplies. A resize
 * runs Arrange, which places the items and then sets up the scroll bar from the last row's top;
 * scrolling only places them again. Neither AppendItem nor DeleteItem lays anything out, so
 * Arrange has to follow them.
 */
#include "TThumbBrowser.h"

#include "BrowserItem.h"
#include "SkinScrollBar.h"

#include <algorithm>

TThumbBrowser::TThumbBrowser(TComponent* owner) : ScrollSkinForm(owner)
{
    SetBorderStyle(bsNone);
    SetBorderIcons(TBorderIcons());
    // No border icons: the browsers close with the panel that holds them. The skin makes the
    // frame's buttons anew for the flag.
    m_showCloseButton = false;
    if (GFormSkin* skin = GetFormSkin())
        SetFormSkin(skin);
    // The form's own caption, not the one its skinned title bar shows.
    SetText("align");
    SetClientWidth(244);
    SetClientHeight(213);
    OnResize = [this](TObject* sender) { FormResize(sender); };
}

TThumbBrowser::~TThumbBrowser()
{
    // From here on, a resize during teardown can no longer reach Arrange.
    OnResize = nullptr;
    // The items' windows go before the form's.
    m_items.clear();
}

void TThumbBrowser::FormResize(TObject*)
{
    Arrange();
}

int TThumbBrowser::GetContentWidth() const
{
    return GetWidth() - GetFrameWidth(false);
}

int TThumbBrowser::GetContentHeight() const
{
    return GetHeight() - GetFrameHeight(false);
}

int TThumbBrowser::PlaceItems(int offset)
{
    const GPoint spacing = GetSpacing();
    const GPoint cell = GetCellSize();
    const int w = cell.x - spacing.x;
    const int h = cell.y - spacing.y;
    const int width = GetContentWidth();
    int x = spacing.x;
    int y = spacing.y;
    for (const std::unique_ptr<BrowserItem>& item : m_items)
    {
        // With width 244, spacing 5 and w 100, the limit is 244 - 100 - 15 = 129: items go at x 5
        // and 115, and the third, at 225, wraps.
        if (width - w - kScrollBarSpace < x)
        {
            y += 2 * spacing.y + h;
            x = spacing.x;
        }
        item->SetBounds(x, y - offset, w, h);
        x += 2 * spacing.x + w;
    }
    return y;
}

void TThumbBrowser::Arrange()
{
    SkinScrollBar* bar = GetVertScrollBar();
    // A hidden bar counts as offset 0, whatever position it still holds.
    const int offset = bar && bar->IsVisible() ? bar->GetPosition() : 0;
    const int y = PlaceItems(offset);
    if (!bar)
        return;
    const GPoint spacing = GetSpacing();
    // The last row's top equals the top margin when there is one row or no item.
    if (y == spacing.y)
        bar->SetVisible(false);
    else
    {
        bar->SetVisible(true);
        // The cell height less the spacing is the item height, so the range ends at the bottom
        // edge of the last row.
        bar->SetRange(y + GetCellSize().y - spacing.y, offset);
    }
}

bool TThumbBrowser::ScrollWindowContents(int, int)
{
    // The deltas are ignored: placing from the absolute position cannot accumulate drift.
    const SkinScrollBar* bar = GetVertScrollBar();
    PlaceItems(bar && bar->IsVisible() ? bar->GetPosition() : 0);
    return true;
}

void TThumbBrowser::AppendItem(BrowserItem* item)
{
    AttachGcComponent(item);
    m_items.emplace_back(item);
}

void TThumbBrowser::DeleteItem(BrowserItem* item)
{
    // A pointer that is not in the list is left alone; otherwise the erase deletes the item.
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [item](const std::unique_ptr<BrowserItem>& own) { return own.get() == item; });
    if (it != m_items.end())
        m_items.erase(it);
}
