// The free rotation of the picture and the shadow of the current object, with their dialogs.
#include "TMainForm.h"

#include "Picture.h"
#include "PictureCommands.h"
#include "TPicFrame.h"
#include "TRotateDialog.h"
#include "TShadowDialog.h"

#include <memory>

// Runs a modal dialog for each of two commands on the active frame's picture. The rotation reads
// an angle and a crop flag back and makes one Rotate call, refreshing the frame only on success;
// the shadow dialog gets the frame itself and nothing is read back here.
void TMainForm::PicRotateItemClick(TObject*)
{
    TPicFrame* frame = GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    bool crop = false;
    double angle = 0;
    {
        auto dialog = std::make_unique<TRotateDialog>(this);
        if (dialog->RunModal() != mrOk)
            return;
        crop = dialog->GetCrop();
        // Degrees become radians here, so 90 gives about 1.5708; exactly 0 ends the handler before
        // any command runs.
        angle = dialog->GetAngle() * 3.141592653589793 * (1.0 / 180);
    }
    if (angle == 0)
        return;
    if (PictureCommands::Rotate(*picture, crop ? 1 : 0, 0, angle))
    {
        frame->UpdateCaption();
        frame->UpdateScrollRanges();
    }
}

void TMainForm::ObjShadowItemClick(TObject*)
{
    TPicFrame* frame = GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || !picture->GetCurrentObject())
        return;
    auto dialog = std::make_unique<TShadowDialog>(this);
    dialog->SetPictureWindow(frame);
    dialog->RunModal();
}
