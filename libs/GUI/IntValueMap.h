// The named integers of a skin; names compare byte-wise.
#pragma once
#include "GMap.h"
#include "GString.h"

class IntValueMap : public GMap<GString, int>
{
  public:
    ~IntValueMap() override = default;
};
