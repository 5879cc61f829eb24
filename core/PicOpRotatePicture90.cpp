#include "PicOpRotatePicture90.h"

#include "Picture.h"

ClipRect PicOpRotatePicture90::GetTargetRect() const
{
    return m_picture->GetRect();
}

bool PicOpRotatePicture90::Execute(bool reverse)
{
    // Clockwise when done with direction 0 and when undone with direction 1.
    if (reverse == (m_direction != 0))
        return m_picture->ApplyRotate90Right();
    return m_picture->ApplyRotate90Left();
}
