/*
 * Hands the size to Picture and answers GetName from its own stored name.
 */
#include "VantorPicture.h"

namespace BV
{

VantorPicture::VantorPicture(const GPoint& size, const GString& name) : Picture(size), m_name(name) {}

VantorPicture::~VantorPicture() = default;

GString VantorPicture::GetName() const
{
    return m_name;
}

} // namespace BV
