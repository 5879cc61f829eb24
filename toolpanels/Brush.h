// A painting brush: a square tip with a soft border, placed in dabs along the segments of a
// stroke. Dabs are centred on the points of the path.
#pragma once
#include "GPoint.h"
#include "GRect.h"

class Effect;

class Brush
{
public:
    Brush();
    virtual ~Brush();

    // Tips are square; the size is at least 1.
    int GetTipWidth() const { return m_tipSize; }
    int GetTipHeight() const { return m_tipSize; }
    void SetTipSize(int size);
    int GetSoftBorder() const { return m_softBorder; }
    void SetSoftBorder(int border);
    int GetStep() const { return m_step; }
    void SetStep(int step);

    // Prepares a new stroke: no last dab position.
    void BeginStroke();
    // True while there is no last dab position, so the next dab starts a new stroke.
    bool IsStrokeStart() const { return !m_hasLastPos; }
    // Forgets the last dab position, so that the next segment starts a new stroke.
    void ResetStrokePos();

    // The picture area that a segment from one point to the other touches: the points' rectangle
    // widened by the tip size, the soft border and the step and, with an effect, by its margin.
    // Far-off points give a rectangle cut to the int range, never a wrapped one.
    GRect GetSegmentRect(const GPoint& from, const GPoint& to, Effect* effect) const;

private:
    // Set by the dabs a stroke places.
    bool m_hasLastPos = false;
    int m_tipSize = 1;
    int m_softBorder = 0;
    int m_step = 0;
};
