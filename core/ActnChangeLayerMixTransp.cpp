/*
 * Supplies a name by string number and one picture operation, made from the layer index and the
 * two transparencies given at construction.
 */
#include "ActnChangeLayerMixTransp.h"

#include "PicOpChangeLayerMixTransp.h"
#include "RStr.h"

#include <new>

ActnChangeLayerMixTransp::~ActnChangeLayerMixTransp() = default;

GString ActnChangeLayerMixTransp::GetName() const
{
    return LoadRStrGString(50355);
}

bool ActnChangeLayerMixTransp::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpChangeLayerMixTransp(m_picture, m_layerIndex, m_old, m_new));
}
