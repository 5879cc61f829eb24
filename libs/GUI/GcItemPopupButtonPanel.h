// The popup list of an icon popup button: each item is a line of text after its icon.
#pragma once
#include "GcPopupPanel.h"
#include "IPBItemVector.h"

class GButtonPhases;
class GSkin;
class GcIconPopupButton;

class GcItemPopupButtonPanel : public GcPopupPanel
{
  public:
    GcItemPopupButtonPanel(GcIconPopupButton* button, GSkin* skin);
    ~GcItemPopupButtonPanel() override;

    // Copies the items and measures them.
    void SetItems(const IPBItemVector& items);
    const IPBItemVector& GetItems() const { return m_items; }

    int GetItemCount() override { return static_cast<int>(m_items.size()); }
    GPoint GetItemSize() override { return GPoint(m_itemWidth, m_itemHeight); }
    void PaintItem(GCanvas* canvas, int index, const GRect& rect, bool highlighted) override;
    void ItemSelected(int index) override;

    static constexpr int kIconGap = 5;
    static constexpr int kMargin = 10;
    static constexpr int kFontHeight = 15;

  private:
    GButtonPhases* Icon(int index) const;

    GcIconPopupButton* m_button;
    IPBItemVector m_items;
    int m_itemWidth = 1;
    int m_itemHeight = 0;
    GSkin* m_skin;
};
