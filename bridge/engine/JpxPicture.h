// A picture the engine works on: 24-bit pixels (blue, green, red), rows top-down without gaps,
// and the changes of JPX information applied to it in their order: crop, mirror, rotate, frame.
#pragma once
#include "JpxSidecar.h"

#include <cstdint>
#include <vector>

class JpxPicture
{
  public:
    // From a bottom-up 24-bit block with rows padded to 4 bytes. False when the sizes are out
    // of range or no memory could be had.
    bool ReadDib24(const void* bits, int32_t width, int32_t height);
    // Into a bottom-up 24-bit block of Width() x Height(); padding bytes are zeroed.
    void WriteDib24(void* bits) const;

    // The frame is drawn only with the description option 1.
    bool Apply(const JpxSidecar& sidecar, uint8_t option);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

  private:
    uint8_t* Pixel(int32_t x, int32_t y)
    {
        return m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 3;
    }
    bool Crop(const JpxSidecar::Crop& crop);
    void MirrorHorizontal();
    void MirrorVertical();
    bool Rotate(int32_t degrees);
    void Frame(int32_t width, uint32_t colour);

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint8_t> m_pixels;
};
