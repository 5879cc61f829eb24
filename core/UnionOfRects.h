// What a list of actions changed, united over the list: the effect session's result action
// learns from its session's undo list which parts of the selection and of the painted layer it
// must keep.
#pragma once
#include "ClipRect.h"

class PictureActionVector;

// The selection rectangles (otSelection) of every action, first to last.
ClipRect UnionOfSelectionRects(const PictureActionVector& actions);
// The layer rectangles (otLayer) of every action, last to first, leaving out the changes of an
// effect's paint mode.
ClipRect UnionOfLayerRects(const PictureActionVector& actions);
