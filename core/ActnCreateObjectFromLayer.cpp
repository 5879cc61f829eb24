/*
 * Copies a layer as an object and hands the copy to an ActnAddLayer part that inserts it.
 */
#include "ActnCreateObjectFromLayer.h"

#include "ActnAddLayer.h"
#include "Object.h"
#include "Picture.h"

#include <new>

ActnCreateObjectFromLayer::~ActnCreateObjectFromLayer() = default;

bool ActnCreateObjectFromLayer::CreateSubActions()
{
    BV::Object* copy = m_picture->CopyLayerAsObject(m_layerIndex, m_offset != 0);
    if (!copy)
        return false;
    ActnAddLayer* add =
        new (std::nothrow) ActnAddLayer(m_picture, copy, m_insertIndex, m_layerIndex, m_makeCurrent);
    if (!add)
    {
        // No add action exists to take the copy, so it would leak if it were not freed here.
        delete copy;
        return false;
    }
    return AddSubAction(add);
}
