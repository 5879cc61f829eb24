#include "PicOpMergeLayer.h"

#include "Layer.h"
#include "Picture.h"

PicOpMergeLayer::PicOpMergeLayer(BV::Picture* picture, int targetIndex, int sourceIndex)
    : BackupLayerPicOp(picture, targetIndex), m_sourceIndex(sourceIndex)
{
    if (const BV::Layer* source = picture ? picture->GetLayer(sourceIndex) : nullptr)
        m_sourceRect = source->GetRect();
}

ClipRect PicOpMergeLayer::GetChangedRect() const
{
    // On the background layer coordinates are picture coordinates; clipping to the target keeps
    // the backup inside its pixels for any other target too.
    const BV::Layer* target = m_picture->GetLayer(m_layerIndex);
    if (!target)
        return ClipRect();
    return (m_sourceRect - target->GetPosition()).Intersect(GRect::FromSize(target->GetSize()));
}

bool PicOpMergeLayer::Execute()
{
    BV::Layer* target = m_picture->GetLayer(m_layerIndex);
    const BV::Layer* source = m_picture->GetLayer(m_sourceIndex);
    if (!target || !source || target == source)
        return false;
    return target->MergeLayer(*source);
}
