// Raised by string lists: a bad index, a duplicate refused, an insertion into a sorted list.
#pragma once
#include "EListError.h"

class EStringListError : public EListError
{
  public:
    using EListError::EListError;
};
