// A colour handed to the class library: its packed value with red in the low byte has no alpha,
// which makes it a TColor.
#pragma once
#include "GColor.h"
#include "TColor.h"

class ColorVCL : public GColor
{
  public:
    // Black, alpha 0.
    ColorVCL();
    ColorVCL(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    ColorVCL(const GColor& other);
    // The value of the object's GetABGR (red low, alpha high): a ColorVCL source gives alpha 0.
    explicit ColorVCL(const GColor* other);
    ~ColorVCL() override;

    // Red in the low byte, alpha cleared.
    uint32_t GetABGR() const override;

    // The object's GetABGR value; for a ColorVCL, the TColor without alpha.
    static TColor ToTColor(const GColor& color);
};
