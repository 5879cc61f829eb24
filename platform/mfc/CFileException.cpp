/*
 * Reduces Windows error codes and errno values to one set of causes, and turns a cause into the
 * text shown to the user. The throwing helpers put the exception on the heap and keep a system
 * code beside the cause, because several codes share one cause and the difference would otherwise
 * be lost.
 */
#include "CFileException.h"

#include <cerrno>

IMPLEMENT_DYNAMIC(CFileException, CException)

namespace
{

// The standard texts, one for each cause; %1 stands for the file's name.
const char* const kCauseTexts[] = {
    "No error occurred while accessing %1.",
    "An unexpected error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an incorrect path.",
    "%1 could not be opened because too many files are open.",
    "Access to %1 was denied.",
    "An incorrect file handle was associated with %1.",
    "%1 could not be removed because it is the current folder.",
    "%1 could not be created because the folder is full.",
    "Seek failed on %1.",
    "A hardware input/output error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "The disk is full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};

} // namespace

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError)
    {
    case ERROR_SUCCESS:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case 123: // ERROR_INVALID_NAME
    case 161: // ERROR_BAD_PATHNAME
    case 206: // ERROR_FILENAME_EXCED_RANGE
        return badPath;
    case 4: // ERROR_TOO_MANY_OPEN_FILES
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case 19: // ERROR_WRITE_PROTECT
    // No text in the table speaks of an existing file, so it counts as denied access.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case 16: // ERROR_CURRENT_DIRECTORY
        return removeCurrentDir;
    case 82: // ERROR_CANNOT_MAKE
        return directoryFull;
    case 25:  // ERROR_SEEK
    case 131: // ERROR_NEGATIVE_SEEK
        return badSeek;
    case 30: // ERROR_READ_FAULT
    case 29: // ERROR_WRITE_FAULT
    case 23: // ERROR_CRC
        return hardIO;
    case 32: // ERROR_SHARING_VIOLATION
        return sharingViolation;
    case 33: // ERROR_LOCK_VIOLATION
        return lockViolation;
    case 112: // ERROR_DISK_FULL
    case 39:  // ERROR_HANDLE_DISK_FULL
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

int PASCAL CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno)
    {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    // In these three the path itself cannot be followed: a part that is no folder, a name too
    // long, or too many symbolic links.
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
        return removeCurrentDir;
    case ESPIPE:
    // lseek gives ESPIPE for a pipe and EINVAL for a position before the start; EINVAL from
    // another call ends up here as well.
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    // CFile passes this on when flock refuses the share mode.
    case EWOULDBLOCK:
        return sharingViolation;
    case ENOSPC:
    // A file-size limit or a used-up quota is reported like a full disk.
    case EFBIG:
    case EDQUOT:
        return diskFull;
    default:
        return genericException;
    }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName)
{
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName)
{
    // The errno is translated twice, to a cause and to a Windows code, so m_lOsError keeps Windows
    // numbering here as in ThrowOsError.
    throw new CFileException(ErrnoToException(nErrno), static_cast<LONG>(ErrnoToWin32(nErrno)), lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = static_cast<UINT>(m_cause);
    // The cause is a plain int used as an index, so a value out of range gets the general text.
    // kCauseTexts must keep the order of the causes and reach as far as endOfFile.
    const int cause = m_cause >= 0 && m_cause <= endOfFile ? m_cause : genericException;
    CString text(kCauseTexts[cause]);
    // With the name a.txt, "%1 was not found." becomes "a.txt was not found."
    text.Replace("%1", m_strFileName.IsEmpty() ? "an unnamed file" : m_strFileName.GetString());
    return AfxCopyErrorText(text, lpszError, nMaxError);
}

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
    // Neither value is derived from the other, so the caller must pass a matching pair, as
    // CFile::Seek does with badSeek and 131.
    throw new CFileException(cause, lOsError, lpszFileName);
}
