/*
 * Swaps between two complete parameter sets held by the operation; the layer is looked up again at
 * each call.
 */
#include "PicOpChangeFxParams.h"

#include "Layer.h"
#include "Picture.h"

ClipRect PicOpChangeFxParams::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer ? ClipRect(layer->GetEffectRect()) : ClipRect();
}

bool PicOpChangeFxParams::Execute(bool reverse)
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    // A set the layer does not accept makes the operation fail.
    return layer && layer->SetEffectParams(reverse ? m_old : m_new);
}
