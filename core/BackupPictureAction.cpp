#include "BackupPictureAction.h"

#include "GBufferedWriter.h"
#include "GTmpFileStream.h"

#include <memory>
#include <sys/stat.h>

namespace
{

// The size of the stream's file: a session stream may stand anywhere, so its position says
// nothing.
int64_t FileBytes(const GTmpFileStream& stream)
{
    struct stat info;
    if (stat(stream.GetName().GetData(), &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}

} // namespace

BackupPictureAction::~BackupPictureAction() = default;

std::unique_ptr<GTmpFileStream> BackupPictureAction::GetSessionStream()
{
    return nullptr;
}

bool BackupPictureAction::WriteGathered(GStream& stream, bool current)
{
    // The states are written in small pieces (rows, rectangles, sizes): the file gets them in
    // blocks, and all of them before its size is taken.
    GBufferedWriter out(stream);
    const bool written = current ? WriteState(out) : WriteStateBefore(out);
    return out.Finish() && written;
}

void BackupPictureAction::SetBackup(std::unique_ptr<GTmpFileStream> backup)
{
    m_backupBytes = backup ? FileBytes(*backup) : 0;
    m_backup = std::move(backup);
}

bool BackupPictureAction::Prepare()
{
    if (m_prepared)
        return true;
    if (std::unique_ptr<GTmpFileStream> session = GetSessionStream())
    {
        SetBackup(std::move(session));
    }
    else
    {
        std::unique_ptr<GTmpFileStream> backup = NewTmpFileStream();
        if (!backup || !WriteGathered(*backup, false))
            return false;
        SetBackup(std::move(backup));
    }
    m_prepared = true;
    m_done = true;
    return true;
}

bool BackupPictureAction::Toggle()
{
    if (!m_prepared || !m_backup)
        return false;
    std::unique_ptr<GTmpFileStream> current = NewTmpFileStream();
    if (!current || !WriteGathered(*current, true) || !m_backup->Seek(0, GStream::SeekStart))
        return false;
    if (!ReadState(*m_backup))
    {
        // Half a state read back would leave a mixed picture: the state of a moment ago is in
        // the new stream.
        if (current->Seek(0, GStream::SeekStart))
            ReadState(*current);
        return false;
    }
    SetBackup(std::move(current));
    m_done = !m_done;
    return true;
}
