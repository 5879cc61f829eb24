// A colour with four 16-bit channels. An 8-bit value v is held as v * 256, so the packed forms,
// built from the high bytes, give back exactly the bytes that went in; only a colour made from an
// HSB value has low bytes of its own.
#pragma once
#include <cstdint>

class HSB;

class GColor
{
  public:
    GColor();
    GColor(uint32_t abgr); // as SetABGR; callers pass packed 0x00RRGGBB colours this way
    GColor(const GColor& other);
    GColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    explicit GColor(const HSB& hsb);
    virtual ~GColor();

    GColor& operator=(const GColor& other);

    virtual uint32_t GetBGR() const;
    virtual uint32_t GetABGR() const;

    void SetARGB(uint32_t argb);
    void SetABGR(uint32_t abgr);
    uint32_t GetRGB() const;
    uint32_t GetARGB() const;

    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint16_t alpha;
};
