/*
 * Moves an object between two stack indices and undoes it by swapping them.
 */
#include "PicOpChangeLayerOrder.h"

#include "Layer.h"
#include "Picture.h"

ClipRect PicOpChangeLayerOrder::GetTargetRect() const
{
    ClipRect rect;
    // An index without an object adds nothing to the union.
    for (const int index : {m_from, m_to})
        if (const BV::Layer* object = m_picture->GetObject(index))
            rect.Unite(object->GetRect());
    return rect;
}

bool PicOpChangeLayerOrder::Execute(bool reverse)
{
    // From 1 to 3 is undone as 3 to 1.
    return reverse ? m_picture->MoveLayer(m_to, m_from) : m_picture->MoveLayer(m_from, m_to);
}
