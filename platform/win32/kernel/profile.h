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

namespace win32
{

// Many writes as one: while a batch lives, WritePrivateProfileStringA changes the file's document
// in memory only (reads see the new values); when the outermost batch commits, each file changed
// is replaced once, atomically, from the old contents to the new. A program that ends in between
// leaves the files as they were. Writes of every thread wait for the same commit; a file another
// program changes meanwhile is replaced with this program's document of it.
class ProfileWriteBatch
{
  public:
    ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
    // Commits when Commit was not called.
    ~ProfileWriteBatch();
    // Ends this batch; the outermost one writes the files. False, with the last error of the
    // first failure, when a file could not be written (the others are written all the same).
    bool Commit();

  private:
    bool m_open = true;
};

} // namespace win32

#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesA
