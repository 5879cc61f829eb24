// Free and total space of the file system that holds a folder (statvfs), with a replaceable
// source so that tests can stage a full or a roomy disk.
#pragma once
#include "wintypes.h"

#include <cstdint>
#include <functional>
#include <string>

union ULARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};
typedef ULARGE_INTEGER* PULARGE_INTEGER;

// The bytes free to this user, the file system's size and all its free bytes, for the file system
// of the folder (NULL: the current directory). Any result pointer may be null. FALSE with the
// system's error when the folder cannot be reached.
BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);
#define GetDiskFreeSpaceEx GetDiskFreeSpaceExA

namespace win32
{
struct DiskSpace
{
    std::uint64_t freeToCaller = 0;
    std::uint64_t total = 0;
    std::uint64_t totalFree = 0;
};
// Answers for a folder: true with the figures, or false with a Windows error code in *error.
using DiskSpaceSource = std::function<bool(const std::string& folder, DiskSpace& space, DWORD* error)>;
// Puts a source in place of statvfs (an empty function restores it); returns the one before.
DiskSpaceSource SetDiskSpaceSource(DiskSpaceSource source);
} // namespace win32
