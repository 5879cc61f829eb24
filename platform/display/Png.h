// Surfaces as PNG files (8-bit RGBA): for tests that look at a window's pixels and for reading a
// window's pixels out to a file.
#pragma once
#include "raster/Surface.h"

#include <string>

namespace display
{

enum class PngAlpha
{
    Keep,   // the surface's alpha as it stands
    Opaque, // every pixel opaque: for window pixels, whose alpha byte carries no meaning
};

// Writes the surface; false when it is empty or the file cannot be written.
bool SavePng(const raster::Surface& surface, const std::string& path, PngAlpha alpha = PngAlpha::Keep);

// Reads any PNG (palette, grey, 16-bit and interlaced ones included) as 8-bit RGBA; false for a
// file that is not a readable PNG or is larger than 16384 pixels on a side. `out` is left empty
// on failure.
bool LoadPng(const std::string& path, raster::OwnedSurface& out);

} // namespace display
