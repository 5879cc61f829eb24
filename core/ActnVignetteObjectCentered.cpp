/*
 * Gives an object a vignette without shifting its centre: the object is first moved up and left by
 * the border, then ActnVignetteObject makes it grow.
 */
#include "ActnVignetteObjectCentered.h"

#include "ActnVignetteObject.h"
#include "Object.h"
#include "PicOpMoveObject.h"
#include "Picture.h"
#include "RStr.h"

#include <new>

ActnVignetteObjectCentered::~ActnVignetteObjectCentered() = default;

GString ActnVignetteObjectCentered::GetName() const
{
    return LoadRStrGString(50160);
}

bool ActnVignetteObjectCentered::CreateSubActions()
{
    const BV::Layer* object = m_picture->GetObject(m_layerIndex);
    if (!object)
        return false;
    // The border the vignette grows by, so that the object keeps its centre.
    const int border = BV::Object::GetSoftEdgeMargin(m_width);
    const GPoint from = object->GetPosition();
    // Growing leaves the top-left corner in place, so the corner is moved out beforehand: with a
    // border of 5, (100, 80) becomes (95, 75).
    const GPoint to(from.x - border, from.y - border);
    return AddPicOp(new (std::nothrow) PicOpMoveObject(m_picture, m_layerIndex, 1, from, to)) &&
           AddSubAction(new (std::nothrow) ActnVignetteObject(m_picture, m_layerIndex, m_width));
}
