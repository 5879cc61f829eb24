// The base of the median family (median, local minimum and maximum, spot removal): two integer
// parameters reached through the four operations below, so that one panel serves all four effects.
#pragma once
#include "InternEffect.h"

class MedianEffect : public InternEffect
{
  public:
    virtual int GetHorzValue() = 0;
    virtual int GetVertValue() = 0;
    virtual void SetHorzValue(int value) = 0;
    virtual void SetVertValue(int value) = 0;

  protected:
    // The panel, captioned with the effect's name.
    InternEffectPanel* CreatePanel() override;
    // The row step of the filters: progress through the effect.
    bool Step(unsigned row) { return ProgressStep(row); }
};
