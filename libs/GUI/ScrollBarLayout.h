// The geometry of one skinned scroll bar: window coordinates along the bar, its rectangle, the
// thumb and a buffer the bar is drawn in.
#pragma once
#include "GRect.h"

#include <memory>

class TBitmap;

struct ScrollBarLayout
{
    int start = 0;
    int trackPieceStart = 0;
    int firstArrowPos = 0;
    int firstArrowEnd = 0;
    int trackStart = 0;
    int thumbStart = 0;
    int thumbPieceStart = 0;
    int centerPieceStart = 0;
    int centerPieceEnd = 0;
    int thumbEndPiecePos = 0;
    int thumbEnd = 0;
    int trackEnd = 0;
    int secondArrowPos = 0;
    int secondArrowEnd = 0;
    int endPiecePos = 0;
    int barEnd = 0;
    GRect rect;
    int thumbPos = 0;
    // 0: no thumb (no range, or no room for one).
    int thumbLength = 0;
    // How much the thumb was lengthened to its minimum.
    int thumbExtension = 0;
    std::unique_ptr<TBitmap> buffer;
};
