/*
 * Reads the layer count and current index at construction, so the picture must exist and keep its
 * stack until the first Toggle.
 */
#include "ActnAddTextLayer.h"

#include "Picture.h"
#include "RStr.h"

ActnAddTextLayer::ActnAddTextLayer(BV::Picture* picture, BV::Layer* layer)
    : ActnAddLayer(picture, layer, picture->GetLayerCount(), picture->GetCurrentLayerIndex(), 1)
{
}

ActnAddTextLayer::~ActnAddTextLayer() = default;

GString ActnAddTextLayer::GetName() const
{
    return LoadRStrGString(49805);
}
