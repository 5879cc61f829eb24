// Where an overlay object draws: one rendered block of a picture window and the window position of
// the block's pixel (0, 0).
#pragma once
#include "GPoint.h"
#include "GRect.h"

class PixMapARGB32;

struct OverlayDrawContext
{
    GPoint origin;
    // Not owned; the drawing primitives skip pixels outside it.
    PixMapARGB32* target = nullptr;
    // The part of the target that reaches the window (target coordinates); the rest is scratch
    // that may be drawn into freely.
    GRect visible;
};
