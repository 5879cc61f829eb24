/*
 * Deletes an object so that it can be undone. Prepare writes the object to a temporary file while
 * it is still in the picture; Toggle then alternates between removing it and rebuilding it from
 * that file, with m_done telling which is due. Each undo reads in a new layer, so a pointer to the
 * removed one must not be kept.
 */
#include "ActnRemoveLayer.h"

#include "GTmpFileStream.h"
#include "Layer.h"
#include "Picture.h"
#include "RStr.h"
#include "StreamLE32.h"

ActnRemoveLayer::ActnRemoveLayer(BV::Picture* picture, int layerIndex)
    : PictureAction(picture), m_layerIndex(layerIndex)
{
}

ActnRemoveLayer::~ActnRemoveLayer() = default;

GString ActnRemoveLayer::GetName() const
{
    return LoadRStrGString(49836);
}

bool ActnRemoveLayer::Prepare()
{
    // The background cannot be removed: no file is written for it.
    const BV::Layer* object = m_picture->GetObject(m_layerIndex);
    if (!object)
        return false;
    m_rect = object->GetRect();
    std::unique_ptr<GTmpFileStream> backup = NewTmpFileStream();
    // The index goes in first, because Toggle reads it back ahead of the layer.
    if (!backup || !PutLE32(*backup, m_layerIndex) || !m_picture->WriteLayer(*backup, m_layerIndex) ||
        !backup->IsOk())
        return false;
    const int end = backup->Tell();
    m_backupBytes = end > 0 ? end : 0;
    // Set last, so that when a first Prepare fails m_backup stays null and Toggle refuses to run.
    m_backup = std::move(backup);
    return true;
}

bool ActnRemoveLayer::Toggle()
{
    if (!m_backup)
        return false;
    if (!m_done)
    {
        if (!m_picture->RemoveLayerAt(m_layerIndex, true))
            return false;
    }
    else
    {
        int32_t index = 0;
        // Rewound each time, because the same file serves every undo; an index below 1 would be
        // the background's place and is refused.
        if (!m_backup->Seek(0, GStream::SeekStart) || !GetLE32(*m_backup, index) || index < 1)
            return false;
        BV::Layer* layer = m_picture->ReadLayer(*m_backup);
        if (!layer)
            return false;
        if (!m_picture->InsertLayer(layer, index))
        {
            // The picture did not take the layer, so it still belongs to this method.
            delete layer;
            return false;
        }
        m_picture->SetCurrentLayer(m_picture->IndexOfLayer(layer));
    }
    m_done = !m_done;
    return true;
}

OperationTargetRects ActnRemoveLayer::GetTargetRects() const
{
    OperationTargetRects rects;
    rects[otPicture] = m_rect;
    rects[otOverlay] = m_picture->GetRect();
    return rects;
}
