/*
 * Leaves the resampling to the picture and returns its result unchanged.
 */
#include "PicOpScalePicture.h"

#include "Picture.h"

bool PicOpScalePicture::Execute()
{
    return m_picture->Scale(m_size, m_mode);
}
