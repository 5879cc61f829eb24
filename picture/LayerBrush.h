// A brush as the picture and its layers use it: the size of its tip, the stroke it is placing and
// the dabs it lays along a segment. The brushes of the tool panels implement it.
#pragma once
#include "GPoint.h"
#include "GRect.h"

class Effect;
namespace BV
{
class Layer;
}

class LayerBrush
{
  public:
    // Dab kinds of StrokeLine.
    enum : unsigned char
    {
        DabPaint = 0,            // adds the tip to the layer's paint mask, with colour when asked
        DabErase = 1,            // takes it from the paint mask, colour back to the pre-effect pixels
        DabAddSelection = 2,     // adds the tip to the picture's selection
        DabSubtractSelection = 3 // takes it from the picture's selection
    };

    virtual ~LayerBrush() = default;

    virtual int GetTipWidth() const = 0;
    virtual int GetTipHeight() const = 0;
    // Prepares a new stroke: no last dab position.
    virtual void BeginStroke() = 0;
    // True while there is no last dab position, so the next dab starts a new stroke.
    virtual bool IsStrokeStart() const = 0;
    // Forgets the last dab position, so that the next segment starts a new stroke.
    virtual void ResetStrokePos() = 0;
    // The picture area that a segment from one point to the other touches, with an effect grown
    // by its margin.
    virtual GRect GetSegmentRect(const GPoint& from, const GPoint& to, Effect* effect) const = 0;
    // Places the dabs of one segment on the layer (tip top-left corners in layer coordinates);
    // false when nothing could be painted.
    virtual bool StrokeLine(BV::Layer& layer, int x0, int y0, int x1, int y1, unsigned char mode,
                            bool colour) = 0;

  protected:
    // Brushes are copied as what they are, never through this interface.
    LayerBrush() = default;
    LayerBrush(const LayerBrush&) = default;
    LayerBrush& operator=(const LayerBrush&) = default;
};
