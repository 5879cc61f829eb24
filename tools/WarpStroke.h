// One brush stroke of the liquid-colour warp: the settings it began with and the map positions it
// passed, all as fractions of the map size so that a stroke list can be replayed on the map again.
#pragma once
#include <cstdint>
#include <vector>

// One stroke point: a whole map pixel divided by the map size.
struct WSP
{
    float x = 0.0f;
    float y = 0.0f;
};

using WSPVector = std::vector<WSP>;

struct WarpStroke
{
    // Brush radius as a fraction of the map width.
    double radius = 0.0;
    // Percent.
    int32_t strength = 0;
    // 1..10 as the engine's modes; 10 for a stroke of the right mouse button.
    uint8_t mode = 1;
    bool horizontal = true;
    bool vertical = true;
    float startX = 0.0f;
    float startY = 0.0f;
    WSPVector points;
};

using WarpStrokeVector = std::vector<WarpStroke>;
