// An operation that runs itself backwards from its parameters alone (a move, a mirror, a changed
// attribute): it needs no backup.
#pragma once
#include "PicOp.h"

class CalcReversePicOp : public PicOp
{
  public:
    using PicOp::PicOp;

    bool CanCalcReverse() const override { return true; }
    // Execute forwards or backwards; the changed area is marked when it succeeded.
    bool Do() override;
    bool Undo() override;
    // Never needed.
    bool Backup(GStream&) override { return false; }
    bool Restore(GStream&) override { return false; }

    // The body of the operation, backwards with reverse.
    virtual bool Execute(bool reverse) = 0;
};
