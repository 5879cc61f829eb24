// What a header read tells of a picture file, and the size of the preview decoded with it.
#pragma once
#include "GImageFormat.h"

#include <cstdint>

struct Thumbnail
{
    int32_t width = 0;
    int32_t height = 0;
    double horizontalResolution = 0.0;
    double verticalResolution = 0.0;
    int32_t bitsPerPixel = 0;
    int32_t previewWidth = 0;
    int32_t previewHeight = 0;
    GImageFormat format = 0;

    void Clear() { *this = Thumbnail(); }
};
