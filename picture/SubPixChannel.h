// A channel view without storage of its own: a size and a format over someone else's bytes.
#pragma once
#include "BasePixMap.h"
#include "PixMapChannel.h"

class SubPixChannel : public BasePixMap, public PixMapChannel
{
  public:
    SubPixChannel(short format, const GPoint& size);
    ~SubPixChannel() override;
};
