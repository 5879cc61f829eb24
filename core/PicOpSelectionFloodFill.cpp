#include "PicOpSelectionFloodFill.h"

#include "Layer.h"
#include "Picture.h"
#include "Selection.h"

ClipRect PicOpSelectionFloodFill::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpSelectionFloodFill::Execute()
{
    const BV::Layer* background = m_picture->GetLayer(0);
    if (!background)
        return false;
    // The colour fill has no subtracting form: modes 1 and 2 both add to the selection.
    return m_picture->GetSelection()->SelectByColor(*background, m_mode != 0, m_point, m_params);
}
