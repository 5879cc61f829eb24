/*
 * Stores one of two deformation records in the layer; success depends only on the layer being
 * there.
 */
#include "PicOpChangeLayerDeformation.h"

#include "Layer.h"
#include "Picture.h"

bool PicOpChangeLayerDeformation::Execute(bool reverse)
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    if (!layer)
        return false;
    layer->SetDeformation(reverse ? m_old : m_new);
    return true;
}
