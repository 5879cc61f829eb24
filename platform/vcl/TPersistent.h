// Objects that can take over the state of another of their kind with Assign.
#pragma once
#include "TObject.h"

class TPersistent : public TObject
{
  public:
    // Copies the source's state; the base refuses every source (EConvertError), as a class that
    // cannot take the source's kind does.
    virtual void Assign(TPersistent* source);
    AnsiString ClassName() const override { return "TPersistent"; }

  protected:
    // Asked by Assign when the source does not know this class: the destination copies to itself.
    virtual void AssignTo(TPersistent* dest);
};
