// The radial mapping of the lens corrections (barrel/pincushion, fish-eye): each pixel the mask lets
// through takes the bilinear sample at its own direction from the picture's centre and the distance
// R·v·(k·v² + 1 − k), v being its distance over R. Pixels the mask holds back keep the source's four
// bytes, alpha included, so that transparent parts outside the mask stay transparent.
#pragma once
#include "GRect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <cstdint>

class InternEffect;

struct RadialMap
{
    // k: positive pulls the middle outwards, negative pushes it inwards.
    double strength = 0;
    // R; 0 or less is taken as 1.
    double radius = 1;
    // Sampled outside the picture, all four bytes.
    uint32_t background = 0xFF000000u;
};

// Renders the rectangle (already fitted to the maps) reading the whole source, so that any tiling
// gives the same bytes. The effect's progress has been begun by the caller; rows are reported to it.
// Returns kEffectDone or kEffectCancelled.
int RenderRadialMap(const RadialMap& map, InternEffect& effect, const GRect& rect, PixMapARGB32& destination,
                    const PixMapARGB32& source, const PixChannel* mask);
