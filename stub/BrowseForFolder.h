// The folder picker of the installer: the folder browser before Windows 6.0, the file-open
// dialog in its folder form from then on.
#pragma once
#include "afxwin.h"

namespace cptlib
{
// The chosen folder with a trailing "/", or empty text when the user cancels.
CString BrowseForFolder(HWND owner, LPCSTR initialFolder, LPCSTR newDialogTitle, LPCSTR oldDialogTitle);
} // namespace cptlib
