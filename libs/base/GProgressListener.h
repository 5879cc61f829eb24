// The program's progress interface for long pixel operations: begin with a total, one step per
// unit done (false asks to cancel, for callers that can stop), end once the operation is over.
#pragma once

class GProgressListener
{
  public:
    virtual ~GProgressListener() = default;
    virtual void progressBegin(int total) = 0;
    virtual bool progressStep(int index) = 0;
    virtual void progressEnd() = 0;
};
