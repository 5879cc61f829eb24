/*
 * Holds the one set of hooks the tools call through.
 */
#include "ToolModeHost.h"

ToolModeHost g_toolModeHost;
