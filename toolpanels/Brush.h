// A painting brush: a square tip with a soft border, placed in dabs along the segments of a
// stroke. Dabs are centred on the points of the path.
#pragma once
#include "GColor.h"
#include "GPoint.h"
#include "GRect.h"
#include "LayerBrush.h"

#include <vector>

class Brush : public LayerBrush
{
  public:
    // Dab kinds of StrokeLine (BrushDabMode) are LayerBrush's.
    Brush();
    ~Brush() override;

    // Tips are square; the size is held to 1 .. 1000 pixels.
    int GetTipWidth() const override { return m_tipSize; }
    int GetTipHeight() const override { return m_tipSize; }
    void SetTipSize(int size);
    int GetSoftBorder() const { return m_softBorder; }
    void SetSoftBorder(int border);
    // Distance between dabs in percent of the tip size (at least 1 % is used).
    int GetStep() const { return m_step; }
    void SetStep(int step);
    // Dabs repeated while the brush is held still, 0 for none.
    int GetSpray() const { return m_spray; }
    void SetSpray(int spray) { m_spray = spray; }

    // The working tip: GetTipWidth() x GetTipHeight() bytes, row by row, 0 transparent to 255
    // opaque; full inside, falling off linearly over the soft border.
    const unsigned char* GetWorkTip() const { return m_tip.data(); }

    // Prepares a new stroke: no last dab position; the brush colour becomes the drawing colour.
    void BeginStroke() override;
    // True while there is no last dab position, so the next dab starts a new stroke.
    bool IsStrokeStart() const override { return !m_hasLastPos; }
    // Forgets the last dab position, so that the next segment starts a new stroke.
    void ResetStrokePos() override;

    // The picture area that a segment from one point to the other touches: the points' rectangle
    // widened by the tip size, the soft border and the step and, with an effect, by its margin.
    // Far-off points give a rectangle cut to the int range, never a wrapped one.
    GRect GetSegmentRect(const GPoint& from, const GPoint& to, Effect* effect) const override;

    // Places the dabs of one segment on the layer; the points are tip top-left corners in layer
    // coordinates. Dabs go every step (percent of the tip size) from the start towards the end,
    // the end excluded unless both coincide. With colour, paint dabs also lay the brush colour
    // into the layer's effect pixels. False when the mode is unknown or the layer has no map for
    // it (no paint mask, no picture selection), so nothing could be painted.
    bool StrokeLine(BV::Layer& layer, int x0, int y0, int x1, int y1, unsigned char mode,
                    bool colour) override;

  private:
    struct DabTarget;
    void RebuildTip();
    bool IsFarEnough(int x, int y) const;
    void Dab(const DabTarget& target, int x, int y);

    // Set by the dabs a stroke places.
    bool m_hasLastPos = false;
    int m_lastX = 0;
    int m_lastY = 0;
    GColor m_brushColor;
    std::vector<unsigned char> m_tip;
    int m_tipSize = 1;
    int m_softBorder = 0;
    int m_step = 0;
    int m_spray = 0;
};
