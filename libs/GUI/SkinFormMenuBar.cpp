/*
 * Turns a main menu into a row of text buttons with popup menus, and routes shortcut keys to menu
 * items, components and the form. SetMenu fills the shortcut map first, then moves the sub-items
 * into popups; the buttons themselves go to the form's button list, and here just references are
 * kept. OpenMenu and the timer-driven MenuTracking share the open button and the switch flag to
 * slide from one popup to the next. Those references must be dropped through Forget or
 * ForgetButtons when buttons go, and Release ends the tracking when the form does.
 */
#include "SkinFormMenuBar.h"

#include "GFormSkin.h"
#include "GTimer.h"
#include "GcComponent.h"
#include "NcTextButton.h"
#include "ShortCut.h"
#include "SkinForm.h"
#include "TCustomComboBox.h"
#include "TDirTree.h"
#include "TEdit.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"
#include "TScreen.h"

#include <algorithm>
#include <stdexcept>

namespace
{
GString WithoutAmpersands(const AnsiString& caption)
{
    std::string text;
    for (char c : std::string(caption.c_str()))
        if (c != '&')
            text += c;
    return GString(text.c_str());
}

// Controls that need the key themselves, shortcuts included: edit fields (an editable combo box's
// too), folder trees, and a form in which text is being typed.
bool KeepsItsKeys(TWinControl* control, uint16_t code)
{
    if (!control)
        return false;
    if (dynamic_cast<const TEdit*>(control) != nullptr || dynamic_cast<const TDirTree*>(control) != nullptr)
        return true;
    // A pure drop-down list has no text to edit, so it falls through to the form's decision below;
    // other combo styles keep the key.
    if (const auto* combo = dynamic_cast<const TCustomComboBox*>(control);
        combo && combo->GetStyle() != csDropDownList)
        return true;
    // Climbs from the control itself through its parents, and the nearest skinned form decides.
    // Without one the key is free for shortcuts.
    for (TWinControl* c = control; c; c = c->GetParent())
        if (auto* form = dynamic_cast<SkinForm*>(c))
            return form->KeepsKey(code);
    return false;
}
} // namespace

SkinFormMenuBar::SkinFormMenuBar(SkinForm& form)
    : m_form(form),
      m_menuTrackingTimer(std::make_unique<GTimer>(
          new GFunctor1_void<SkinFormMenuBar, GTimer*>(this, &SkinFormMenuBar::MenuTracking), 50))
{
}

// Defaulted where GTimer is a complete type, which deleting it through unique_ptr requires.
SkinFormMenuBar::~SkinFormMenuBar() = default;

// Clearing the open button makes MenuTracking return early and keeps OpenMenu's loop from another
// round on a button that is gone.
void SkinFormMenuBar::Forget(const NcButton* button)
{
    if (m_openMenuButton == button)
        m_openMenuButton = nullptr;
    m_menuButtons.erase(std::remove(m_menuButtons.begin(), m_menuButtons.end(), button), m_menuButtons.end());
}

void SkinFormMenuBar::ForgetButtons()
{
    m_openMenuButton = nullptr;
    m_menuButtons.clear();
}

void SkinFormMenuBar::Release()
{
    // From here the timer pointer is null, so m_destroying must be set before Release while a
    // popup is open: OpenMenu then skips its final Stop.
    m_menuTrackingTimer.reset();
    ForgetButtons();
}

// Parents are entered after their children, so a parent sharing a code with its own sub-item takes
// it over.
void SkinFormMenuBar::RegisterMenuShortCuts(TMenuItem* item)
{
    for (int i = 0; i < item->GetCount(); ++i)
        RegisterMenuShortCuts(item->GetItem(i));
    if (item->GetShortCut() != 0)
        m_menuShortCuts[item->GetShortCut()] = item;
}

bool SkinFormMenuBar::SetMenu(TMainMenu* menu)
{
    if (!menu)
        return true;
    TMenuItem* root = menu->GetItems();
    // The walk needs the sub-items still in place; the loop below empties the top-level items.
    RegisterMenuShortCuts(root);
    const GFormSkin* skin = m_form.m_formSkin;
    int x = skin ? skin->GetBorderLeft() : 0;
    const int y = skin ? skin->GetBorderTop() + skin->GetTitleBarHeight() + 3 : 0;
    for (int i = 0; i < root->GetCount(); ++i)
    {
        TMenuItem* item = root->GetItem(i);
        if (!item->GetVisible())
            continue;
        item->SetEnabled(true);
        auto button = std::make_unique<NcTextButton>(WithoutAmpersands(item->GetCaption()));
        NcTextButton* raw = button.get();
        raw->clickHandler = [this](NcButton* clicked) { OpenMenu(clicked); };
        SetButtonPosition(raw, GPoint(x, y));
        x += raw->width;
        m_menuButtons.push_back(raw);
        // Ownership moves to the form's button list, while raw stays usable for the popup set at
        // the end of the round.
        m_form.m_buttons->Add(std::move(button));

        auto* popup = new TPopupMenu(&m_form);
        item->SetTag(reinterpret_cast<intptr_t>(popup->GetItems()));
        popup->SetTag(reinterpret_cast<intptr_t>(item));
        // Index 0 is read each time because Remove shifts the rest down. Items A, B, C arrive in
        // the popup in that order.
        while (item->GetCount() > 0)
        {
            TMenuItem* sub = item->GetItem(0);
            item->Remove(sub);
            popup->GetItems()->Add(sub);
        }
        raw->popupMenu = popup;
    }
    m_form.RepaintMenuBar();
    return true;
}

