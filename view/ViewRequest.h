// What a caller asks a picture view to render; each entry point reads only the fields it needs.
#pragma once
#include "GPoint.h"
#include "GRect.h"

class GCanvas;
class OverlayObjectVectors;
class PixMapARGB32;
namespace BV
{
class Picture;
}

struct ViewRequest
{
    BV::Picture* picture = nullptr;
    GCanvas* canvas = nullptr;
    PixMapARGB32* destinationMap = nullptr;
    OverlayObjectVectors* overlayLists = nullptr;
    // The rectangle to redraw, in window (or canvas) coordinates.
    GRect clipRect;
    // The window's drawing area.
    GPoint clientSize;
    // Top-left corner of a thumbnail on the canvas.
    GPoint destinationOrigin;
    // Screen pixels per picture pixel.
    double zoom = 1.0;
    GPoint thumbnailSize;
    // The scroll positions: the window coordinates of the picture's top-left corner, negated.
    GPoint scrollOffset;
    // -1 every visible layer; otherwise only that layer, visible or not.
    int layerSelector = -1;
    // Counter of the selection outline's animation.
    int animationPhase = 0;
    bool drawForeground = false;
    // The picture's selection outline; the text tool switches it off while it edits.
    bool drawSelection = true;
    bool highQuality = false;
};
