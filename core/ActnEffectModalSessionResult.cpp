/*
 * Finds which rectangles of the layer and of the selection an effect session may have changed, and
 * saves and restores just those. The constructor computes both areas from the session, and Prepare
 * runs the base class's preparation while the session's backup can still be read, then lets go of
 * it. Each written state begins with the two areas, so that ReadState can tell which data follows.
 */
#include "ActnEffectModalSessionResult.h"

#include "EffectModalSession.h"
#include "GTmpFileStream.h"
#include "Layer.h"
#include "Picture.h"
#include "RStr.h"
#include "Selection.h"
#include "UnionOfRects.h"

#include <memory>

ActnEffectModalSessionResult::ActnEffectModalSessionResult(BV::Picture* picture, int layerIndex,
                                                           EffectModalSession* session,
                                                           GTmpFileStream* sessionBackup)
    : BackupPictureAction(picture), m_layerIndex(layerIndex), m_session(session),
      m_sessionBackup(sessionBackup)
{
    BV::Layer* layer = picture ? picture->GetLayer(layerIndex) : nullptr;
    Effect* effect = layer ? layer->GetEffect() : nullptr;
    // Set before the early return, so that an action without a layer or session still has a name;
    // without an effect it is just the part in parentheses.
    m_name = (effect ? effect->GetDisplayName() : GString()) + "(" + LoadRStrGString(49420) + ")";
    if (!layer || !session)
        return;

    m_selectionArea = UnionOfSelectionRects(session->GetUndoList());
    // In paint mode the area is what the undo list covers plus what the session reports as
    // unrecorded. Otherwise it is the object's whole rectangle or, on layer 0, the selection's
    // bounding rectangle if there is a non-empty selection.
    if (layer->GetFxPaintMode() != 0)
    {
        m_layerArea = UnionOfLayerRects(session->GetUndoList());
        m_layerArea.Unite(session->GetUnrecordedArea());
    }
    else if (layerIndex != 0)
    {
        m_layerArea = layer->GetRect();
    }
    else
    {
        const Selection* selection = picture->GetSelection(false);
        if (selection && !selection->IsEmpty())
            m_layerArea = selection->GetBoundingRect();
        else
            m_layerArea = layer->GetRect();
    }
    // The backups address the layer's and the selection's maps: nothing may lie outside them.
    m_layerArea = ClipRect(m_layerArea.Normalized().Intersect(layer->GetRect()));
    const Selection* selection = picture->GetSelection(false);
    // For a selection 100 pixels wide, an area reaching from 90 to 120 is cut to 90 to 100.
    m_selectionArea =
        selection ? ClipRect(m_selectionArea.Normalized().Intersect(GRect::FromSize(selection->GetSize())))
                  : ClipRect();
}

ActnEffectModalSessionResult::~ActnEffectModalSessionResult() = default;

bool ActnEffectModalSessionResult::Prepare()
{
    // WriteStateBefore needs the session's backup for a non-empty selection area, so the pointers
    // may be cleared only after this call.
    const bool prepared = BackupPictureAction::Prepare();
    // Both belong to the session, which goes when it has finished.
    m_session = nullptr;
    m_sessionBackup = nullptr;
    return prepared;
}

OperationTargetRects ActnEffectModalSessionResult::GetTargetRects() const
{
    OperationTargetRects rects;
    ClipRect area = m_layerArea;
    area.Unite(m_selectionArea);
    rects[otPicture] = area;
    return rects;
}

LayersChanges ActnEffectModalSessionResult::GetLayersChanges() const
{
    LayersChanges changes;
    changes[m_layerIndex] = LayerChanges(m_layerArea, true);
    return changes;
}

bool ActnEffectModalSessionResult::WriteStateBefore(GStream& stream)
{
    if (!m_layerArea.Write(stream) || !m_selectionArea.Write(stream))
        return false;
    // The last argument asks for the pixels from before the effect; WriteState passes false to get
    // the current ones.
    if (!m_layerArea.IsEmpty() && !m_picture->WriteLayerRect(stream, m_layerIndex, m_layerArea, true))
        return false;
    if (m_selectionArea.IsEmpty())
        return true;
    // The selection is read from the beginning of the backup, wherever the stream stood before.
    if (!m_sessionBackup || !m_sessionBackup->Seek(0, GStream::SeekStart))
        return false;
    bool ok = false;
    std::unique_ptr<Selection> start;
    try
    {
        start.reset(new Selection(*m_sessionBackup, &ok));
    }
    catch (...)
    {
        return false;
    }
    // A selection of another size would be addressed outside its bytes.
    if (!ok || start->GetSize() != m_picture->GetSelection(false)->GetSize())
        return false;
    // The starting selection's bounding rectangle goes ahead of its bytes; ReadState takes both in
    // with one ReadSelectionRect call, so their order must not change.
    return ClipRect(start->GetBoundingRect()).Write(stream) && start->WriteRect(stream, m_selectionArea) &&
           stream.IsOk();
}

bool ActnEffectModalSessionResult::WriteState(GStream& stream)
{
    if (!m_layerArea.Write(stream) || !m_selectionArea.Write(stream))
        return false;
    if (!m_layerArea.IsEmpty() && !m_picture->WriteLayerRect(stream, m_layerIndex, m_layerArea, false))
        return false;
    if (!m_selectionArea.IsEmpty() && !m_picture->WriteSelectionRect(stream, m_selectionArea, false))
        return false;
    return true;
}

bool ActnEffectModalSessionResult::ReadState(GStream& stream)
{
    // Read into locals first, so a stream that fails here leaves the members as they were. After
    // that the stored areas replace the members and decide which parts are read, in the order in
    // which they were written.
    ClipRect layerArea, selectionArea;
    if (!layerArea.Read(stream) || !selectionArea.Read(stream))
        return false;
    m_layerArea = layerArea;
    m_selectionArea = selectionArea;
    if (!m_layerArea.IsEmpty() && !m_picture->ReadLayerRect(stream, m_layerIndex, m_layerArea))
        return false;
    if (!m_selectionArea.IsEmpty() && !m_picture->ReadSelectionRect(stream, m_selectionArea))
        return false;
    return true;
}
