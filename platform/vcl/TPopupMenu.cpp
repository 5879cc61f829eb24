#include "TPopupMenu.h"

#include "HiddenWindow.h"

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner)
{
}

TPopupMenu::~TPopupMenu()
{
    Destroying();
    SetPopupComponent(nullptr);
}

HWND TPopupMenu::GetWindowHandle()
{
    if (!m_window)
    {
        m_window = std::make_unique<HiddenWindow>(
            [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
            {
                if (HandleMenuMessage(message, wParam, lParam, result))
                    return true;
                if (message == WM_CANCELMODE)
                {
                    EndMenu();
                    result = 0;
                    return true;
                }
                if (message == WM_COMMAND && HIWORD(wParam) == 0 && lParam == 0)
                {
                    DispatchCommand(LOWORD(wParam));
                    result = 0;
                    return true;
                }
                return false;
            });
    }
    return m_window->GetHandle();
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
    DoPopup(this);
    static const UINT kAlign[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    const UINT flags = kAlign[m_alignment] | TPM_RIGHTBUTTON | TPM_RETURNCMD;
    HWND owner = GetWindowHandle();
    const UINT command = static_cast<UINT>(TrackPopupMenu(GetHandle(), flags, x, y, 0, owner, nullptr));
    // The item is clicked once the menu is gone, so what OnClick shows is not covered by it.
    if (command)
        DispatchCommand(command);
}
