/*
 * Turns the picture upside down through a dedicated operation that needs neither an angle nor a
 * direction.
 */
#include "ActnRotatePicture180.h"

#include "PicOpRotatePicture180.h"
#include "RStr.h"

#include <new>

ActnRotatePicture180::~ActnRotatePicture180() = default;

GString ActnRotatePicture180::GetName() const
{
    return LoadRStrGString(49301);
}

bool ActnRotatePicture180::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpRotatePicture180(m_picture));
}
