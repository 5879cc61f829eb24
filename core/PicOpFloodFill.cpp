/*
 * Passes the stored fill settings to the picture, whose result decides success.
 */
#include "PicOpFloodFill.h"

#include "Picture.h"

bool PicOpFloodFill::Execute()
{
    if (!m_fill)
        return false;
    return m_picture->FloodFillNow(true, m_layerIndex, m_point, m_params, m_mixOp, m_transparency);
}
