/*
 * Changes the canvas size through one operation that gets the stored size, anchor and fill colour.
 */
#include "ActnResizePicture.h"

#include "PicOpResizePicture.h"
#include "RStr.h"

#include <new>

ActnResizePicture::~ActnResizePicture() = default;

GString ActnResizePicture::GetName() const
{
    return LoadRStrGString(50005);
}

bool ActnResizePicture::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpResizePicture(m_picture, m_size, m_anchor, m_fill));
}
