// An item of a tool popup button: one of the alternative tools of a group.
#pragma once
#include "GString.h"

#include <cstdint>

struct TPBItem
{
    // Only the low 8 bits take part in comparisons and reports.
    int id = 0;
    GString hint;
    // Button phases in the button's skin.
    GString phasesName;
    // 0 for none.
    uint16_t shortCut = 0;
};
