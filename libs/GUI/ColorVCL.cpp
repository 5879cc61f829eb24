/*
 * Overrides the packed value so that alpha is left out, and a null source pointer leaves the
 * colour as default construction made it.
 */
#include "ColorVCL.h"

ColorVCL::ColorVCL() = default;

ColorVCL::ColorVCL(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : GColor(r, g, b, a) {}

ColorVCL::ColorVCL(const GColor& other) : GColor(other) {}

ColorVCL::ColorVCL(const GColor* other)
{
    if (other)
        SetABGR(other->GetABGR());
}

ColorVCL::~ColorVCL() = default;

uint32_t ColorVCL::GetABGR() const
{
    return GetBGR();
}

TColor ColorVCL::ToTColor(const GColor& color)
{
    return static_cast<TColor>(color.GetABGR());
}
