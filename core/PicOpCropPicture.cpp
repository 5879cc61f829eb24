/*
 * Leaves the cropping to the picture and returns its result.
 */
#include "PicOpCropPicture.h"

#include "Picture.h"

bool PicOpCropPicture::Execute()
{
    return m_picture->Crop(m_rect);
}
