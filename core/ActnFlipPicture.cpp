/*
 * Mirrors the picture through one picture operation, which gets the direction byte as it was
 * stored.
 */
#include "ActnFlipPicture.h"

#include "PicOpFlipPicture.h"
#include "RStr.h"

#include <new>

ActnFlipPicture::~ActnFlipPicture() = default;

GString ActnFlipPicture::GetName() const
{
    return LoadRStrGString(49308);
}

bool ActnFlipPicture::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpFlipPicture(m_picture, m_horizontal));
}
