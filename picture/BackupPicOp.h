// An operation whose reverse is restored: the action writes what it will change before it runs
// and reads that back to undo it.
#pragma once
#include "PicOp.h"

class BackupPicOp : public PicOp
{
  public:
    using PicOp::PicOp;

    bool CanCalcReverse() const override { return false; }
    // Execute; the changed area is marked when it succeeded.
    bool Do() override;
    // Always false: the only way back is Restore of a backup.
    bool Undo() override { return false; }

    // The body of the operation (forwards only).
    virtual bool Execute() = 0;
};
