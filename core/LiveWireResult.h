// A path found by the live wire: the points from the seed to the path's last point, and whether its
// part near the seed has stayed the same long enough to be fixed.
#pragma once
#include "GPolygon.h"

#include <memory>

struct LiveWireResult
{
    std::unique_ptr<GPolygon> path;
    bool stable = false;
};
