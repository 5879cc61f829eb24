// The skinned form's menu bar (a text button per top-level menu item, each opening a popup menu
// of the item's sub-items) and its keyboard shortcut dispatch. Owned by the form; its buttons are
// held among the form's non-client buttons.
#pragma once
#include "NcButtonVector.h"
#include "ShortCut2ComponentMap.h"
#include "TMenuItemMap.h"

#include <cstddef>
#include <memory>

class GTimer;
class GcComponent;
class SkinForm;
class TMainMenu;
class TMenuItem;
struct TWMKey;

class SkinFormMenuBar
{
  public:
    explicit SkinFormMenuBar(SkinForm& form);
    ~SkinFormMenuBar();
    SkinFormMenuBar(const SkinFormMenuBar&) = delete;
    SkinFormMenuBar& operator=(const SkinFormMenuBar&) = delete;

    // Turns the top-level items into menu-bar buttons, each with a popup menu of its sub-items.
    bool SetMenu(TMainMenu* menu);
    // The root item of the popup menu of the menu button at the index; std::out_of_range past the end.
    TMenuItem* GetMenuButtonItems(size_t index) const;
    const NcButtonRefVector& GetMenuButtons() const { return m_menuButtons; }
    NcButton* GetOpenMenuButton() const { return m_openMenuButton; }
    // Registers the component's own shortcut and every one of its list (a popup button's items).
    void RegisterShortCuts(GcComponent* component);
    void SetShortCutsEnabled(bool enabled) { m_shortCutsEnabled = enabled; }
    void DispatchShortCut(TWMKey& key, bool& handled);

    // The button is going away: no reference to it is kept.
    void Forget(const NcButton* button);
    // Every non-client button is going away (a new skin, or the form itself).
    void ForgetButtons();
    // The form is going away: a popup still open ends without touching it.
    void Release();

  private:
    void OpenMenu(NcButton* button);
    void MenuTracking(GTimer* timer);
    void RegisterMenuShortCuts(TMenuItem* item);

    SkinForm& m_form;
    bool m_shortCutsEnabled = true;
    ShortCut2ComponentMap m_componentShortCuts;
    NcButtonRefVector m_menuButtons;
    TMenuItemMap m_menuShortCuts;
    std::unique_ptr<GTimer> m_menuTrackingTimer;
    bool m_menuSwitchRequested = false;
    NcButton* m_openMenuButton = nullptr;
};
