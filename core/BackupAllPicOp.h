// An operation on the whole picture (scale, canvas size, free rotation, crop, flood fill), backed
// up with the picture's pixel backup.
#pragma once
#include "BackupPicOp.h"

class BackupAllPicOp : public BackupPicOp
{
  public:
    using BackupPicOp::BackupPicOp;

    OperationTarget GetTarget() const override { return otPicture; }
    // The picture's rectangle at the time of asking.
    ClipRect GetTargetRect() const override;
    bool ChangesSize() const override { return true; }
    // The place and deformation of every layer (with its undeformed pixels), then the pixel
    // backup: the picture size, the selection and every layer's pixels.
    bool Backup(GStream& stream) override;
    // Reads such a backup back. The layer records are read aside and the pixel backup is checked
    // whole before anything changes.
    bool Restore(GStream& stream) override;
};
