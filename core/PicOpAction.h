// The action that runs one picture operation. An operation with a computed reverse is simply
// done and undone; for any other the action keeps, in one temporary file, the picture state that
// its next toggle must bring back, and replaces that file at every toggle.
#pragma once
#include "PictureAction.h"

#include <cstdint>
#include <memory>

class GTmpFileStream;
class PicOp;

class PicOpAction : public PictureAction
{
  public:
    // Takes the operation over (null allowed: the action then cannot be used); the picture is the
    // operation's.
    explicit PicOpAction(PicOp* operation);
    // The operation and the backup with its file go with the action.
    ~PicOpAction() override;

    // "PicOpAction": these actions are always parts of a compound action, whose name is shown.
    GString GetName() const override;
    // True when there is an operation.
    bool Prepare() override;
    bool Toggle() override;
    // The operation's Undo with reverse, else its Do.
    bool Apply(bool reverse) override;

    // One entry: the operation's target and rectangle.
    OperationTargetRects GetTargetRects() const override;
    // One entry: the operation's layer index (-1 for the picture or the selection).
    LayersChanges GetLayersChanges() const override;
    bool ChangesPictureSize() const override;
    bool ChangesPaintMask() const override;
    // The bytes of the backup file; 0 while there is none.
    int64_t GetMemorySize() const override { return m_backupBytes; }

    PicOp* GetOperation() const { return m_operation.get(); }
    // The backup stream, null before the first toggle of a backup operation.
    GTmpFileStream* GetBackup() const { return m_backup.get(); }

  private:
    // The first toggle of a backup operation: the state before, then the operation.
    bool FirstToggle();
    // Every later toggle: the current state into a new file, then the old file read back.
    bool SwapWithBackup();

    std::unique_ptr<PicOp> m_operation;
    std::unique_ptr<GTmpFileStream> m_backup;
    int64_t m_backupBytes = 0;
};
