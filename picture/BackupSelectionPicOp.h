// An operation on the picture's selection, backed up as the selection's bounds and the mask
// bytes of the changed rectangle.
#pragma once
#include "BackupPicOp.h"

class BackupSelectionPicOp : public BackupPicOp
{
  public:
    using BackupPicOp::BackupPicOp;

    OperationTarget GetTarget() const override { return otSelection; }
    ClipRect GetTargetRect() const override { return GetChangedRect(); }
    // The bounds, then the mask rows of the changed rectangle: of the selection snapshot at the
    // very first backup of an operation that uses it, else of the live selection.
    bool Backup(GStream& stream) override;
    // Reads such a backup into the live selection.
    bool Restore(GStream& stream) override;

    // In picture coordinates.
    virtual ClipRect GetChangedRect() const = 0;
    // The change was already made interactively, and the state before lies in the snapshot.
    virtual bool UsesSelectionSnapshot() const { return false; }

  private:
    bool m_firstBackupDone = false;
};
