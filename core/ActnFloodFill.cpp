/*
 * Hands the stored fill byte, point, wand parameters and mixing values to one picture operation;
 * the fill byte is not tested here.
 */
#include "ActnFloodFill.h"

#include "PicOpFloodFill.h"
#include "RStr.h"

#include <new>

ActnFloodFill::~ActnFloodFill() = default;

GString ActnFloodFill::GetName() const
{
    return LoadRStrGString(50353);
}

bool ActnFloodFill::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpFloodFill(m_picture, m_fill, m_layerIndex, m_point, m_params,
                                                      m_mixOp, m_transparency));
}
