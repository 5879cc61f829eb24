// The undo step of a task-assistant page: the whole picture, swapped between the snapshot the
// page took at its start and the picture after the page.
#pragma once
#include "BackupPictureAction.h"

class ActnModalSessionResult : public BackupPictureAction
{
  public:
    // Takes the snapshot over (it becomes the backup in Prepare; deleted with the action when
    // it never gets there).
    ActnModalSessionResult(BV::Picture* picture, GTmpFileStream* snapshot, const GString& name);
    ~ActnModalSessionResult() override;

    GString GetName() const override { return m_name; }
    // otPicture with an empty rectangle: the windows are refitted to the picture anyway.
    OperationTargetRects GetTargetRects() const override;
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return true; }
    bool ChangesPaintMask() const override { return false; }

    // The snapshot, handed over once.
    std::unique_ptr<GTmpFileStream> GetSessionStream() override;
    // Only reached without a snapshot, when there is no state before to keep: false.
    bool WriteStateBefore(GStream&) override { return false; }
    // The whole picture, and back.
    bool WriteState(GStream& stream) override;
    bool ReadState(GStream& stream) override;

  private:
    std::unique_ptr<GTmpFileStream> m_snapshot;
    GString m_name;
};
