// A key message as a skinned form hands it to its KeyDown and KeyUp.
#pragma once
#include "TShiftState.h"

struct SkinKeyEvent
{
    int key = 0;             // the virtual-key code
    bool firstPress = false; // key-down only: the key was up before this message
    TShiftState shift;
};
