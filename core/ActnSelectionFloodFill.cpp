/*
 * Selects by colour from a start point with one operation, built from the action's own copies of
 * point and parameters.
 */
#include "ActnSelectionFloodFill.h"

#include "PicOpSelectionFloodFill.h"
#include "RStr.h"

#include <new>

ActnSelectionFloodFill::~ActnSelectionFloodFill() = default;

GString ActnSelectionFloodFill::GetName() const
{
    return LoadRStrGString(50201);
}

bool ActnSelectionFloodFill::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpSelectionFloodFill(m_picture, m_mode, m_point, m_params));
}
