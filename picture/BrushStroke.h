// The points of the brush strokes of one paint session, in the order they were painted.
#pragma once
#include "BrushStrokePoint.h"
#include "GRect.h"
#include "GVector.h"

class Effect;
class LayerBrush;

class BrushStroke : public GVector<BrushStrokePoint>
{
  public:
    using GVector<BrushStrokePoint>::GVector;

    // The picture area the strokes touch, painted again with the brush: the union of its
    // segment rectangles, widened by the margin of the effect when one is given. Empty for
    // fewer than two points. Starts the brush on a new stroke.
    GRect GetBounds(LayerBrush& brush, Effect* target = nullptr) const;
};
