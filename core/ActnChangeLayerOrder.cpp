/*
 * Moves the layer through a single picture operation, which gets the index to move from and the
 * index to move to.
 */
#include "ActnChangeLayerOrder.h"

#include "PicOpChangeLayerOrder.h"
#include "RStr.h"

#include <new>

ActnChangeLayerOrder::~ActnChangeLayerOrder() = default;

GString ActnChangeLayerOrder::GetName() const
{
    return LoadRStrGString(49847);
}

bool ActnChangeLayerOrder::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpChangeLayerOrder(m_picture, m_layerIndex, m_targetIndex));
}
