/*
 * Moves an object by setting a stored position, m_to forwards and m_from backwards, so undoing
 * needs no saved pixels.
 */
#include "PicOpMoveObject.h"

#include "Layer.h"
#include "Picture.h"

PicOpMoveObject::PicOpMoveObject(BV::Picture* picture, int index, unsigned char moveCorners,
                                 const GPoint& from, const GPoint& to)
    : CalcReversePicOp(picture), m_index(index), m_moveCorners(moveCorners), m_from(from), m_to(to)
{
}

ClipRect PicOpMoveObject::GetTargetRect() const
{
    const BV::Layer* object = m_picture->GetObject(m_index);
    if (!object)
        return ClipRect();
    // Both places need repainting: a 10 x 10 object going from (0, 0) to (30, 0) gives 40 x 10.
    ClipRect rect(GRect::FromPosAndSize(m_from, object->GetSize()));
    rect.Unite(GRect::FromPosAndSize(m_to, object->GetSize()));
    return rect;
}

bool PicOpMoveObject::Execute(bool reverse)
{
    BV::Layer* object = m_picture->GetObject(m_index);
    if (!object)
        return false;
    object->SetPosition(reverse ? m_from : m_to, m_moveCorners != 0);
    return true;
}
