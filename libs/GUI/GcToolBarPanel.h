// A panel that stacks its children (tool bars) in a row.
#pragma once
#include "GcPanel.h"

class GcToolBarPanel : public GcPanel
{
  public:
    explicit GcToolBarPanel(GcComponent* owner);
};
