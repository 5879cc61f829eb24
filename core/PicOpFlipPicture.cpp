/*
 * Mirrors the picture along the stored axis; the direction is ignored because repeating the mirror
 * undoes it.
 */
#include "PicOpFlipPicture.h"

#include "Picture.h"

ClipRect PicOpFlipPicture::GetTargetRect() const
{
    return m_picture->GetRect();
}

bool PicOpFlipPicture::Execute(bool)
{
    return m_horizontal ? m_picture->ApplyFlipHorizontal() : m_picture->ApplyFlipVertical();
}
