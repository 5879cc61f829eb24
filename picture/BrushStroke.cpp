#include "BrushStroke.h"

#include "LayerBrush.h"

#include <cstddef>

GRect BrushStroke::GetBounds(LayerBrush& brush, Effect* target) const
{
    // Grows as a changed area does: an empty result takes the first rectangle as it is.
    GRect result;
    if (empty())
        return result;
    brush.BeginStroke();
    GPoint previous = front().GetPoint();
    for (std::size_t i = 1; i < size(); ++i)
    {
        const BrushStrokePoint& p = (*this)[i];
        if (p.newStroke)
            brush.ResetStrokePos();
        const GRect segment = brush.GetSegmentRect(previous, p.GetPoint(), target);
        result = result.IsEmpty() ? segment : result.Union(segment);
        previous = p.GetPoint();
    }
    return result;
}
