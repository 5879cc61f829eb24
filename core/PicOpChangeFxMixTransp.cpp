/*
 * Sets the effect's transparency from one of two stored values, so undoing needs no pixel backup.
 */
#include "PicOpChangeFxMixTransp.h"

#include "Layer.h"
#include "Picture.h"

ClipRect PicOpChangeFxMixTransp::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer ? ClipRect(layer->GetEffectRect()) : ClipRect();
}

// With old 0 and new 40, doing sets 40 and undoing sets 0.
bool PicOpChangeFxMixTransp::Execute(bool reverse)
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return false;
    return layer->SetFxMixTransparency(reverse ? m_old : m_new);
}
