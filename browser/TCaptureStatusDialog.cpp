/*
 * Shows a window without border icons that one button fills completely; clicking it ends the modal
 * run with mrOk.
 */
#include "TCaptureStatusDialog.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "ProgramFolders.h"

TCaptureStatusDialog::TCaptureStatusDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    SetBorderIcons({});
    HandleNeeded();
    SetClientWidth(322);
    SetClientHeight(64);
    SetCaption(GetProductTitle(true));
    EndButton = std::make_unique<GcButton>(nullptr);
    EndButton->SetParentWindow(this);
    // Has to follow the client size set above, which it reads: the button covers 322 by 64.
    EndButton->SetBounds(0, 0, GetClientWidth(), GetClientHeight());
    // The same words in every language.
    EndButton->SetCaption("Screenshot-Modus beenden");
    EndButton->SetOnClick(
        new GFunctor1_void<TCaptureStatusDialog, GcButton*>(this, &TCaptureStatusDialog::EndButtonClick));
    EndButton->Show();
    PlaceOverMainWindow();
}

TCaptureStatusDialog::~TCaptureStatusDialog()
{
    // The button goes while its window still exists, before the base class is destroyed.
    EndButton.reset();
}

void TCaptureStatusDialog::EndButtonClick(GcButton*)
{
    SetModalResult(mrOk);
}
