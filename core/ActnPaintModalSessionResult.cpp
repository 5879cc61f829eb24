/*
 * Saves and restores one rectangle of one layer, so a stroke's undo data covers the painted area
 * rather than the whole picture. Writing and reading use the same layer index and area, which
 * keeps a stored state matched to the place it returns to.
 */
#include "ActnPaintModalSessionResult.h"

#include "Picture.h"

ActnPaintModalSessionResult::~ActnPaintModalSessionResult() = default;

OperationTargetRects ActnPaintModalSessionResult::GetTargetRects() const
{
    OperationTargetRects rects;
    rects[otLayer] = ClipRect(m_area);
    return rects;
}

LayersChanges ActnPaintModalSessionResult::GetLayersChanges() const
{
    LayersChanges changes;
    changes[m_layerIndex] = LayerChanges(ClipRect(m_area), true);
    return changes;
}

bool ActnPaintModalSessionResult::WriteStateBefore(GStream& stream)
{
    // The last argument is the only difference from WriteState: true asks for the earlier pixels.
    return m_picture->WriteLayerRect(stream, m_layerIndex, m_area, true);
}

bool ActnPaintModalSessionResult::WriteState(GStream& stream)
{
    return m_picture->WriteLayerRect(stream, m_layerIndex, m_area, false);
}

bool ActnPaintModalSessionResult::ReadState(GStream& stream)
{
    return m_picture->ReadLayerRect(stream, m_layerIndex, m_area);
}
