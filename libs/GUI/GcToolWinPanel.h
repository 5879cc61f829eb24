// A panel that stacks its children (tool windows) in a column.
#pragma once
#include "GcPanel.h"

class GcToolWinPanel : public GcPanel
{
  public:
    explicit GcToolWinPanel(GcComponent* owner);
};
