/*
 * Inverts the picture's selection; the whole picture counts as changed, since unselected areas
 * change too.
 */
#include "PicOpInvertSelection.h"

#include "Picture.h"
#include "Selection.h"

ClipRect PicOpInvertSelection::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpInvertSelection::Execute()
{
    return m_picture->GetSelection()->Invert();
}
