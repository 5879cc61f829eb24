/*
 * Supplies only the action's name; ActnAddLayer inserts and removes the shadow.
 */
#include "ActnAddShadow.h"

#include "RStr.h"

ActnAddShadow::~ActnAddShadow() = default;

GString ActnAddShadow::GetName() const
{
    return LoadRStrGString(49984);
}
