// The named border phases of a skin; the map owns them. Names compare byte-wise.
#pragma once
#include "GBorderPhases.h"
#include "GMap.h"
#include "GString.h"

class GBorderPhasesMap : public GPtrOwnerMap<GString, GBorderPhases*>
{
  public:
    ~GBorderPhasesMap() override = default;
};
