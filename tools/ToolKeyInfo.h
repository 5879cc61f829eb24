// A key as the picture window hands it to a tool's key handlers.
#pragma once
#include "ToolModeId.h"

#include <cstdint>

struct ToolKeyInfo
{
    // The virtual-key code.
    int32_t key = 0;
    // The key was up before; false on auto-repeat and for every release.
    bool firstPress = false;
    // ToolMode's shift-state bits.
    ShiftState shift = 0;
};