// The index counts buttons, not menu items: if the second of three top-level items is hidden,
// index 1 is the third.
TMenuItem* SkinFormMenuBar::GetMenuButtonItems(size_t index) const
{
    if (index >= m_menuButtons.size())
        throw std::out_of_range("vector");
    TPopupMenu* popup = m_menuButtons[index]->popupMenu;
    return popup ? popup->GetItems() : nullptr;
}

void SkinFormMenuBar::OpenMenu(NcButton* button)
{
    const GFormSkin* skin = m_form.m_formSkin;
    if (!button || !button->popupMenu || !skin)
        return;
    // The top-level item's OnClick may prepare the sub-items.
    reinterpret_cast<TMenuItem*>(button->popupMenu->GetTag())->Click();
    m_openMenuButton = button;
    m_menuTrackingTimer->Start();
    // Each round opens one popup. It goes round again when MenuTracking has chosen another button,
    // and ends when the popup closes by itself, the open button is forgotten or the form is being
    // destroyed.
    while (m_openMenuButton && !m_form.m_destroying)
    {
        m_menuSwitchRequested = false;
        // Copied to a local, since MenuTracking can change m_openMenuButton while the popup is up.
        NcButton* open = m_openMenuButton;
        TPopupMenu* popup = open->popupMenu;
        reinterpret_cast<TMenuItem*>(popup->GetTag())->Click();
        const int x = skin->GetBorderLeft() + m_form.GetLeft() + open->left;
        const int y = skin->GetBorderTop() + m_form.GetTop() + skin->GetTitleBarHeight() + open->height + 5;
        popup->Popup(x, y);
        if (!m_menuSwitchRequested)
            break;
    }
    // The form may be going away after a menu command.
    if (!m_form.m_destroying)
    {
        m_openMenuButton = nullptr;
        m_menuTrackingTimer->Stop();
    }
}

void SkinFormMenuBar::MenuTracking(GTimer*)
{
    if (!m_openMenuButton || !m_form.HandleAllocated())
        return;
    POINT s{};
    GetCursorPos(&s);
    // Screen coordinates less the form's corner give window coordinates, which HotTrack compares
    // with the button positions.
    m_form.m_buttons->HotTrack(GPoint(s.x - m_form.GetLeft(), s.y - m_form.GetTop()));
    NcButton* hot = m_form.m_buttons->GetHotButton();
    if (hot && hot != m_openMenuButton && hot->popupMenu)
    {
        // Order matters: keep the old popup, record the new button and the request, then cancel.
        // SendMessageA returns after the popup has handled the message, and OpenMenu must find the
        // new values when Popup ends.
        TPopupMenu* closing = m_openMenuButton->popupMenu;
        m_openMenuButton = hot;
        m_form.m_buttons->SetButtonState(hot, NcButton::StateMouseOver);
        m_menuSwitchRequested = true;
        SendMessageA(closing->GetWindowHandle(), WM_CANCELMODE, 0, 0);
    }
}

// One component can hold several codes, all leading to it; zeros are skipped, and a later
// registration of the same code wins.
void SkinFormMenuBar::RegisterShortCuts(GcComponent* component)
{
    if (!component)
        return;
    // A popup button's own shortcut is only its selected item's: its other items' keys must reach
    // it too.
    if (component->GetShortCut() != 0)
        m_componentShortCuts[component->GetShortCut()] = component;
    for (uint16_t code : component->GetShortCuts())
        if (code != 0)
            m_componentShortCuts[code] = component;
}

void SkinFormMenuBar::DispatchShortCut(TWMKey& key, bool& handled)
{
    // Worked out before the test because a skinned form's KeepsKey decides by the code.
    const uint16_t code = ShortCut(key.CharCode, GetShiftState());
    if (m_shortCutsEnabled && !(Screen && KeepsItsKeys(Screen->GetActiveControl(), code)))
    {
        auto item = m_menuShortCuts.find(code);
        auto component = m_componentShortCuts.find(code);
        // The item must be enabled, visible and have an OnClick; otherwise the component with the
        // same code is tried.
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
            handled = m_form.HandleShortCut(code);
    }
    // Reached also when the block above was skipped, so the earlier handler still sees keys that
    // an edit field keeps.
    if (!handled && m_form.m_previousOnShortCut)
        m_form.m_previousOnShortCut(key, handled);
}
