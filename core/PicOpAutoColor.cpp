/*
 * Runs the automatic levels on the layer's whole pixel map; fails without the layer.
 */
#include "PicOpAutoColor.h"

#include "Layer.h"
#include "Picture.h"
#include "PixMapARGB32.h"

bool PicOpAutoColor::Execute()
{
    BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    return layer && layer->GetPixels()->AutoLevels();
}
