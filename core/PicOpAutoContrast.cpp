/*
 * Stretches contrast over the layer's whole pixel map, not just the stored rectangle.
 */
#include "PicOpAutoContrast.h"

#include "Layer.h"
#include "Picture.h"
#include "PixMapARGB32.h"

bool PicOpAutoContrast::Execute()
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer && layer->GetPixels()->AutoContrast();
}
