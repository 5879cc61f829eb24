/*
 * Extends the object move with a rendering operation, added last and only if the base class could
 * add its own two.
 */
#include "ActnObjectDeformation.h"

#include "PicOpObjectDeformation.h"

#include <new>

ActnObjectDeformation::~ActnObjectDeformation() = default;

bool ActnObjectDeformation::CreateSubActions()
{
    return ActnMoveObject::CreateSubActions() &&
           AddPicOp(new (std::nothrow) PicOpObjectDeformation(m_picture, m_layerIndex, 0, m_before, m_after));
}
