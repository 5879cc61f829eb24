/*
 * Blurs the selection mask by the stored width and returns whether the blur succeeded.
 */
#include "PicOpVignetteSelection.h"

#include "Picture.h"
#include "Selection.h"

ClipRect PicOpVignetteSelection::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpVignetteSelection::Execute()
{
    return m_picture->GetSelection()->Blur(m_width, true);
}
