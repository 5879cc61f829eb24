// Private profile (ini file) access by section and key, with the Windows rules: sections and keys
// match without regard to ASCII case, the user's own lines and the order of the file are kept,
// the file and the section are created on first write. A file name without a folder names a file
// in the program's "Windows" folder ($XDG_CONFIG_HOME/brovista/windows/, or $BROVISTA_WINDOWS_DIR).
// Writes replace the file atomically; all calls are serialised by one lock.
#pragma once
#include "wintypes.h"

// With a key: the value (blanks around it trimmed, one pair of surrounding quotes removed), cut to
// nSize - 1 characters, or the default when missing. With a NULL key: the section's key names,
// each zero-terminated, the list closed by a second zero; cut to nSize - 2 when too long. With a
// NULL section: the file's section names the same way. Returns the count of characters copied
// (without the final zero).
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);

// The value read as a decimal integer (leading blanks and a sign allowed, reading stops at the
// first non-digit; no digits give 0), or the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);

// Stores "key=value"; a NULL value deletes the key, a NULL key the whole section. Sections holding
// ']' or a line break, keys holding '=' or a line break or beginning with '[' or ';', and values
// holding a line break are refused with ERROR_INVALID_PARAMETER: they would add lines to the file.
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);

// The file's section names, as GetPrivateProfileStringA gives them for a NULL section.
DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);

#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesA
