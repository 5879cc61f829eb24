// The key record the tools receive for a key press or release.
#pragma once
#include "ShiftState.h"

#include <cstdint>

struct ToolKeyInfo
{
    int32_t key = 0;        // virtual-key code
    uint8_t firstPress = 0; // true for the first press, false for an auto-repeat
    ShiftState shift = 0;
};
