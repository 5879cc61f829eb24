/*
 * Forwards the turn to the picture; a nonzero crop byte means cropped.
 */
#include "PicOpRotatePicture.h"

#include "Picture.h"

bool PicOpRotatePicture::Execute()
{
    return m_picture->ApplyRotation(m_crop != 0, m_angle);
}
