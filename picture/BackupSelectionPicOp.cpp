/*
 * Saves and reloads the mask under the changed rectangle; GetChangedRect must give the same
 * rectangle for a backup and its restore.
 */
#include "BackupSelectionPicOp.h"

#include "Picture.h"

bool BackupSelectionPicOp::Backup(GStream& stream)
{
    bool snapshot = false;
    if (UsesSelectionSnapshot() && !m_firstBackupDone)
    {
        m_firstBackupDone = true;
        snapshot = true;
    }
    return m_picture->WriteSelectionRect(stream, GetChangedRect(), snapshot);
}

bool BackupSelectionPicOp::Restore(GStream& stream)
{
    return m_picture->ReadSelectionRect(stream, GetChangedRect());
}
