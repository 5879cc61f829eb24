// The desktop: the top of the name space. Its items are the places home ("Home"), desktop
// ("Desktop"), pictures ("Pictures") and the root of the file system ("File System"); the desktop
// itself stands for the desktop's folder of files. Item id lists from the desktop are absolute.
#pragma once
#include "folders.h"
#include "shell/shellfolder.h"

#ifndef CSIDL_DRIVES
#define CSIDL_DRIVES 0x0011
#endif

// A new reference to the desktop folder.
HRESULT SHGetDesktopFolder(IShellFolder** ppshf);

// The absolute list of a special folder: the empty list for CSIDL_DESKTOP, a place for the home,
// desktop and pictures folders and CSIDL_DRIVES (the root), else the folder's path. E_INVALIDARG
// for an unknown folder, a not-found error when its folder does not exist.
HRESULT SHGetSpecialFolderLocation(HWND hwnd, int csidl, PIDLIST_ABSOLUTE* ppidl);
// The same; with CSIDL_FLAG_CREATE a missing folder is made first.
HRESULT SHGetFolderLocation(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, PIDLIST_ABSOLUTE* ppidl);

// The file-system path of an absolute list into a buffer of MAX_PATH characters; FALSE (and the
// empty text) for a list without a path, a damaged one or a path that does not fit.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);
#define SHGetPathFromIDList SHGetPathFromIDListA

// The absolute list of a native path (the desktop's ParseDisplayName).
HRESULT SHParseDisplayName(LPCWSTR pszName, IBindCtx* pbc, PIDLIST_ABSOLUTE* ppidl, SFGAOF sfgaoIn,
                           SFGAOF* psfgaoOut);
