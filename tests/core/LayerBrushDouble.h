// A brush for the core's tests: a square tip and segment rectangles that follow from it, with a
// count of every call, so that a test sees when the brush is used.
#pragma once
#include "GRect.h"
#include "LayerBrush.h"

#include <algorithm>

class LayerBrushDouble : public LayerBrush
{
  public:
    explicit LayerBrushDouble(int tip) : m_tip(tip) {}

    // The rectangle from one point to the other, grown by the tip on every side.
    static GRect SegmentRect(const GPoint& from, const GPoint& to, int tip)
    {
        return GRect(std::min(from.x, to.x) - tip, std::min(from.y, to.y) - tip,
                     std::max(from.x, to.x) + tip + 1, std::max(from.y, to.y) + tip + 1);
    }

    void SetTip(int tip) { m_tip = tip; }
    int GetCalls() const { return m_calls; }

    int GetTipWidth() const override { return m_tip; }
    int GetTipHeight() const override { return m_tip; }
    void BeginStroke() override
    {
        ++m_calls;
        m_strokeStart = true;
    }
    bool IsStrokeStart() const override { return m_strokeStart; }
    void ResetStrokePos() override
    {
        ++m_calls;
        m_strokeStart = true;
    }
    GRect GetSegmentRect(const GPoint& from, const GPoint& to, Effect*) const override
    {
        ++m_calls;
        return SegmentRect(from, to, m_tip);
    }
    // The tests paint the mask themselves; a brush asked to paint reports that it could not.
    bool StrokeLine(BV::Layer&, int, int, int, int, unsigned char, bool) override
    {
        ++m_calls;
        return false;
    }

  private:
    int m_tip;
    bool m_strokeStart = true;
    mutable int m_calls = 0;
};
