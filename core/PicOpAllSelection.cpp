/*
 * Selects everything through the picture's selection, whose own result decides success.
 */
#include "PicOpAllSelection.h"

#include "Picture.h"
#include "Selection.h"

ClipRect PicOpAllSelection::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpAllSelection::Execute()
{
    return m_picture->GetSelection()->SelectAll();
}
