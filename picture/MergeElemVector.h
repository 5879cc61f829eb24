// The inputs of a merge in left-to-right order. The vector does not delete its elements: the
// merge dialog that made them does.
#pragma once
#include "GVector.h"

class MergeElem;

class MergeElemVector : public GVector<MergeElem*>
{
  public:
    using GVector<MergeElem*>::GVector;
};
