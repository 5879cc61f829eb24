// One line of the table of tool modes that the tool service makes: the tool's id and the function
// that makes a new mode of it.
#pragma once
#include "ToolModeId.h"

class ToolMode;

struct ToolModeRegistration
{
    ToolModeId id;
    // A new mode owned by the caller; null without memory.
    ToolMode* (*create)();
};
