// The size and pixel format shared by every pixel map and channel view.
#pragma once
#include "GPoint.h"

class BasePixMap
{
  public:
    // Pixel-format codes of the picture model.
    enum : short
    {
        FormatARGB32 = 32,  // 4 bytes per pixel: blue, green, red, alpha
        FormatChannel = 208 // 1 byte per pixel
    };

    BasePixMap(short format, const GPoint& size);
    BasePixMap(const BasePixMap& other) = default;
    BasePixMap& operator=(const BasePixMap&) = delete;
    virtual ~BasePixMap();

    // Bits per pixel of the format; 0 for an unknown code.
    int GetBitsPerPixel() const;

    const GPoint& GetSize() const { return m_size; }
    int GetWidth() const { return m_size.x; }
    int GetHeight() const { return m_size.y; }
    short GetFormat() const { return m_format; }

  protected:
    GPoint m_size;
    short m_format;
};
