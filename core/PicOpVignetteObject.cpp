/*
 * Predicts the object's size after softening, then has the object soften itself; each call looks
 * the object up again by its index.
 */
#include "PicOpVignetteObject.h"

#include "Object.h"
#include "Picture.h"

#include <algorithm>
#include <climits>

ClipRect PicOpVignetteObject::GetChangedRect() const
{
    const BV::Layer* object = m_picture->GetObject(m_layerIndex);
    if (!object)
        return ClipRect();
    const int64_t border = BV::Object::GetSoftEdgeMargin(m_width);
    // With a border of 15, a 100 by 40 object reports 130 by 70.
    const GPoint size = object->GetSize();
    // Clamped: an absurd width must not wrap into a small rectangle.
    auto grown = [border](int extent)
    { return static_cast<int>(std::clamp<int64_t>(extent + 2 * border, INT_MIN, INT_MAX)); };
    return ClipRect(GRect(0, 0, grown(size.x), grown(size.y)));
}

bool PicOpVignetteObject::Execute()
{
    // The cast gives null for a missing object and also for a layer that is not a BV::Object, so
    // both end in false.
    BV::Object* object = dynamic_cast<BV::Object*>(m_picture->GetObject(m_layerIndex));
    return object && object->SoftenEdges(m_width);
}
