/*
 * Runs a platform dialog function modally. TaskModalDialog picks the owner window, has the
 * application lower its top-most forms, calls the function, then restores the forms, clears the
 * handle and fires OnClose.
 */
#include "TCommonDialog.h"

#include "TApplication.h"
#include "TCustomForm.h"
#include "TScreen.h"

TCommonDialog::TCommonDialog(TComponent* owner) : TComponent(owner) {}

HWND TCommonDialog::OwnerWindow()
{
    TCustomForm* active = Screen ? Screen->GetActiveForm() : nullptr;
    // An active form without a window is passed over for the application's window.
    if (active && active->HandleAllocated())
        return active->GetHandle();
    return Application ? Application->GetHandle() : nullptr;
}

bool TCommonDialog::TaskModalDialog(const std::function<BOOL(HWND owner)>& run)
{
    const HWND owner = OwnerWindow();
    if (Application)
        Application->NormalizeTopMosts();
    // The top-most forms come back and OnClose runs even when the dialog's handlers raise.
    struct Restore
    {
        TCommonDialog* dialog;
        ~Restore()
        {
            if (Application)
                Application->RestoreTopMosts();
            dialog->m_handle = nullptr;
        }
    };
    BOOL chosen = FALSE;
    {
        // This block ends before DoClose, so an OnClose handler finds the forms restored and
        // GetHandle null.
        Restore restore{this};
        chosen = run(owner);
    }
    DoClose();
    return chosen != FALSE;
}

void TCommonDialog::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCommonDialog::DoClose()
{
    if (OnClose)
        OnClose(this);
}
