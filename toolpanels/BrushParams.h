// The parameter block of a brush: 35 signed 32-bit integers, 140 bytes, the same bytes that follow
// the name in a record of the brush file. Reserved fields are kept and written back unread.
#pragma once
#include <cstdint>

struct BrushParams
{
    int32_t tipSize = 1; // side of the working tip, recomputed by every tip rebuild
    int32_t pressure = 100;
    int32_t reserved8 = 0;
    int32_t spray = 0;
    int32_t step = 1;
    int32_t soft = 0;
    int32_t flat = 0;
    int32_t rotate = 0;
    int32_t reserved32 = 0;
    int32_t hold = 0;
    int32_t change = 0;
    int32_t userBrush = 0;
    int32_t size = 1;
    int32_t dots = 1;
    int32_t reserved56 = 0;
    int32_t dotRadius = 0;
    int32_t dotHue = 0;
    int32_t dotSat = 0;
    int32_t dotBright = 0;
    int32_t dotLinear = 0;
    int32_t reserved80 = 0;
    int32_t fader = 0;
    int32_t smear = 0;
    int32_t dotHueMax = 0;
    int32_t dotSatMax = 0;
    int32_t dotBrightMax = 0;
    int32_t reserved104 = 0;
    int32_t orbitsActive = 0;
    int32_t orbitNum = 1;
    int32_t orbitRadius = 0;
    int32_t orbitRotSpeed = 0;
    int32_t centreExcluded = 0;
    int32_t orbitSpeedGrow = 0;
    int32_t orbitGrowAm = 0;
    int32_t maskSize = 1; // side of the tip mask
};
static_assert(sizeof(BrushParams) == 140, "the brush file's block is 140 bytes");
