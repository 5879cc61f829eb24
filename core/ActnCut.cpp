/*
 * Chooses between two ways of cutting by the layer that is current when the parts are created:
 * removing that layer, or filling an area of layer 0.
 */
#include "ActnCut.h"

#include "ActnRemoveLayer.h"
#include "PicOpFillLayer.h"
#include "Picture.h"
#include "RStr.h"
#include "Selection.h"

#include <new>

ActnCut::~ActnCut() = default;

GString ActnCut::GetName() const
{
    return LoadRStrGString(49257);
}

bool ActnCut::CreateSubActions()
{
    const int current = m_picture->GetCurrentLayerIndex();
    if (current != 0)
        return AddSubAction(new (std::nothrow) ActnRemoveLayer(m_picture, current));
    // Reached only for index 0; a selection counts by its bounding rectangle here.
    const GRect area =
        m_picture->HasSelection() ? m_picture->GetSelection()->GetBoundingRect() : m_picture->GetRect();
    return AddPicOp(new (std::nothrow) PicOpFillLayer(m_picture, 0, area, GColor(0, 0, 0, 255)));
}
