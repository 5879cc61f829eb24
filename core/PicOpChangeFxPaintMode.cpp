/*
 * Derives the mode to set from one stored byte and the direction, so no old value is kept.
 */
#include "PicOpChangeFxPaintMode.h"

#include "Layer.h"
#include "Picture.h"

ClipRect PicOpChangeFxPaintMode::GetChangedRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    // Taking off the layer's position gives layer coordinates.
    return layer ? ClipRect(layer->GetPaintModeRect() - layer->GetPosition()) : ClipRect();
}

// For byte 1, forwards sets 1 and backwards 0; for byte 0 it is the other way round.
bool PicOpChangeFxPaintMode::Execute(bool reverse)
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return false;
    // Forwards the byte's value, backwards its opposite.
    layer->SetFxPaintMode(reverse != (m_paintMode != 0) ? 1 : 0);
    return true;
}
