/*
 * Leaves the correction to one PicOpAutoContrast on the given layer and rectangle; a failed
 * allocation arrives at AddPicOp as null.
 */
#include "ActnAutoContrast.h"

#include "PicOpAutoContrast.h"
#include "RStr.h"

#include <new>

ActnAutoContrast::~ActnAutoContrast() = default;

GString ActnAutoContrast::GetName() const
{
    return LoadRStrGString(50294);
}

bool ActnAutoContrast::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpAutoContrast(m_picture, m_layerIndex, m_rect));
}
