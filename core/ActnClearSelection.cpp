/*
 * Removes the selection through one picture operation, which is given nothing but the picture.
 */
#include "ActnClearSelection.h"

#include "PicOpClearSelection.h"
#include "RStr.h"

#include <new>

ActnClearSelection::~ActnClearSelection() = default;

GString ActnClearSelection::GetName() const
{
    return LoadRStrGString(49261);
}

bool ActnClearSelection::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpClearSelection(m_picture));
}
