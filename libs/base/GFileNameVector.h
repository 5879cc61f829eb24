// A list of paths held by value, in the order they were put in (files to remove at exit,
// recent folders).
#pragma once
#include "GFileName.h"
#include "GVector.h"

class GFileNameVector : public GVector<GFileName>
{
  public:
    using GVector<GFileName>::GVector;
};
