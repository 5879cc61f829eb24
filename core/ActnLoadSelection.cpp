/*
 * Builds the mask load as one picture operation, which is given the file name the action stored.
 */
#include "ActnLoadSelection.h"

#include "PicOpLoadSelection.h"
#include "RStr.h"

#include <new>

ActnLoadSelection::~ActnLoadSelection() = default;

GString ActnLoadSelection::GetName() const
{
    return LoadRStrGString(49730);
}

bool ActnLoadSelection::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpLoadSelection(m_picture, m_fileName));
}
