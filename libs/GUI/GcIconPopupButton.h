// A button with a list of text items, each with an optional icon and an action, shown in a popup
// panel below it when its right edge is pressed or when it is held down. Choosing an item selects
// it and runs its action; clicking the button runs an item's action. A disabled item does neither.
#pragma once
#include "GcButton.h"
#include "IPBItemVector.h"

#include <memory>

class GSkin;
class GcItemPopupButtonPanel;

class GcIconPopupButton : public GcButton
{
  public:
    using PopupCallback = GFunctorBase1_void<GcIconPopupButton*>;

    // The skin stays the caller's.
    GcIconPopupButton(GcComponent* owner, const IPBItemVector& items, GSkin* skin);
    ~GcIconPopupButton() override;

    void Paint(GCanvas* canvas) override;
    bool IsInArrowZone(const GPoint& point) override;
    // The right edge is the arrow: none is drawn.
    void PaintArrow(TCanvas* /*canvas*/) override {}

    // Nothing for the selected index or one outside the list; with hint the button takes the
    // item's hint.
    void SelectIndex(int index, bool withHint);
    int GetSelectedIndex() const { return m_selected; }
    // The owner may refill the list, in the popup callback for instance.
    IPBItemVector& GetItems() { return m_items; }
    // An open panel keeps the actions of the items it shows.
    void ClearItems();
    // Called before the panel opens; takes ownership, none allowed.
    void SetOnPopup(PopupCallback* callback) { m_onPopup.reset(callback); }
    // Draws the selected item's icon over the button at the point from now on.
    void SetIconPosition(const GPoint& position);
    bool IsIconMode() const { return m_iconMode; }
    GSkin* GetSkin() const { return m_skin; }
    GcItemPopupButtonPanel* GetPanel() const { return m_panel.get(); }
    void OpenPanel();

    static constexpr int kArrowZone = 14;

  private:
    void Clicked(GcButton* button);
    void ArrowPressed(GcButton* button);

    int m_selected = -1;
    IPBItemVector m_items;
    std::unique_ptr<GcItemPopupButtonPanel> m_panel;
    GSkin* m_skin;
    std::unique_ptr<PopupCallback> m_onPopup;
    bool m_iconMode = false;
    GPoint m_iconPosition;
};
