/*
 * Reports disk space for a folder from statvfs or from an installed source, which both fill the
 * same DiskSpace or give a Windows error code. The mutex guards the installed source.
 */
#include "diskspace.h"

#include "error.h"

#include <cerrno>
#include <mutex>
#include <sys/statvfs.h>

namespace
{
std::mutex g_lock;
win32::DiskSpaceSource g_source;

bool FromStatvfs(const std::string& folder, win32::DiskSpace& space, DWORD* error)
{
    struct statvfs st;
    if (statvfs(folder.c_str(), &st) != 0)
    {
        *error = errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno);
        return false;
    }
    // Block counts are in units of f_frsize, with f_bsize used when that is 0. For example, 1000
    // available blocks of 4096 bytes are 4,096,000 bytes.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.freeToCaller = static_cast<std::uint64_t>(st.f_bavail) * unit;
    space.total = static_cast<std::uint64_t>(st.f_blocks) * unit;
    space.totalFree = static_cast<std::uint64_t>(st.f_bfree) * unit;
    return true;
}
} // namespace

namespace win32
{
DiskSpaceSource SetDiskSpaceSource(DiskSpaceSource source)
{
    std::lock_guard<std::mutex> hold(g_lock);
    DiskSpaceSource previous = std::move(g_source);
    g_source = std::move(source);
    return previous;
}
} // namespace win32

BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes)
{
    const std::string folder = lpDirectoryName && *lpDirectoryName ? lpDirectoryName : ".";
    win32::DiskSpaceSource source;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Copied so that the source runs without the lock and may itself call SetDiskSpaceSource
        // without a deadlock.
        source = g_source;
    }
    win32::DiskSpace space;
    // Preset for a source that returns false without setting a code.
    DWORD error = ERROR_PATH_NOT_FOUND;
    const bool ok = source ? source(folder, space, &error) : FromStatvfs(folder, space, &error);
    if (!ok)
    {
        SetLastError(error);
        return FALSE;
    }
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart = space.freeToCaller;
    if (lpTotalNumberOfBytes)
        lpTotalNumberOfBytes->QuadPart = space.total;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = space.totalFree;
    return TRUE;
}
