// SHBrowseForFolder: a modal dialog with a tree of the shell's name space from which the user
// picks a folder.
#pragma once
#include "message.h"
#include "shell/itemidlist.h"
#include "wintypes.h"

#define BIF_RETURNONLYFSDIRS 0x00000001u
#define BIF_DONTGOBELOWDOMAIN 0x00000002u
#define BIF_STATUSTEXT 0x00000004u
#define BIF_RETURNFSANCESTORS 0x00000008u
#define BIF_EDITBOX 0x00000010u
#define BIF_VALIDATE 0x00000020u
#define BIF_NEWDIALOGSTYLE 0x00000040u
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEINCLUDEURLS 0x00000080u
#define BIF_UAHINT 0x00000100u
#define BIF_NONEWFOLDERBUTTON 0x00000200u
#define BIF_NOTRANSLATETARGETS 0x00000400u
#define BIF_BROWSEFORCOMPUTER 0x00001000u
#define BIF_BROWSEFORPRINTER 0x00002000u
#define BIF_BROWSEINCLUDEFILES 0x00004000u
#define BIF_SHAREABLE 0x00008000u

// What the callback hears.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILEDA 3
#define BFFM_VALIDATEFAILEDW 4
#define BFFM_IUNKNOWN 5
#define BFFM_VALIDATEFAILED BFFM_VALIDATEFAILEDA

// What the callback may send to the dialog.
#define BFFM_SETSTATUSTEXTA (WM_USER + 100)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSELECTIONW (WM_USER + 103)
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)
#define BFFM_SETOKTEXT (WM_USER + 105)
#define BFFM_SETEXPANDED (WM_USER + 106)
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTA
#define BFFM_SETSELECTION BFFM_SETSELECTIONA

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOA
{
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPSTR pszDisplayName; // MAX_PATH characters
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOA* LPBROWSEINFOA;
typedef BROWSEINFOA BROWSEINFO;
typedef BROWSEINFOA* LPBROWSEINFO;

struct BROWSEINFOW
{
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPWSTR pszDisplayName; // MAX_PATH characters
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOW* LPBROWSEINFOW;

// The chosen item's absolute list (the caller frees it with CoTaskMemFree), its name in
// pszDisplayName and its icon index in iImage; null when cancelled. Nobody to ask (no display and
// no scripted answers) and a damaged pidlRoot count as cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA lpbi);
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
#define SHBrowseForFolder SHBrowseForFolderA

namespace win32
{
// The control ids of the dialog, for tests and callbacks that look for them.
inline constexpr int kFolderBrowserTree = 0x3741;
inline constexpr int kFolderBrowserTitle = 0x3742;
inline constexpr int kFolderBrowserStatus = 0x3743;
inline constexpr int kFolderBrowserEdit = 0x3744;
inline constexpr int kFolderBrowserNewFolder = 0x3746;
} // namespace win32
