/*
 * Maps a scroll code to an unclamped position: line and page codes step from pos, SB_TOP gives 0,
 * and the remaining handled codes take their value straight from the caller's steps.
 */
#include "controls/scrollcode.h"

namespace win32::controls
{

std::optional<int> ScrollTarget(WORD code, int pos, const ScrollSteps& steps)
{
    switch (code)
    {
    case SB_LINEUP:
        return pos - steps.line;
    case SB_LINEDOWN:
        return pos + steps.line;
    case SB_PAGEUP:
        return pos - steps.page;
    case SB_PAGEDOWN:
        return pos + steps.page;
    case SB_THUMBTRACK:
        return steps.track;
    case SB_THUMBPOSITION:
        return steps.thumb;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return steps.end;
    default:
        return std::nullopt;
    }
}

} // namespace win32::controls
