#include "CalcReverseLayerPicOp.h"

#include "Layer.h"
#include "Picture.h"

ClipRect CalcReverseLayerPicOp::GetTargetRect() const
{
    const BV::Layer* layer = m_picture->GetLayer(m_layerIndex);
    // A change at (2, 3) in a layer at (10, 20) lands at (12, 23).
    return layer ? ClipRect::MovedBy(GetChangedRect(), layer->GetPosition()) : GetChangedRect();
}
