// A tool-bar button standing for one of a group of alternative tools: it looks, hints and answers
// the shortcut of its selected item, and lists the others in a popup panel opened by its arrow or
// by holding it down. Choosing an item selects it and clicks the button.
#pragma once
#include "GcButton.h"
#include "TPBItemVector.h"

#include <memory>

class GSkin;
class GcToolPopupButtonPanel;

class GcToolPopupButton : public GcButton
{
  public:
    // The skin stays the caller's.
    GcToolPopupButton(GcComponent* owner, const TPBItemVector& items, GSkin* skin);
    ~GcToolPopupButton() override;

    ShortCutVector GetShortCuts() override;
    // Chooses every item with that shortcut in turn; false when none has it.
    bool HandleShortCut(uint16_t shortCut) override;

    // Nothing for the selected index or one outside the list.
    void SelectIndex(int index);
    void ChooseIndex(int index);
    bool SelectItemById(int id);
    int GetSelectedItemId() const;
    int GetSelectedIndex() const { return m_selected; }
    const TPBItemVector& GetItems() const { return m_items; }
    GSkin* GetSkin() const { return m_skin; }
    GcToolPopupButtonPanel* GetPanel() const { return m_panel.get(); }
    void OpenPanel();

  private:
    void ArrowPressed(GcButton* button);

    int m_selected = -1;
    TPBItemVector m_items;
    std::unique_ptr<GcToolPopupButtonPanel> m_panel;
    GSkin* m_skin;
};
