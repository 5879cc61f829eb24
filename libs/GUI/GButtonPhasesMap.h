// The named button phases of a skin; the map owns them. Names compare byte-wise.
#pragma once
#include "GButtonPhases.h"
#include "GMap.h"
#include "GString.h"

class GButtonPhasesMap : public GPtrOwnerMap<GString, GButtonPhases*>
{
  public:
    ~GButtonPhasesMap() override = default;
};
