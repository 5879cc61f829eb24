// The table of the program's tool modes, from which the tool service makes them.
#pragma once
#include "ToolModeRegistration.h"

#include <span>

std::span<const ToolModeRegistration> GetToolModes();
