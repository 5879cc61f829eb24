// The image list components are placed as.
#pragma once
#include "TCustomImageList.h"

class TImageList : public TCustomImageList
{
  public:
    using TCustomImageList::TCustomImageList;
    AnsiString ClassName() const override { return "TImageList"; }
};
