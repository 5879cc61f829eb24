// Five regions by the children's layout positions: 0 west, 1 north, 2 east, 3 south, 4 centre.
// North and south take the full width at their preferred heights, west and east the middle
// height at their preferred widths, the centre the rest.
#pragma once
#include "GLayoutManager.h"

class GcComponent;

class BorderLayout : public GLayoutManager
{
  public:
    GPoint GetPreferredSize(GcContainer* container) override;
    int GetWidthForHeight(GcContainer* container, int height) override;
    int GetHeightForWidth(GcContainer* container, int width) override;
    void DoLayout(GcContainer* container) override;

  private:
    // The visible child of each region, the last one in child order winning.
    struct Regions
    {
        GcComponent* west = nullptr;
        GcComponent* north = nullptr;
        GcComponent* east = nullptr;
        GcComponent* south = nullptr;
        GcComponent* centre = nullptr;
    };
    static Regions Collect(GcContainer* container);
};
