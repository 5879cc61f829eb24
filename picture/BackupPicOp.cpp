/*
 * Runs the operation and leaves the area unmarked on failure.
 */
#include "BackupPicOp.h"

bool BackupPicOp::Do()
{
    if (!Execute())
        return false;
    MarkChanged();
    return true;
}
