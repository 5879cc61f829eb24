/*
 * Answers what a change report covers: no name, no layer changes, and the whole picture as target.
 */
#include "ActnPictureChanged.h"

#include "Picture.h"

ActnPictureChanged::~ActnPictureChanged() = default;

GString ActnPictureChanged::GetName() const
{
    return GString();
}

OperationTargetRects ActnPictureChanged::GetTargetRects() const
{
    OperationTargetRects rects;
    // Without a picture no target is entered.
    if (m_picture)
        rects[otPicture] = ClipRect(m_picture->GetRect());
    return rects;
}

LayersChanges ActnPictureChanged::GetLayersChanges() const
{
    return LayersChanges();
}
