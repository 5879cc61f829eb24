// SHGetFileInfo: the icon, names, type and attributes of a file, a folder or an item id list.
#pragma once
#include "controls/imagelist.h"
#include "icon.h"
#include "shell/itemidlist.h"
#include "wintypes.h"

#define SHGFI_LARGEICON 0x000000000u
#define SHGFI_SMALLICON 0x000000001u
#define SHGFI_OPENICON 0x000000002u
#define SHGFI_SHELLICONSIZE 0x000000004u
#define SHGFI_PIDL 0x000000008u
#define SHGFI_USEFILEATTRIBUTES 0x000000010u
#define SHGFI_ADDOVERLAYS 0x000000020u
#define SHGFI_OVERLAYINDEX 0x000000040u
#define SHGFI_ICON 0x000000100u
#define SHGFI_DISPLAYNAME 0x000000200u
#define SHGFI_TYPENAME 0x000000400u
#define SHGFI_ATTRIBUTES 0x000000800u
#define SHGFI_ICONLOCATION 0x000001000u
#define SHGFI_EXETYPE 0x000002000u
#define SHGFI_SYSICONINDEX 0x000004000u
#define SHGFI_LINKOVERLAY 0x000008000u
#define SHGFI_SELECTED 0x000010000u
#define SHGFI_ATTR_SPECIFIED 0x000020000u

struct SHFILEINFOA
{
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    CHAR szDisplayName[MAX_PATH];
    CHAR szTypeName[80];
};
typedef SHFILEINFOA SHFILEINFO;

// pszPath: a native path, or an absolute item id list with SHGFI_PIDL. With SHGFI_USEFILEATTRIBUTES
// the path is not looked at on disk (dwFileAttributes: FILE_ATTRIBUTE_DIRECTORY for a folder).
// Texts are cut to their fields. Answers the shared system image list with SHGFI_SYSICONINDEX
// (never to be destroyed), else non-zero; 0 when the item cannot be found or the record is too
// small.
DWORD_PTR SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA* psfi, UINT cbFileInfo,
                         UINT uFlags);
#define SHGetFileInfo SHGetFileInfoA
