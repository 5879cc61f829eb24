#include "ToolModeMap.h"

#include "ToolMode.h"

ToolModeMap::ToolModeMap() = default;

// Here, where the tools are complete types, so that they are deleted as what they are.
ToolModeMap::~ToolModeMap() = default;
