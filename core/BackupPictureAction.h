// An action whose change was already made (by a modal session) and that swaps the picture's
// state with a backup stream: undo writes the state after and reads back the state before, redo
// the other way round. The base of the modal sessions' result actions.
#pragma once
#include "GTmpFileStream.h"
#include "PictureAction.h"

#include <cstdint>
#include <memory>

class GStream;

class BackupPictureAction : public PictureAction
{
  public:
    // No backup, not prepared.
    explicit BackupPictureAction(BV::Picture* picture) : PictureAction(picture) {}
    // The backup goes with its file.
    ~BackupPictureAction() override;

    // Keeps the state before (the session's stream, or one written now); the action is then
    // done, since the change is already in the picture.
    bool Prepare() override;
    // Writes the current state into a new stream and reads the backup back; the new stream
    // becomes the backup.
    bool Toggle() override;
    // Always false: the change cannot be made again from nothing.
    bool Apply(bool) override { return false; }
    // The bytes of the backup file.
    int64_t GetMemorySize() const override { return m_backupBytes; }

    // A stream that already holds the state before the change, handed to the action; none by
    // default.
    virtual std::unique_ptr<GTmpFileStream> GetSessionStream();
    // The state before the change, when there is no session stream.
    virtual bool WriteStateBefore(GStream& stream) = 0;
    // The current state of what the action covers, and its way back.
    virtual bool WriteState(GStream& stream) = 0;
    virtual bool ReadState(GStream& stream) = 0;

    bool IsPrepared() const { return m_prepared; }
    GTmpFileStream* GetBackup() const { return m_backup.get(); }

  private:
    // WriteState (current) or WriteStateBefore through a gathering writer.
    bool WriteGathered(GStream& stream, bool current);
    void SetBackup(std::unique_ptr<GTmpFileStream> backup);

    std::unique_ptr<GTmpFileStream> m_backup;
    int64_t m_backupBytes = 0;
    bool m_prepared = false;
};
