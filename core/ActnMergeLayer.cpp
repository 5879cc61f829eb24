/*
 * Merges one layer into another and then deletes it, as a two-part action.
 */
#include "ActnMergeLayer.h"

#include "ActnRemoveLayer.h"
#include "PicOpMergeLayer.h"
#include "RStr.h"

#include <new>

ActnMergeLayer::~ActnMergeLayer() = default;

GString ActnMergeLayer::GetName() const
{
    return LoadRStrGString(49828);
}

bool ActnMergeLayer::CreateSubActions()
{
    // The merge must come first, since the removal takes away the object it draws; if adding it
    // fails, no removal is added.
    return AddPicOp(new (std::nothrow) PicOpMergeLayer(m_picture, m_targetIndex, m_layerIndex)) &&
           AddSubAction(new (std::nothrow) ActnRemoveLayer(m_picture, m_layerIndex));
}
