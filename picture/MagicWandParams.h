// The parameters of the colour-similarity fills (magic wand, flood fill). The picture
// operations copy the record as a whole.
#pragma once
#include <cstdint>

struct MagicWandParams
{
    // Packed 0xAARRGGBB colour at the clicked point; the panels write 0, the fill does not read it.
    uint32_t color = 0;
    // RGB model: the largest differences of red, green and blue. HSB model: hue in degrees,
    // saturation and brightness in percent.
    int32_t tolerance1 = 0;
    int32_t tolerance2 = 0;
    int32_t tolerance3 = 0;
    bool hsb = false;
};
