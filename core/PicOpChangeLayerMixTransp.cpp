/*
 * Sets the layer's own transparency from the stored old or new value, and reports the effect
 * rectangle as the changed area.
 */
#include "PicOpChangeLayerMixTransp.h"

#include "Layer.h"
#include "Picture.h"

ClipRect PicOpChangeLayerMixTransp::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer ? ClipRect(layer->GetEffectRect()) : ClipRect();
}

bool PicOpChangeLayerMixTransp::Execute(bool reverse)
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return false;
    // With old 10 and new 60, undoing sets 10 again.
    layer->SetTransparency(reverse ? m_old : m_new);
    return true;
}
