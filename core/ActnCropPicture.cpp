/*
 * Crops through one picture operation, which gets the rectangle stored at construction unchanged.
 */
#include "ActnCropPicture.h"

#include "PicOpCropPicture.h"
#include "RStr.h"

#include <new>

ActnCropPicture::~ActnCropPicture() = default;

GString ActnCropPicture::GetName() const
{
    return LoadRStrGString(49300);
}

bool ActnCropPicture::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpCropPicture(m_picture, m_rect));
}
