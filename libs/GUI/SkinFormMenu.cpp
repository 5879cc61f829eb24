// The skinned form's menu bar (a text button per top-level menu item, each opening a popup menu
// of the item's sub-items) and its keyboard shortcut dispatch.
#include "GFormSkin.h"
#include "GTimer.h"
#include "GcComponent.h"
#include "NcTextButton.h"
#include "ShortCut.h"
#include "SkinForm.h"
#include "TDirTree.h"
#include "TEdit.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"
#include "TScreen.h"

#include <stdexcept>

namespace
{
// Drops the accelerator marks, so "&File" becomes "File" on the button.
GString WithoutAmpersands(const AnsiString& caption)
{
    std::string text;
    for (char c : std::string(caption.c_str()))
        if (c != '&')
            text += c;
    return GString(text.c_str());
}

// Controls that need every key themselves, shortcuts included.
bool KeepsItsKeys(const TWinControl* control)
{
    if (!control)
        return false;
    // dynamic_cast also matches classes derived from these two.
    return dynamic_cast<const TEdit*>(control) != nullptr ||
           dynamic_cast<const TDirTree*>(control) != nullptr;
}
} // namespace

// Walks the tree depth first and registers sub-items before their parent. A shortcut of 0 means
// none, and when two items share a code the one registered last replaces the other.
void SkinForm::RegisterMenuShortCuts(TMenuItem* item)
{
    for (int i = 0; i < item->GetCount(); ++i)
        RegisterMenuShortCuts(item->GetItem(i));
    if (item->GetShortCut() != 0)
        m_menuShortCuts[item->GetShortCut()] = item;
}

bool SkinForm::SetMenu(TMainMenu* menu)
{
    if (!menu)
        return true;
    TMenuItem* root = menu->GetItems();
    // Must come before the loop below, which moves the sub-items into popups where this walk from
    // the root would no longer find them.
    RegisterMenuShortCuts(root);
    int x = m_formSkin ? m_formSkin->GetBorderLeft() : 0;
    const int y = m_formSkin ? m_formSkin->GetBorderTop() + m_formSkin->GetTitleBarHeight() + 3 : 0;
    for (int i = 0; i < root->GetCount(); ++i)
    {
        TMenuItem* item = root->GetItem(i);
        // A hidden item gets no button, so the indexes of m_menuButtons count visible items and
        // can differ from those of the menu.
        if (!item->GetVisible())
            continue;
        item->SetEnabled(true);
        auto button = std::make_unique<NcTextButton>(WithoutAmpersands(item->GetCaption()));
        NcTextButton* raw = button.get();
        raw->clickHandler = [this](NcButton* clicked) { OpenMenu(clicked); };
        SetButtonPosition(raw, GPoint(x, y));
        // The buttons sit edge to edge: from a left border of 4, a first button 40 wide puts the
        // second at 44.
        x += raw->width;
        m_menuButtons.push_back(raw);
        m_buttons->Add(std::move(button));

        auto* popup = new TPopupMenu(this);
        // The tags link both ways: the item leads to the popup's root item, and the popup leads
        // back to the item whose Click OpenMenu calls.
        item->SetTag(reinterpret_cast<intptr_t>(popup->GetItems()));
        popup->SetTag(reinterpret_cast<intptr_t>(item));
        // Takes the first sub-item until none is left, because Remove shortens the list; this also
        // keeps their order.
        while (item->GetCount() > 0)
        {
            TMenuItem* sub = item->GetItem(0);
            item->Remove(sub);
            popup->GetItems()->Add(sub);
        }
        raw->popupMenu = popup;
    }
    RepaintMenuBar();
    return true;
}

TMenuItem* SkinForm::GetMenuButtonItems(size_t index) const
{
    if (index >= m_menuButtons.size())
        throw std::out_of_range("vector");
    TPopupMenu* popup = m_menuButtons[index]->popupMenu;
    return popup ? popup->GetItems() : nullptr;
}

