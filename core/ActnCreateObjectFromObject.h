// Puts a copy of an object into the picture ("Duplicate object").
#pragma once
#include "ActnCreateObjectFromLayer.h"

class ActnCreateObjectFromObject : public ActnCreateObjectFromLayer
{
  public:
    using ActnCreateObjectFromLayer::ActnCreateObjectFromLayer;
    ~ActnCreateObjectFromObject() override;

    // String 49826.
    GString GetName() const override;
};
