/*
 * Leaves the correction to one PicOpAutoColor on the given layer and rectangle; a failed
 * allocation reaches AddPicOp as null.
 */
#include "ActnAutoColor.h"

#include "PicOpAutoColor.h"
#include "RStr.h"

#include <new>

ActnAutoColor::~ActnAutoColor() = default;

GString ActnAutoColor::GetName() const
{
    return LoadRStrGString(50295);
}

bool ActnAutoColor::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpAutoColor(m_picture, m_layerIndex, m_rect));
}
