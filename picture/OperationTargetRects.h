// What an action changed, per kind of target: at most one rectangle (picture coordinates) per
// target, in ascending target order; a missing target was not touched.
#pragma once
#include "ClipRect.h"
#include "GMap.h"
#include "OperationTarget.h"

class OperationTargetRects : public GMap<OperationTarget, ClipRect>
{
  public:
    using GMap<OperationTarget, ClipRect>::GMap;
    ~OperationTargetRects() override;
};
