// Edit, selection and undo commands.
#include "TMainForm.h"

#include "GcIconPopupButton.h"
#include "Picture.h"

// Filled in by edit.
void TMainForm::UpdateUndoRedoButtons()
{
    const BV::Picture* picture = GetActivePicture();
    if (UndoButton)
        UndoButton->SetEnabled(picture && picture->CanUndo());
    if (RedoButton)
        RedoButton->SetEnabled(picture && picture->CanRedo());
}

// Filled in by edit.
void TMainForm::UpdateUndoRedoMenuItems() {}
