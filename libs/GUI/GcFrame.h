// A container whose peer is a borderless top-level window, hidden until shown; it can be shown
// modally.
#pragma once
#include "GcContainer.h"

class GcFrame : public GcContainer
{
  public:
    explicit GcFrame(GcComponent* owner);
    ~GcFrame() override;

    // The modal result.
    virtual int ShowModal() { return GcComponent::ShowModal(); }
};
