// Path and folder helpers of the installer. Paths use "/" (the names keep the words of their
// Windows forms: a "trailing backslash" is a trailing "/"); the root "/" plays a drive's role.
#pragma once
#include "afxwin.h"

namespace cptlib
{
// Full path of the module (null: the running program); empty when it cannot be read.
CString GetModuleFilePath(HMODULE module = nullptr);
// The private temporary-files folder, ending with "/".
CString GetTempFolder();
// A new, empty, uniquely named file in the temporary folder, named from the prefix; empty on
// failure (the system's last error tells why).
CString MakeTempFileName(LPCSTR prefix);
CString GetSystemFolder();
// The current directory with a trailing "/"; empty on failure.
CString GetCurrentFolder();
// The path up to and including its last "/"; empty when it has none.
CString GetFolderPart(const CString& path);
// The text after the last "/", a final "/" ignored; the whole path when it has none.
CString GetLastPathComponent(const CString& path);
// Empty for the root; otherwise the folder above, with its trailing "/", or empty.
CString GetParentFolder(const CString& path);
// The path when it is an existing folder, else its nearest existing ancestor; empty when none.
CString GetNearestExistingFolder(const CString& path);
CString AddTrailingBackslash(const CString& text);
CString RemoveTrailingBackslash(const CString& text);
// From the last "." of the last path component, dot included; "." when it has none.
CString GetExtension(const CString& path);
// The path without its extension; the path itself when it has none.
CString RemoveExtension(const CString& path);
// False only for a path that begins with "/".
bool IsRelativePath(LPCSTR path);
// Makes the folder and every missing folder above it. False with the last error set:
// ERROR_BAD_PATHNAME for no path, ERROR_FILE_EXISTS when a part is a file,
// ERROR_FILENAME_EXCED_RANGE for a path or a name longer than the system takes.
bool CreateFolderPath(LPCSTR path);
} // namespace cptlib
