// What the batch run window reads of the job it carries out: the converter dialog answers it
// from its controls. Each call is made when the run needs the answer (the destination and the
// number of files once at the start, the rest per file).
#pragma once
#include "BatchAction.h"
#include "GString.h"

class BatchJob
{
  public:
    virtual ~BatchJob() = default;
    virtual GString GetDestinationText() = 0;
    virtual int GetInputCount() = 0;
    virtual GString GetInputName(int index) = 0;
    virtual const BatchActionVector& GetActions() = 0;
    // "Warn before overwriting".
    virtual bool IsOverwriteWarned() = 0;
};
