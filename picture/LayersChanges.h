// What an action changed, per layer: layer index (0 = background) to its change record, in
// ascending index order.
#pragma once
#include "GMap.h"
#include "LayerChanges.h"

class LayersChanges : public GMap<int, LayerChanges>
{
  public:
    using GMap<int, LayerChanges>::GMap;
    ~LayersChanges() override;
};
