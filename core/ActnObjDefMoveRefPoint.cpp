/*
 * Switches the overlay's rotation centre between two recorded pairs of mode and point; m_done
 * tells which pair is in place.
 */
#include "ActnObjDefMoveRefPoint.h"

#include "DeformationOverlay.h"
#include "RStr.h"

ActnObjDefMoveRefPoint::~ActnObjDefMoveRefPoint() = default;

GString ActnObjDefMoveRefPoint::GetName() const
{
    return LoadRStrGString(50376);
}

bool ActnObjDefMoveRefPoint::Toggle()
{
    if (!m_overlay)
        return false;
    if (m_done)
        m_overlay->SetRefPoint(m_oldMode, m_oldPoint);
    else
        m_overlay->SetRefPoint(m_newMode, m_newPoint);
    // Flipped only once the overlay has been set, so the next call goes the other way.
    m_done = !m_done;
    return true;
}

OperationTargetRects ActnObjDefMoveRefPoint::GetTargetRects() const
{
    OperationTargetRects rects;
    // Without an overlay no rectangle is set.
    if (m_overlay)
        rects[otOverlay] = ClipRect(m_overlay->GetDeformation().GetBounds());
    return rects;
}
