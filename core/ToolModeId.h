// The number of a tool of the picture windows.
#pragma once

// Tools are numbered by one byte; 0 names none.
typedef unsigned char ToolModeId;
