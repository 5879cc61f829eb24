/*
 * Keeps a separate last-error value for each thread and translates errno values; reading the value
 * does not reset it.
 */
#include "error.h"

#include <cerrno>

namespace
{
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

DWORD ErrnoToWin32(int err)
{
    switch (err)
    {
    case 0:
        return ERROR_SUCCESS;
    // A missing name counts as a file here; GetDiskFreeSpaceExA, which asks about folders, maps
    // ENOENT to ERROR_PATH_NOT_FOUND itself.
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
    case ENAMETOOLONG:
        return ERROR_INVALID_PARAMETER;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    default:
        return ERROR_ACCESS_DENIED;
    }
}
