/*
 * Turns the change into one picture operation that receives the layer index with the old and the
 * new mix value.
 */
#include "ActnChangeLayerMixOp.h"

#include "PicOpChangeLayerMixOp.h"
#include "RStr.h"

#include <new>

ActnChangeLayerMixOp::~ActnChangeLayerMixOp() = default;

GString ActnChangeLayerMixOp::GetName() const
{
    return LoadRStrGString(50354);
}

bool ActnChangeLayerMixOp::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpChangeLayerMixOp(m_picture, m_layerIndex, m_old, m_new));
}
