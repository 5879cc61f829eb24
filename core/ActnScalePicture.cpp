/*
 * Scales through one operation given the stored size and mode, and returns what AddPicOp reports.
 */
#include "ActnScalePicture.h"

#include "PicOpScalePicture.h"
#include "RStr.h"

#include <new>

ActnScalePicture::~ActnScalePicture() = default;

GString ActnScalePicture::GetName() const
{
    return LoadRStrGString(49307);
}

bool ActnScalePicture::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpScalePicture(m_picture, m_size, m_mode));
}
