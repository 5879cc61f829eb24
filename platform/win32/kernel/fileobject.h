// Files opened as kernel handles: CreateFile for the callers that need a handle of an open file
// (setting its times), with the Windows share rule of no sharing kept among this library's openers
// by an advisory lock.
#pragma once
#include "handle.h"
#include "wintypes.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// Opens or makes a regular file (never a folder; links are followed as by open). A share mode of 0
// takes an exclusive lock that other openers of this library respect (ERROR_SHARING_VIOLATION).
// INVALID_HANDLE_VALUE with the system's error on failure. Closed with CloseHandle.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Linux keeps no creation time: lpCreationTime is accepted and ignored unless lpLastWriteTime is
// null, when it becomes the last-write time. A null time is left unchanged.
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);
// The creation time reported is the time of the last status change.
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime);
#define CreateFile CreateFileA
