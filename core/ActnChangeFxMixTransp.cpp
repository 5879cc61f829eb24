/*
 * Hands a single picture operation the layer index and both transparencies; a failed allocation
 * reaches AddPicOp as a null pointer.
 */
#include "ActnChangeFxMixTransp.h"

#include "PicOpChangeFxMixTransp.h"
#include "RStr.h"

#include <new>

ActnChangeFxMixTransp::~ActnChangeFxMixTransp() = default;

GString ActnChangeFxMixTransp::GetName() const
{
    return LoadRStrGString(50357);
}

bool ActnChangeFxMixTransp::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpChangeFxMixTransp(m_picture, m_layerIndex, m_old, m_new));
}
