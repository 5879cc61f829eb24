#include "profile.h"
#include "error.h"
#include "profilecache.h"
#include "profiledoc.h"
#include "settingsfiles.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

using win32::ProfileCache;
using win32::ProfileDoc;

namespace
{

std::mutex g_profileLock;
// Open write batches; guarded by g_profileLock.
int g_batchDepth = 0;

// Each file is parsed once and kept until it changes: the program asks dozens of values of its
// settings file in a row.
ProfileCache& Documents()
{
    static ProfileCache cache(8);
    return cache;
}

std::string WithSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// The program's stand-in for the Windows folder.
std::string WindowsDir()
{
    const char* own = std::getenv("BROVISTA_WINDOWS_DIR");
    if (own && *own)
        return WithSlash(own);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else
    {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "") + "/.config";
    }
    return WithSlash(base) + "brovista/windows/";
}

// The path of a profile file, and whether it lies in the Windows folder (which we may create).
bool ResolveFile(LPCSTR name, std::string& path, bool& inWindowsDir)
{
    if (!name)
        name = "win.ini";
    if (!*name)
        return false;
    inWindowsDir = std::strchr(name, '/') == nullptr;
    path = inWindowsDir ? WindowsDir() + name : std::string(name);
    return true;
}

void MakeFolders(const std::string& dir)
{
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        ::mkdir(dir.substr(0, at).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
}

bool HasLineBreak(const char* s)
{
    return std::strpbrk(s, "\r\n") != nullptr;
}

// Names and values that would add lines or sections to the file are refused.
bool SafeSection(const char* s)
{
    return !HasLineBreak(s) && !std::strchr(s, ']');
}

bool SafeKey(const char* s)
{
    std::string_view k = win32::TrimBlanks(s);
    return !k.empty() && !HasLineBreak(s) && !std::strchr(s, '=') && k[0] != '[' && k[0] != ';';
}

// Copies names, each zero-terminated, and closes the list with a second zero. When they do not
// fit, the last name is cut and the buffer ends in two zeros; the result is then nSize - 2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buf, DWORD size)
{
    if (size == 0)
        return 0;
    if (size == 1)
    {
        buf[0] = 0;
        return 0;
    }
    size_t pos = 0;
    for (const std::string& name : names)
    {
        if (pos + name.size() + 2 > size)
        {
            if (size - 2 > pos)
                std::memcpy(buf + pos, name.data(), size - 2 - pos);
            buf[size - 2] = 0;
            buf[size - 1] = 0;
            SetLastError(ERROR_MORE_DATA);
            return size - 2;
        }
        std::memcpy(buf + pos, name.data(), name.size());
        pos += name.size();
        buf[pos++] = 0;
    }
    buf[pos] = 0;
    if (pos == 0)
        buf[1] = 0;
    return static_cast<DWORD>(pos);
}

DWORD CopyValue(std::string_view value, LPSTR buf, DWORD size)
{
    if (size == 0)
        return 0;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buf, value.data(), n);
    buf[n] = 0;
    return static_cast<DWORD>(n);
}

std::string_view StripQuotes(std::string_view v)
{
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

// Reads a value under the lock; false when file, section or key is missing.
bool ReadValue(LPCSTR section, LPCSTR key, LPCSTR file, std::string& value)
{
    std::string path;
    bool inWindowsDir;
    if (!ResolveFile(file, path, inWindowsDir))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const ProfileDoc* doc = Documents().Get(path);
    if (!doc)
        return false;
    if (!doc->GetValue(section, key, value))
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    value = std::string(StripQuotes(value));
    SetLastError(ERROR_SUCCESS);
    return true;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> hold(g_profileLock);
    if (!lpAppName || !lpKeyName)
    {
        std::string path;
        bool inWindowsDir;
        const ProfileDoc* doc = ResolveFile(lpFileName, path, inWindowsDir) ? Documents().Get(path) : nullptr;
        if (!doc)
            return CopyList({}, lpReturnedString, nSize);
        SetLastError(ERROR_SUCCESS);
        return CopyList(lpAppName ? doc->KeyNames(lpAppName) : doc->SectionNames(), lpReturnedString, nSize);
    }
    std::string value;
    if (ReadValue(lpAppName, lpKeyName, lpFileName, value))
        return CopyValue(value, lpReturnedString, nSize);
    // Windows drops trailing blanks of the default.
    std::string_view def = lpDefault ? lpDefault : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
        def.remove_suffix(1);
    return CopyValue(def, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    if (!lpAppName || !lpKeyName)
        return static_cast<UINT>(nDefault);
    std::string value;
    {
        std::lock_guard<std::mutex> hold(g_profileLock);
        if (!ReadValue(lpAppName, lpKeyName, lpFileName, value))
            return static_cast<UINT>(nDefault);
    }
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    UINT n = 0; // unsigned, so overlong numbers wrap instead of overflowing
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10u + static_cast<UINT>(value[i] - '0');
    return negative ? 0u - n : n;
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpAppName)
    {
        // All NULL asks to flush the cache: what we hold is read again on next use.
        if (!lpKeyName && !lpString)
        {
            std::lock_guard<std::mutex> hold(g_profileLock);
            // What a batch holds is written first, not lost.
            for (const std::string& path : Documents().UnsavedPaths())
                Documents().Save(path);
            Documents().Clear();
            return TRUE;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!SafeSection(lpAppName) || (lpKeyName && !SafeKey(lpKeyName)) ||
        (lpKeyName && lpString && HasLineBreak(lpString)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path;
    bool inWindowsDir;
    if (!ResolveFile(lpFileName, path, inWindowsDir))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    std::lock_guard<std::mutex> hold(g_profileLock);
    ProfileDoc* doc = Documents().Get(path);
    if (!doc)
        return FALSE;
    bool changed;
    if (!lpKeyName)
        changed = doc->DeleteSection(lpAppName);
    else if (!lpString)
        changed = doc->DeleteKey(lpAppName, lpKeyName);
    else
    {
        doc->SetValue(lpAppName, lpKeyName, lpString);
        changed = true;
    }
    // Deleting what is not there neither creates nor rewrites the file.
    if (!changed)
    {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (inWindowsDir)
        MakeFolders(WindowsDir());
    if (g_batchDepth > 0)
        Documents().KeepUnsaved(path);
    else if (!Documents().Save(path))
        return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName)
{
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

namespace win32
{

RegularFileCheck CheckProfileFile(LPCSTR fileName, std::string* why)
{
    std::string path;
    bool inWindowsDir;
    if (!ResolveFile(fileName, path, inWindowsDir))
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return RegularFileCheck::Missing;
    }
    return CheckRegularFile(path, kMaxProfileFileBytes, why);
}

ProfileWriteBatch::ProfileWriteBatch()
{
    std::lock_guard<std::mutex> hold(g_profileLock);
    ++g_batchDepth;
}

ProfileWriteBatch::~ProfileWriteBatch()
{
    Commit();
}

bool ProfileWriteBatch::Commit()
{
    std::lock_guard<std::mutex> hold(g_profileLock);
    if (!m_open)
        return true;
    m_open = false;
    if (--g_batchDepth > 0)
        return true;
    bool ok = true;
    DWORD error = ERROR_SUCCESS;
    for (const std::string& path : Documents().UnsavedPaths())
        if (!Documents().Save(path) && ok)
        {
            ok = false;
            error = GetLastError();
        }
    SetLastError(error);
    return ok;
}

} // namespace win32
