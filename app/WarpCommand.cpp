#include "WarpCommand.h"

#include "Layer.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "SkinColors.h"
#include "TMainForm.h"
#include "TWarpForm.h"

#include <memory>

bool WarpCommand::Run(TMainForm& form)
{
    BV::Picture* picture = form.GetActivePicture();
    if (!picture)
        return false;
    const int index = picture->GetCurrentLayerIndex() >= 0 ? picture->GetCurrentLayerIndex() : 0;
    BV::Layer* layer = picture->GetLayer(index);
    if (!layer || !layer->GetPixels())
        return false;
    auto dialog = std::make_unique<TWarpForm>(&form, 0, 0, g_skinColors[kPicFrameOutsideColor]);
    if (!dialog->InitWarp(layer->GetPixels(), nullptr, nullptr))
        return false;
    dialog->FitView();
    if (dialog->RunModal() != 1)
        return false;
    // The picture may have lost the layer while the dialog ran only through the dialog itself,
    // which changes nothing before this point.
    return PictureCommands::Warp(*picture, index, dialog.get());
}
