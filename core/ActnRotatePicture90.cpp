/*
 * Adds one quarter-turn operation with the stored direction; its name text is shared with the
 * other rotation actions.
 */
#include "ActnRotatePicture90.h"

#include "PicOpRotatePicture90.h"
#include "RStr.h"

#include <new>

ActnRotatePicture90::~ActnRotatePicture90() = default;

GString ActnRotatePicture90::GetName() const
{
    return LoadRStrGString(49301);
}

bool ActnRotatePicture90::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpRotatePicture90(m_picture, m_direction));
}
