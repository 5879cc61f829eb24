/*
 * Holds size and format; the depth is derived on request.
 */
#include "BasePixMap.h"

#include "GSystem.h"

BasePixMap::BasePixMap(short format, const GPoint& size) : m_size(size), m_format(format) {}

BasePixMap::~BasePixMap() = default;

int BasePixMap::GetBitsPerPixel() const
{
    // The :: reaches the global function that the member's name hides.
    return ::GetBitsPerPixel(m_format);
}
