/*
 * Expresses the mix change as one picture operation, given the layer index and both the old and
 * the new value.
 */
#include "ActnChangeFxMixOp.h"

#include "PicOpChangeFxMixOp.h"
#include "RStr.h"

#include <new>

ActnChangeFxMixOp::~ActnChangeFxMixOp() = default;

GString ActnChangeFxMixOp::GetName() const
{
    return LoadRStrGString(50356);
}

bool ActnChangeFxMixOp::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpChangeFxMixOp(m_picture, m_layerIndex, m_old, m_new));
}
