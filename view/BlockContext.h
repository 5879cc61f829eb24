// What the block loop of a picture view hands each block renderer: where the block lies in the window,
// which part of it shows picture, and the fixed-point sampling of the picture under it.
#pragma once
#include "GPoint.h"
#include "GRect.h"

#include <cstdint>

class OverlayObjectVectors;
class PixMapARGB32;
namespace BV
{
class Picture;
}

struct BlockContext
{
    // Top-left corner of the block in window coordinates.
    GPoint blockOrigin;
    BV::Picture* picture = nullptr;
    PixMapARGB32* scratchMap = nullptr;
    // -1 draws every visible layer; another value only that layer, visible or not.
    int layerSelector = -1;
    OverlayObjectVectors* overlayLists = nullptr;
    bool highQuality = false;
    // The part of the block inside the target, and the part of that over the picture (block coordinates).
    GRect visiblePart;
    GRect picturePart;
    // The picture pixels under the picture part.
    GRect sourceRect;
    // The picture's rectangle in window coordinates.
    GRect pictureExtent;
    // 16.16 fixed point, held in 64 bits so that pictures wider than 32767 pixels sample right:
    // picture pixels per window pixel, the scroll offset in picture pixels, and the picture position
    // of the picture part's top-left pixel.
    int64_t step = 0x10000;
    int64_t xOffset = 0;
    int64_t yOffset = 0;
    int64_t xStart = 0;
    int64_t yStart = 0;
};
