/*
 * Clears the picture's selection, reporting the whole picture as the changed area.
 */
#include "PicOpClearSelection.h"

#include "Picture.h"
#include "Selection.h"

ClipRect PicOpClearSelection::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpClearSelection::Execute()
{
    return m_picture->GetSelection()->Clear();
}
