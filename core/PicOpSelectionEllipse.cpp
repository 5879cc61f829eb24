/*
 * Swaps in the elliptical selection call, while mode, rectangle and width stay in the base class.
 */
#include "PicOpSelectionEllipse.h"

#include "Picture.h"
#include "Selection.h"

bool PicOpSelectionEllipse::Execute()
{
    return m_picture->GetSelection()->SelectEllipse(m_mode, m_rect, m_width);
}
