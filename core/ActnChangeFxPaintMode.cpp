/*
 * Builds one picture operation from the layer index and the new mode; no old mode is passed along
 * with it.
 */
#include "ActnChangeFxPaintMode.h"

#include "PicOpChangeFxPaintMode.h"
#include "RStr.h"

#include <new>

ActnChangeFxPaintMode::~ActnChangeFxPaintMode() = default;

GString ActnChangeFxPaintMode::GetName() const
{
    return LoadRStrGString(50359);
}

bool ActnChangeFxPaintMode::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpChangeFxPaintMode(m_picture, m_layerIndex, m_paintMode));
}
