/*
 * Inverts the selection through one picture operation; whether AddPicOp accepts it decides whether
 * the action can be built.
 */
#include "ActnInvertSelection.h"

#include "PicOpInvertSelection.h"
#include "RStr.h"

#include <new>

ActnInvertSelection::~ActnInvertSelection() = default;

GString ActnInvertSelection::GetName() const
{
    return LoadRStrGString(49262);
}

bool ActnInvertSelection::CreateSubActions()
{
    return AddPicOp(new (std::nothrow) PicOpInvertSelection(m_picture));
}
