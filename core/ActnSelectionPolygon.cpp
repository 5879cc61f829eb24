/*
 * Selects a polygon with one operation, to which the action passes on the caller's point list.
 */
#include "ActnSelectionPolygon.h"

#include "PicOpSelectionPolygon.h"
#include "RStr.h"

#include <new>

ActnSelectionPolygon::~ActnSelectionPolygon() = default;

GString ActnSelectionPolygon::GetName() const
{
    return LoadRStrGString(49669);
}

bool ActnSelectionPolygon::CreateSubActions()
{
    // The operation reads the list from here on.
    GPolygon* points = m_points;
    // The action lets go of the list whether or not the operation can be added.
    m_points = nullptr;
    return AddPicOp(new (std::nothrow) PicOpSelectionPolygon(m_picture, m_mode, points));
}
