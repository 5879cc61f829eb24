/*
 * Rotates by a free angle through one operation, which gets crop, option and angle as the
 * constructor stored them.
 */
#include "ActnRotatePicture.h"

#include "PicOpRotatePicture.h"
#include "RStr.h"

#include <new>

ActnRotatePicture::~ActnRotatePicture() = default;

GString ActnRotatePicture::GetName() const
{
    return LoadRStrGString(49301);
}

bool ActnRotatePicture::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpRotatePicture(m_picture, m_crop, m_option, m_angle));
}
