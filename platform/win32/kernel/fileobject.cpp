/*
 * Opens files as kernel handles and reads or sets the times of the file behind such a handle.
 * CreateFileA opens the descriptor, rejects folders, takes the advisory lock that the share mode
 * asks for and gives the descriptor to a FileObject in the handle table; SetFileTime and
 * GetFileTime find it again through FdOf. The lock belongs to the open descriptor, so closing that
 * in the FileObject's destructor drops the lock too and no unlock step is needed.
 */
#include "fileobject.h"

#include "error.h"
#include "file.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Owns the descriptor: it is closed when the last shared reference to the object goes, so nothing
// else may close it once the object is made.
class FileObject : public win32::KernelObject
{
  public:
    explicit FileObject(int fd) : m_fd(fd) {}
    ~FileObject() override { close(m_fd); }
    win32::HandleKind Kind() const override { return win32::HandleKind::File; }
    int Fd() const { return m_fd; }

  private:
    int m_fd;
};

// Gives -1 when the lookup finds no file object; the callers then return FALSE without setting an
// error themselves.
int FdOf(HANDLE h)
{
    std::shared_ptr<win32::KernelObject> o = win32::LookupHandle(h, win32::HandleKind::File);
    return o ? static_cast<FileObject*>(o.get())->Fd() : -1;
}

// FILETIME counts 100 ns ticks from 1601, timespec counts from 1970. 116444736000000005 ticks are
// 11644473600 s, less kEpochDiff 0 s, and the 5 ticks left over become 500 ns.
struct timespec ToTimespec(const FILETIME& ft)
{
    constexpr std::int64_t kEpochDiff = 11644473600LL;
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(ticks / 10000000ull) - kEpochDiff);
    ts.tv_nsec = static_cast<long>((ticks % 10000000ull) * 100);
    return ts;
}
} // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    (void)lpSecurityAttributes;
    (void)dwFlagsAndAttributes;
    (void)hTemplateFile;
    if (!lpFileName || !*lpFileName)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = dwDesiredAccess & GENERIC_READ;
    const bool write = dwDesiredAccess & GENERIC_WRITE;
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (dwCreationDisposition)
    {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = open(lpFileName, flags, 0666);
    if (fd < 0)
    {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin32(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // open accepts a folder for reading, so the type has to be checked on the descriptor.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Share mode 0 asks for LOCK_EX, FILE_SHARE_READ alone for LOCK_SH, and a mode with
    // FILE_SHARE_WRITE, such as 3, for no lock. LOCK_NB makes a conflict fail at once instead of
    // waiting for the holder.
    const int lock = dwShareMode == 0 ? LOCK_EX : (dwShareMode & FILE_SHARE_WRITE) ? 0 : LOCK_SH;
    if (lock && flock(fd, lock | LOCK_NB) != 0)
    {
        close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = win32::AddHandle(std::make_shared<FileObject>(fd));
    return h ? h : INVALID_HANDLE_VALUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime)
{
    const int fd = FdOf(hFile);
    if (fd < 0)
        return FALSE;
    const FILETIME* write = lpLastWriteTime ? lpLastWriteTime : lpCreationTime;
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = times[1].tv_sec = 0;
    if (lpLastAccessTime)
        times[0] = ToTimespec(*lpLastAccessTime);
    if (write)
        times[1] = ToTimespec(*write);
    if (futimens(fd, times) != 0)
    {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime)
{
    const int fd = FdOf(hFile);
    if (fd < 0)
        return FALSE;
    struct stat st;
    if (fstat(fd, &st) != 0)
    {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    if (lpCreationTime)
        *lpCreationTime = win32::UnixTimeToFileTime(st.st_ctim);
    if (lpLastAccessTime)
        *lpLastAccessTime = win32::UnixTimeToFileTime(st.st_atim);
    if (lpLastWriteTime)
        *lpLastWriteTime = win32::UnixTimeToFileTime(st.st_mtim);
    return TRUE;
}
