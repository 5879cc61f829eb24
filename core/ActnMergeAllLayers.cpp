/*
 * Flattens the picture in two passes: a merge into layer 0 for each layer above it, then a removal
 * of each merged layer.
 */
#include "ActnMergeAllLayers.h"

#include "ActnRemoveLayer.h"
#include "PicOpMergeLayer.h"
#include "Picture.h"
#include "RStr.h"

#include <new>

ActnMergeAllLayers::~ActnMergeAllLayers() = default;

GString ActnMergeAllLayers::GetName() const
{
    return LoadRStrGString(49213);
}

bool ActnMergeAllLayers::CreateSubActions()
{
    // Read once, before anything is added, so both loops cover the same layers. With 3 layers, 1
    // and 2 are merged into 0, then 2 and 1 are removed.
    const int count = m_picture->GetLayerCount();
    for (int j = 1; j < count; ++j)
        if (!AddPicOp(new (std::nothrow) PicOpMergeLayer(m_picture, 0, j)))
            return false;
    for (int i = count - 1; i >= 1; --i)
        if (!AddSubAction(new (std::nothrow) ActnRemoveLayer(m_picture, i)))
            return false;
    return true;
}
