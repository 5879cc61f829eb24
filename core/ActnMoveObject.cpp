/*
 * Moves an object with two operations, one for its deformation record and one for its position, so
 * that the two stay in step.
 */
#include "ActnMoveObject.h"

#include "PicOpChangeLayerDeformation.h"
#include "PicOpMoveObject.h"
#include "RStr.h"

#include <new>

ActnMoveObject::~ActnMoveObject() = default;

GString ActnMoveObject::GetName() const
{
    return LoadRStrGString(49844);
}

bool ActnMoveObject::CreateSubActions()
{
    // The move runs between the corners of the two bounds: with corners (10, 20) and (15, 18) it
    // goes from the first to the second. It is added only if the record change was.
    return AddPicOp(new (std::nothrow)
                        PicOpChangeLayerDeformation(m_picture, m_layerIndex, m_before, m_after)) &&
           AddPicOp(new (std::nothrow)
                        PicOpMoveObject(m_picture, m_layerIndex, 0, m_before.GetBounds().GetTopLeft(),
                                        m_after.GetBounds().GetTopLeft()));
}
