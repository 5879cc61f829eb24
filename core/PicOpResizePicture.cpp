/*
 * Hands the stored size, anchor and colour to the picture and returns its answer.
 */
#include "PicOpResizePicture.h"

#include "Picture.h"

bool PicOpResizePicture::Execute()
{
    return m_picture->ResizeCanvas(m_size, m_anchor, m_fill);
}
