/*
 * Supplies only the name; the base class makes the copy.
 */
#include "ActnCreateObjectFromObject.h"

#include "RStr.h"

ActnCreateObjectFromObject::~ActnCreateObjectFromObject() = default;

GString ActnCreateObjectFromObject::GetName() const
{
    return LoadRStrGString(49826);
}
