/*
 * Wraps a parameter change in one picture operation, built from the two sets stored at
 * construction.
 */
#include "ActnChangeFxParams.h"

#include "PicOpChangeFxParams.h"
#include "RStr.h"

#include <new>

ActnChangeFxParams::~ActnChangeFxParams() = default;

GString ActnChangeFxParams::GetName() const
{
    return LoadRStrGString(50358);
}

bool ActnChangeFxParams::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpChangeFxParams(m_picture, m_layerIndex, m_old, m_new));
}
