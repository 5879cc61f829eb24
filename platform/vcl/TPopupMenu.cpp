/*
 * Shows a menu through the thread's popup list and clicks the item picked. A menu stays registered
 * from construction to destruction, and the list's window owns it while it is open. The popup
 * component is watched by free notification, so the pointer is cleared when that component goes.
 */
#include "TPopupMenu.h"

#include "TPopupList.h"

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner)
{
    PopupList().Add(this);
}

TPopupMenu::~TPopupMenu()
{
    Destroying();
    SetPopupComponent(nullptr);
    PopupList().Remove(this);
}

HWND TPopupMenu::GetWindowHandle()
{
    return PopupList().GetWindow();
}

void TPopupMenu::SetPopupComponent(TComponent* component)
{
    if (component == m_popupComponent)
        return;
    if (m_popupComponent)
        RemoveFreeNotification(m_popupComponent);
    m_popupComponent = component;
    if (component)
        FreeNotification(component);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
    TMenu::Notification(component, operation);
    if (operation == opRemove && component == m_popupComponent)
        m_popupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* sender)
{
    if (OnPopup)
        OnPopup(sender);
}

void TPopupMenu::Popup(int x, int y)
{
    // Comes before GetHandle, so OnPopup can still change the items.
    DoPopup(this);
    static const UINT kAlign[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    // TPM_RETURNCMD makes TrackPopupMenu return the item's id, or 0 when nothing is chosen,
    // instead of sending WM_COMMAND.
    const UINT flags = kAlign[m_alignment] | TPM_RIGHTBUTTON | TPM_RETURNCMD;
    HWND owner = GetWindowHandle();
    const UINT command = static_cast<UINT>(TrackPopupMenu(GetHandle(), flags, x, y, 0, owner, nullptr));
    // The item is clicked once the menu is gone, so what OnClick shows is not covered by it.
    if (command)
        DispatchCommand(command);
}
