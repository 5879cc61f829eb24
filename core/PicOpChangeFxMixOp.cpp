/*
 * Sets the effect's mix operation on a layer found anew by index at each call, the new value
 * forwards and the old one backwards.
 */
#include "PicOpChangeFxMixOp.h"

#include "Layer.h"
#include "Picture.h"

ClipRect PicOpChangeFxMixOp::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer ? ClipRect(layer->GetEffectRect()) : ClipRect();
}

bool PicOpChangeFxMixOp::Execute(bool reverse)
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return false;
    // The layer's own answer is passed on, so a refused value fails the operation.
    return layer->SetFxMixOp(reverse ? m_old : m_new);
}
