/*
 * Ignores the direction, because two half turns add up to a full one.
 */
#include "PicOpRotatePicture180.h"

#include "Picture.h"

ClipRect PicOpRotatePicture180::GetTargetRect() const
{
    return m_picture->GetRect();
}

bool PicOpRotatePicture180::Execute(bool)
{
    return m_picture->ApplyRotate180();
}
