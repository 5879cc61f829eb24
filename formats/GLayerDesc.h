// What passes between a loader and its caller for one layer: size, name, flags, position, blending
// and the pixel buffer (owned by the layer it came from; a description only points to it).
#pragma once
#include "GString.h"
#include "GVector.h"

#include <cstdint>

struct GLayerDesc
{
    uint32_t width = 0;
    uint32_t height = 0;
    GString name;
    unsigned char visible = 0;
    int32_t left = 0;
    int32_t top = 0;
    // 0 opaque .. 100 invisible.
    int32_t transparency = 0;
    // The low byte is the layer's mix operation.
    uint32_t mixOperation = 0;
    uint32_t reserved = 0;
    // 0 while only the header is known; 32 once a buffer is attached.
    int16_t bitsPerPixel = 0;
    // width * height pixels, top row first, bytes blue, green, red, alpha.
    unsigned char* pixels = nullptr;
};

class GLayerDescs : public GVector<GLayerDesc>
{
  public:
    using GVector<GLayerDesc>::GVector;
};

// What a saver cannot keep of a picture.
struct GEncodingLimit
{
    enum : unsigned char
    {
        KindFlatten = 0,   // objects and masks are lost
        KindGreyOnly = 1,  // only grey levels are kept
        KindColors256 = 2, // at most 256 colours
        KindMaxSize255 = 3 // at most 255 pixels wide and high
    };
    unsigned char kind = 0;
    // 1 when the saver copes with the limit itself; 0 when the caller must prepare a copy first.
    unsigned char handled = 0;
};

class GEncodingLimits : public GVector<GEncodingLimit>
{
  public:
    using GVector<GEncodingLimit>::GVector;
};
