/*
 * Passes the signed amount to the selection and reports the whole picture as changed.
 */
#include "PicOpGrowSelection.h"

#include "Picture.h"
#include "Selection.h"

ClipRect PicOpGrowSelection::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpGrowSelection::Execute()
{
    return m_picture->GetSelection()->Grow(m_amount);
}