// Shows the popup and stays in the loop while the user slides along the menu bar. MenuTracking,
// run by the timer while the popup is open, picks the next button and cancels the current popup,
// and the loop then opens the new one.
void SkinForm::OpenMenu(NcButton* button)
{
    if (!button || !button->popupMenu || !m_formSkin)
        return;
    // The top-level item's OnClick may prepare the sub-items.
    reinterpret_cast<TMenuItem*>(button->popupMenu->GetTag())->Click();
    m_openMenuButton = button;
    m_menuTrackingTimer->Start();
    while (m_openMenuButton && !m_destroying)
    {
        m_menuSwitchRequested = false;
        NcButton* open = m_openMenuButton;
        TPopupMenu* popup = open->popupMenu;
        reinterpret_cast<TMenuItem*>(popup->GetTag())->Click();
        const int x = m_formSkin->GetBorderLeft() + GetLeft() + open->left;
        const int y =
            m_formSkin->GetBorderTop() + GetTop() + m_formSkin->GetTitleBarHeight() + open->height + 5;
        popup->Popup(x, y);
        // No switch was requested, so the user chose a command or dismissed the menu.
        if (!m_menuSwitchRequested)
            break;
    }
    // The form may be going away after a menu command.
    if (!m_destroying)
    {
        m_openMenuButton = nullptr;
        m_menuTrackingTimer->Stop();
    }
}

void SkinForm::MenuTracking(GTimer*)
{
    if (!m_openMenuButton || !HandleAllocated())
        return;
    POINT s{};
    GetCursorPos(&s);
    m_buttons->HotTrack(GPoint(s.x - GetLeft(), s.y - GetTop()));
    NcButton* hot = m_buttons->GetHotButton();
    // Buttons without a popup, such as the caption buttons, leave the open menu as it is.
    if (hot && hot != m_openMenuButton && hot->popupMenu)
    {
        // The old popup is fetched before m_openMenuButton moves on, and the new button and the
        // flag are set before the cancel, because OpenMenu reads both as soon as Popup returns.
        TPopupMenu* closing = m_openMenuButton->popupMenu;
        m_openMenuButton = hot;
        m_buttons->SetButtonState(hot, NcButton::StateMouseOver);
        m_menuSwitchRequested = true;
        SendMessageA(closing->GetWindowHandle(), WM_CANCELMODE, 0, 0);
    }
}

void SkinForm::RegisterShortCuts(GcComponent* component)
{
    if (!component)
        return;
    // A popup button's own shortcut is only its selected item's: its other items' keys must reach
    // it too.
    if (component->GetShortCut() != 0)
        m_componentShortCuts[component->GetShortCut()] = component;
    // The list is entered after the component's own shortcut. A code already taken by another
    // component passes to this one.
    for (uint16_t code : component->GetShortCuts())
        if (code != 0)
            m_componentShortCuts[code] = component;
}

// Offers the key to a menu item, then a component, then the form's HandleShortCut, and last to the
// previous handler. That last step also runs when shortcuts are disabled or the active control
// keeps its keys.
void SkinForm::DispatchShortCut(TWMKey& key, bool& handled)
{
    if (m_shortCutsEnabled && !(Screen && KeepsItsKeys(Screen->GetActiveControl())))
    {
        const uint16_t code = ShortCut(key.CharCode, GetShiftState());
        auto item = m_menuShortCuts.find(code);
        auto component = m_componentShortCuts.find(code);
        // A disabled or hidden item, or one without OnClick, does not use up the key: a component
        // registered for the same code still gets its turn.
        if (item != m_menuShortCuts.end() && item->second->OnClick && item->second->GetEnabled() &&
            item->second->GetVisible())
        {
            item->second->Click();
            handled = true;
        }
        // A component that declines the key leaves it to the form's hook and the previous handler.
        else if (component != m_componentShortCuts.end() && component->second->IsEnabled() &&
                 component->second->HandleShortCut(code))
            handled = true;
        if (!handled)
            handled = HandleShortCut(code);
    }
    if (!handled && m_previousOnShortCut)
        m_previousOnShortCut(key, handled);
}
