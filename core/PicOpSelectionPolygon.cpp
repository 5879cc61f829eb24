/*
 * Fills the lasso into the selection and drops the borrowed point list once that has succeeded.
 */
#include "PicOpSelectionPolygon.h"

#include "GPolygon.h"
#include "Picture.h"
#include "Selection.h"

ClipRect PicOpSelectionPolygon::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpSelectionPolygon::Execute()
{
    // An empty polygon stands in for a null list, so the mode still reaches the selection.
    GPolygon none;
    if (!m_picture->GetSelection()->SelectPolygon(m_mode, m_points ? *m_points : none))
        return false;
    m_points = nullptr;
    return true;
}
