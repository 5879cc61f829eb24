/*
 * Maps file access onto POSIX descriptors: Open stores the name and the descriptor, and the later
 * operations work on m_fd, where -1 means closed. OpenDescriptor returns an errno, which Open
 * turns into the caller's record, while the operations after it throw exceptions that carry the
 * stored name. Share modes are flock locks held through the descriptor, so closing the file gives
 * them up.
 */
#include "CFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    // The record e is a local, so a heap copy is thrown for the catcher to Delete.
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    // Close can throw, which a destructor must not let out; Abort ignores the result.
    Abort();
}

int CFile::OpenDescriptor(LPCSTR lpszFileName, UINT nOpenFlags)
{
    if (!lpszFileName || !*lpszFileName)
        return ENOENT;
    // The descriptor is closed on exec whether or not modeNoInherit is given.
    int flags = O_CLOEXEC;
    switch (nOpenFlags & 3)
    {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (nOpenFlags & modeCreate)
    {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    const int fd = ::open(lpszFileName, flags, 0666);
    if (fd < 0)
        return errno;
    struct stat st;
    // Opening a directory for reading succeeds on POSIX, so it has to be turned away here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        return EACCES;
    }
    int lock = 0;
    // shareCompat and shareDenyNone take no lock, so such an opener neither holds up others nor is
    // refused by their locks.
    switch (nOpenFlags & 0x70)
    {
    case shareExclusive:
        lock = LOCK_EX;
        break;
    case shareDenyWrite:
    case shareDenyRead:
        lock = LOCK_SH;
        break;
    default:
        break;
    }
    // LOCK_NB makes a conflict fail at once instead of waiting for the other opener to close.
    if (lock && ::flock(fd, lock | LOCK_NB) != 0)
    {
        // Saved first, because close may change errno.
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? EWOULDBLOCK : err;
    }
    m_fd = fd;
    return 0;
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // The earlier file is released first, so a failed Open leaves the object closed.
    Abort();
    m_strFileName = lpszFileName;
    const int err = OpenDescriptor(lpszFileName, nOpenFlags);
    if (err == 0)
        return TRUE;
    if (pError)
    {
        pError->m_cause = CFileException::ErrnoToException(err);
        pError->m_lOsError =
            err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : static_cast<LONG>(ErrnoToWin32(err));
        // As on Windows, a missing folder on the way is a bad path, not a missing file.
        if (err == ENOENT && lpszFileName && *lpszFileName)
        {
            std::string folder(lpszFileName);
            const size_t slash = folder.rfind('/');
            // The folder of "a" is the current one, of "/a" the root, and of "dir/a" it is "dir".
            folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
            struct stat st;
            if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            {
                pError->m_cause = CFileException::badPath;
                pError->m_lOsError = ERROR_PATH_NOT_FOUND;
            }
        }
        pError->m_strFileName = lpszFileName;
    }
    return FALSE;
}

void CFile::ThrowErrno(int err) const
{
    CFileException::ThrowErrno(err, m_strFileName);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before the close, so that after a throw the destructor does not close the same
    // number again.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    size_t done = 0;
    // One read may deliver less than asked, so the loop runs until the buffer is full or the file
    // ends. A short count thus means the end: asking for 100 bytes with 40 left returns 40.
    while (done < nCount)
    {
        const ssize_t n = ::read(m_fd, static_cast<char*>(lpBuf) + done, nCount - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    size_t done = 0;
    while (done < nCount)
    {
        const ssize_t n = ::write(m_fd, static_cast<const char*>(lpBuf) + done, nCount - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            // Bytes written by earlier rounds stay in the file when this throws.
            ThrowErrno(errno);
        }
        // Going on after a write that took nothing could loop for ever.
        if (n == 0)
            AfxThrowFileException(CFileException::diskFull, 112, m_strFileName);
        done += static_cast<size_t>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Any value other than end and current counts from the beginning.
    const int whence = nFrom == end ? SEEK_END : nFrom == current ? SEEK_CUR : SEEK_SET;
    const off_t r = ::lseek(m_fd, static_cast<off_t>(lOff), whence);
    // A position before the start is refused, but one past the end is accepted; the file grows
    // only when something is written there.
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, 131, m_strFileName);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    const off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Cuts the file or extends it with zeros; the file position does not move.
    if (::ftruncate(m_fd, static_cast<off_t>(dwNewLen)) != 0)
        ThrowErrno(errno);
}

void CFile::Flush()
{
    // EINVAL means the descriptor does not support syncing, as with a pipe, and is let pass. A
    // closed file is accepted silently, unlike in Read or Write.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        ThrowErrno(errno);
}

CString CFile::GetFileName() const
{
    const int slash = m_strFileName.ReverseFind('/');
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName)
{
    // With a null name unlink is never called, so errno would be stale and ENOENT stands in.
    if (!lpszFileName || ::unlink(lpszFileName) != 0)
        CFileException::ThrowErrno(lpszFileName ? errno : ENOENT, lpszFileName);
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName)
{
    if (!lpszOldName || !lpszNewName)
        AfxThrowInvalidArgException();
    // Windows does not replace an existing file here.
    if (::access(lpszNewName, F_OK) == 0)
        CFileException::ThrowErrno(EEXIST, lpszOldName);
    if (::rename(lpszOldName, lpszNewName) != 0)
        CFileException::ThrowErrno(errno, lpszOldName);
}
