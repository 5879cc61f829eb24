/*
 * Builds the action from a single picture operation, created from the picture and the width when
 * sub-actions are requested.
 */
#include "ActnVignetteSelection.h"

#include "PicOpVignetteSelection.h"
#include "RStr.h"

#include <new>

ActnVignetteSelection::~ActnVignetteSelection() = default;

GString ActnVignetteSelection::GetName() const
{
    return LoadRStrGString(50159);
}

bool ActnVignetteSelection::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpVignetteSelection(m_picture, m_width));
}
