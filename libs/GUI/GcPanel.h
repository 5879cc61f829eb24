// A plain container with the layout manager it is given (none allowed); its preferred size follows
// its children.
#pragma once
#include "GcContainer.h"

class GcPanel : public GcContainer
{
  public:
    // Takes the layout manager.
    GcPanel(GcComponent* owner, GLayoutManager* layout);
    ~GcPanel() override;
};
