// The number of a tool of the picture windows, and the small types handed with its events.
#pragma once

// Tools are numbered by one byte; 0 names none.
typedef unsigned char ToolModeId;
// Sorts the tools for the rest of the program: 0 view and colour, 1 object and geometry, 2 painting
// and filling, 3 retouch brushes, 4 selection.
typedef unsigned char ToolGroup;
// The flags handed with every pointer and key event (ToolMode's ShiftKey ... DoubleClick).
typedef unsigned char ShiftState;
