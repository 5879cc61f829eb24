/*
 * Adds only the name; the copying is inherited from ActnCreateObjectFromLayer.
 */
#include "ActnCreateObjectFromBackground.h"

#include "RStr.h"

ActnCreateObjectFromBackground::~ActnCreateObjectFromBackground() = default;

GString ActnCreateObjectFromBackground::GetName() const
{
    return LoadRStrGString(49820);
}
