// Names the panel, bevel, shape, image, splitter and scroll box classes share.
#pragma once
#include "TAlignment.h"
#include "TBorderStyle.h"

#include <functional>

// How a bevel edge is cut into the surface.
enum TBevelCut
{
    bvNone,
    bvLowered,
    bvRaised,
    bvSpace
};
using TPanelBevel = TBevelCut;

// What part of a TBevel's rectangle is drawn.
enum TBevelShape
{
    bsBox,
    bsFrame,
    bsTopLine,
    bsBottomLine,
    bsLeftLine,
    bsRightLine,
    bsSpacer
};

enum TBevelStyle
{
    bsLowered,
    bsRaised
};

enum TShapeType
{
    stRectangle,
    stSquare,
    stRoundRect,
    stRoundSquare,
    stEllipse,
    stCircle
};

// How a splitter shows a drag: the neighbour resized live, or a line drawn until the drop.
enum TResizeStyle
{
    rsNone,
    rsLine,
    rsUpdate,
    rsPattern
};

class TObject;
// Asked before a splitter resizes its neighbour: newSize may be changed, accept cleared to refuse.
using TCanResizeEvent = std::function<void(TObject* sender, int& newSize, bool& accept)>;
