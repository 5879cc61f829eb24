// The tool the main window selects at start, from the id stored under "StartupTool".
#pragma once
#include "ToolModeId.h"

class ToolModeSrv;

// The zoom tool, the default start tool.
constexpr ToolModeId kDefaultStartupTool = 3;

// The stored id when it names a tool of the service that the user can choose; otherwise (an id out
// of range or of no tool, the pan tool 2 or the white balance 200, which only other tools select)
// the zoom tool.
ToolModeId ChooseStartupTool(int stored, const ToolModeSrv* tools);
