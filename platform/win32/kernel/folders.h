// Well-known folders. The "Windows" and "system" folders are folders of the program; the user's
// folders are the XDG ones. Each can be redirected by an environment variable:
//   Windows folder      $BROVISTA_WINDOWS_DIR, else $XDG_CONFIG_HOME/brovista/windows
//   system folder       $BROVISTA_SYSTEM_DIR, else $XDG_CONFIG_HOME/brovista/system
//   local app data      $XDG_DATA_HOME (default ~/.local/share)
//   app data            $XDG_CONFIG_HOME (default ~/.config)
//   common app data     $BROVISTA_COMMON_APPDATA_DIR, else $XDG_DATA_HOME/brovista/common
//   desktop, documents, pictures, music, videos: $XDG_DESKTOP_DIR and so on, else the entry of
//                       $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop, ~/Documents, ...
//   profile             $HOME
// Paths come without a trailing "/" (the root stays "/").
#pragma once
#include "wintypes.h"

#include <string>

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// The folder's path and length when it fits uSize characters with its terminating zero; otherwise
// the size needed, terminator included, with the buffer untouched. 0 (with the last error) when
// there is no such folder.
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);

// Writes the folder of nFolder into pszPath (MAX_PATH characters). With CSIDL_FLAG_CREATE the
// folder is made (mode 0700) when missing. E_INVALIDARG for folders not listed above, E_FAIL when
// the path does not fit or cannot be made; pszPath is then the empty text.
HRESULT SHGetFolderPathA(HWND hwndOwner, int nFolder, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
// The same with fCreate for CSIDL_FLAG_CREATE; TRUE on success.
BOOL SHGetSpecialFolderPathA(HWND hwndOwner, LPSTR lpszPath, int csidl, BOOL fCreate);

inline UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize)
{
    return GetWindowsDirectoryA(lpBuffer, uSize);
}
inline UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize)
{
    return GetSystemDirectoryA(lpBuffer, uSize);
}
inline HRESULT SHGetFolderPath(HWND hwndOwner, int nFolder, HANDLE hToken, DWORD dwFlags, LPSTR pszPath)
{
    return SHGetFolderPathA(hwndOwner, nFolder, hToken, dwFlags, pszPath);
}
inline BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPSTR lpszPath, int csidl, BOOL fCreate)
{
    return SHGetSpecialFolderPathA(hwndOwner, lpszPath, csidl, fCreate);
}

namespace win32
{

// The folder of a CSIDL value (flags ignored), without trailing "/"; empty when unknown.
std::string SpecialFolder(int csidl);

} // namespace win32
