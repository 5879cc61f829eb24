/*
 * Adds the vignette as one operation on the object at m_layerIndex; ActnVignetteObjectCentered
 * uses this action as its second step.
 */
#include "ActnVignetteObject.h"

#include "PicOpVignetteObject.h"
#include "RStr.h"

#include <new>

ActnVignetteObject::~ActnVignetteObject() = default;

GString ActnVignetteObject::GetName() const
{
    return LoadRStrGString(50160);
}

bool ActnVignetteObject::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpVignetteObject(m_picture, m_layerIndex, m_width));
}
