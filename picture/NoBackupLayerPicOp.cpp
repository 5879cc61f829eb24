/*
 * Shifts a layer operation's changed rectangle into picture coordinates, tolerating a missing
 * layer.
 */
#include "NoBackupLayerPicOp.h"

#include "Layer.h"
#include "Picture.h"

ClipRect NoBackupLayerPicOp::GetTargetRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer ? ClipRect::MovedBy(GetChangedRect(), layer->GetPosition()) : GetChangedRect();
}
