/*
 * Sets the layer's own mix operation, not its effect's, choosing the old or new value by
 * direction.
 */
#include "PicOpChangeLayerMixOp.h"

#include "Layer.h"
#include "Picture.h"

ClipRect PicOpChangeLayerMixOp::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer ? ClipRect(layer->GetEffectRect()) : ClipRect();
}

bool PicOpChangeLayerMixOp::Execute(bool reverse)
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return false;
    // Setting gives no result to check, so only a missing layer fails.
    layer->SetMixOp(reverse ? m_old : m_new);
    return true;
}
