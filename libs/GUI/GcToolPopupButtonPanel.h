// The popup list of a tool popup button: each item is drawn as its tool's button image.
#pragma once
#include "GcPopupPanel.h"
#include "TPBItemVector.h"

class GSkin;
class GcToolPopupButton;

class GcToolPopupButtonPanel : public GcPopupPanel
{
  public:
    GcToolPopupButtonPanel(GcToolPopupButton* button, GSkin* skin);
    ~GcToolPopupButtonPanel() override;

    // Items take the size of the first item's normal image.
    void SetItems(const TPBItemVector& items);

    int GetItemCount() override { return static_cast<int>(m_items.size()); }
    GPoint GetItemSize() override { return GPoint(m_itemWidth, m_itemHeight); }
    void PaintItem(GCanvas* canvas, int index, const GRect& rect, bool highlighted) override;
    // The border (-1) too clicks the button, its selection unchanged.
    void ItemSelected(int index) override;

  private:
    GcToolPopupButton* m_button;
    TPBItemVector m_items;
    int m_itemWidth = 1;
    int m_itemHeight = 0;
    GSkin* m_skin;
};
