// The flags handed with every pointer and key event of the tools.
#pragma once

typedef unsigned char ShiftState;

enum : ShiftState
{
    ShiftStateShift = 0x01,
    ShiftStateAlt = 0x02,
    ShiftStateCtrl = 0x04,
    ShiftStateLeft = 0x08,   // left button held
    ShiftStateRight = 0x10,  // right button held
    ShiftStateMiddle = 0x20, // middle button held
    ShiftStateDouble = 0x40, // double click
};
