/*
 * Turns off the centring that ResizeSkinForm switched on and remembers the picture area.
 */
#include "PictureFrameSkinForm.h"

PictureFrameSkinForm::PictureFrameSkinForm(TComponent* owner, GcPictureFramePanel* pictureArea)
    : ResizeSkinForm(owner)
{
    m_formKind = KindPicture;
    SetCentered(false);
    m_pictureArea = pictureArea;
}
