/*
 * Leaves the selecting to one PicOpAllSelection; if its allocation fails, AddPicOp is handed null
 * instead of an exception.
 */
#include "ActnAllSelection.h"

#include "PicOpAllSelection.h"
#include "RStr.h"

#include <new>

ActnAllSelection::~ActnAllSelection() = default;

GString ActnAllSelection::GetName() const
{
    return LoadRStrGString(50347);
}

bool ActnAllSelection::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpAllSelection(m_picture));
}
