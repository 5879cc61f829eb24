/*
 * Lets the picture build the selection by layer index and reports the whole picture as changed.
 */
#include "PicOpSelectionFromLayer.h"

#include "Picture.h"

ClipRect PicOpSelectionFromLayer::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpSelectionFromLayer::Execute()
{
    return m_picture->MakeSelectionFromLayer(m_layerIndex);
}
