// The base of the median, minimum and maximum filters: the radii of the window whose bytes they
// rank, declared once for all three.
#pragma once
#include "MedianEffect.h"

class RankFilterEffect : public MedianEffect
{
  public:
    // Window radii, 0..63 each.
    int RadiusX = 2;
    int RadiusY = 2;

    int GetHorzValue() override { return RadiusX; }
    int GetVertValue() override { return RadiusY; }
    void SetHorzValue(int value) override { RadiusX = value; }
    void SetVertValue(int value) override { RadiusY = value; }

    // The table of the two radii, shared by the filters' infos.
    static const EffectParam kRadiiParams[2];
};
