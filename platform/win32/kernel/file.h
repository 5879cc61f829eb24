// Files and folders by their Windows names: attributes, deletion, copying, folders, the current
// and the temporary folder, and searching a folder with wildcards.
#pragma once
#include "handle.h"
#include "wintypes.h"

#include <string>
#include <string_view>

struct timespec;

#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFFu)
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u

#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif

struct WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;

// Attributes of a file or folder (links are followed; a dangling link reports the link itself).
DWORD GetFileAttributesA(LPCSTR lpFileName);
typedef enum _GET_FILEEX_INFO_LEVELS
{
    GetFileExInfoStandard,
    GetFileExMaxInfoLevel
} GET_FILEEX_INFO_LEVELS;

struct WIN32_FILE_ATTRIBUTE_DATA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
typedef WIN32_FILE_ATTRIBUTE_DATA* LPWIN32_FILE_ATTRIBUTE_DATA;

// Attributes, times and size of exactly the named file or folder, with no wildcards and no
// search of its folder (links are followed as by GetFileAttributes; a folder's size is 0).
// FALSE with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when there is nothing of that name.
BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
// Deletes a file (a link itself, never its target); folders are refused.
BOOL DeleteFileA(LPCSTR lpFileName);
// Copies a file with its permission bits and last-write time.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Both return the length copied without the terminator, or, when the buffer is too small, the
// size needed including the terminator; 0 on failure.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// The user's private temporary folder with a trailing "/" (see win32::PrivateTempDir).
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

// Wildcards * and ? in the last path component, without regard to ASCII case. Entries come with
// "." and ".." first (except in the root, as for a drive's root), then by name without case.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

#define GetFileAttributes GetFileAttributesA
#define GetFileAttributesEx GetFileAttributesExA
#define DeleteFile DeleteFileA
#define CopyFile CopyFileA
#define CreateDirectory CreateDirectoryA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define GetTempPath GetTempPathA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA

namespace win32
{

// Windows wildcard matching of one name: * any run of characters, ? one character, ASCII case
// ignored; a pattern ending in ".*" also matches without that part (so "*.*" matches every name)
// and one ending in a single "." matches names without a full stop.
bool MatchWildcard(std::string_view pattern, std::string_view name);

// The user's private temporary folder, with a trailing "/": BROVISTA_TEMP_DIR when set; otherwise
// "$TMPDIR/brovista-<uid>/" (TMPDIR defaulting to /tmp), made with mode 0700. An existing folder
// of that name is used only when it is a real folder (no link) of this user with mode 0700;
// otherwise a fresh folder of this process is made beside it. Empty when nothing can be made.
std::string PrivateTempDir();

// A Unix time as a file time (100-nanosecond steps since 1601, UTC); times before 1601 give 0.
FILETIME UnixTimeToFileTime(const struct timespec& time);

} // namespace win32
