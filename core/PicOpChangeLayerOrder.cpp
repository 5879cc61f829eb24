#include "PicOpChangeLayerOrder.h"

#include "Layer.h"
#include "Picture.h"

ClipRect PicOpChangeLayerOrder::GetTargetRect() const
{
    const BV::Layer* object = m_picture->GetObject(m_from);
    return object ? ClipRect(object->GetRect()) : ClipRect();
}

bool PicOpChangeLayerOrder::Execute(bool reverse)
{
    return reverse ? m_picture->MoveLayer(m_to, m_from) : m_picture->MoveLayer(m_from, m_to);
}
