// Turning a scroll bar's request into the position it asks for.
#pragma once
#include "windows.h"

#include <optional>

namespace win32::controls
{

struct ScrollSteps
{
    int line = 1;  // SB_LINEUP / SB_LINEDOWN
    int page = 1;  // SB_PAGEUP / SB_PAGEDOWN
    int track = 0; // SB_THUMBTRACK: where the thumb is being dragged
    int thumb = 0; // SB_THUMBPOSITION: where it was let go
    int end = 0;   // SB_BOTTOM (the caller clamps it)
};

// The position the code of a WM_HSCROLL / WM_VSCROLL asks for from pos; nothing for a code that moves
// nothing (SB_ENDSCROLL).
std::optional<int> ScrollTarget(WORD code, int pos, const ScrollSteps& steps);

} // namespace win32::controls
