/*
 * Finds the program's standard folders, takes paths apart as plain text, and creates folder
 * chains. The text helpers never touch the disk and share one convention: a folder ends with "/",
 * and the root "/" keeps its only slash. GetNearestExistingFolder climbs with GetParentFolder
 * until a folder exists, while CreateFolderPath calls itself for the parent first and then makes
 * the last folder.
 */
#include "PathFunctions.h"

#include <cerrno>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace cptlib
{
namespace
{
// Longest name of one path component the file systems take.
constexpr int kMaxComponent = NAME_MAX;

bool IsFolder(LPCSTR path)
{
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Measures the pieces between slashes in bytes; empty pieces, as before a leading "/", pass.
bool HasOverlongComponent(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start > static_cast<size_t>(kMaxComponent))
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

CString GetModuleFilePath(HMODULE module)
{
    // Grown until the path fits: a cut path would name another file.
    for (DWORD size = MAX_PATH; size <= 65536; size *= 2)
    {
        std::vector<char> buffer(size);
        const DWORD n = GetModuleFileName(module, buffer.data(), size);
        if (n == 0)
            return CString();
        // A count equal to size means the path was cut, so only a smaller one is accepted;
        // otherwise the buffer doubles, up to 65536.
        if (n < size)
            return CString(buffer.data(), static_cast<int>(n));
    }
    return CString();
}

CString GetTempFolder()
{
    char buffer[MAX_PATH];
    const DWORD n = GetTempPath(MAX_PATH, buffer);
    // When the buffer is too small the call returns the size it needs, so a count of MAX_PATH or
    // more means there is no usable text.
    if (n == 0 || n >= MAX_PATH)
        return CString();
    return CString(buffer, static_cast<int>(n));
}

CString MakeTempFileName(LPCSTR prefix)
{
    const CString folder = GetTempFolder();
    if (folder.IsEmpty())
        return CString();
    char name[MAX_PATH];
    // The number 0 makes the system choose a unique name and create the file, which reserves the
    // name; the caller has to delete it.
    if (GetTempFileName(folder, prefix ? prefix : "", 0, name) == 0)
        return CString();
    return CString(name);
}

CString GetSystemFolder()
{
    char buffer[MAX_PATH];
    const UINT n = GetSystemDirectory(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return CString();
    return AddTrailingBackslash(CString(buffer, static_cast<int>(n)));
}

CString GetCurrentFolder()
{
    DWORD size = MAX_PATH;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        std::vector<char> buffer(size);
        const DWORD n = GetCurrentDirectory(size, buffer.data());
        if (n == 0)
            return CString();
        if (n < size)
            return AddTrailingBackslash(CString(buffer.data(), static_cast<int>(n)));
        // Here n is the size needed. The directory may change between two calls, hence several
        // attempts rather than one retry.
        size = n + 1;
    }
    return CString();
}

CString GetFolderPart(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString GetLastPathComponent(const CString& path)
{
    if (path.IsEmpty())
        return CString();
    CString p = path;
    // The length test spares the root: "/a/b/" gives "b", while "/" gives empty text.
    if (p.GetLength() > 1 && p[p.GetLength() - 1] == '/')
        p.Truncate(p.GetLength() - 1);
    const int slash = p.ReverseFind('/');
    return slash < 0 ? p : p.Mid(slash + 1);
}

CString GetParentFolder(const CString& path)
{
    if (path.IsEmpty() || path == "/")
        return CString();
    // Without this, "/a/b/" would be its own parent; with it the result is "/a/", and "/a" gives
    // "/".
    const CString p = RemoveTrailingBackslash(path);
    return GetFolderPart(p);
}

CString GetNearestExistingFolder(const CString& path)
{
    CString p = path;
    while (!p.IsEmpty())
    {
        if (IsFolder(p))
            return p;
        // Each parent is shorter than its path and the root's parent is empty, so the loop ends.
        p = GetParentFolder(p);
    }
    return CString();
}

CString AddTrailingBackslash(const CString& text)
{
    if (text.IsEmpty() || text[text.GetLength() - 1] == '/')
        return text;
    return text + '/';
}

CString RemoveTrailingBackslash(const CString& text)
{
    if (text.GetLength() > 1 && text[text.GetLength() - 1] == '/')
        return text.Left(text.GetLength() - 1);
    return text;
}

CString GetExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    // A dot before the last "/" belongs to a folder: "/a.b/c" has no extension.
    if (dot < 0 || dot < path.ReverseFind('/'))
        return CString(".");
    return path.Mid(dot);
}

CString RemoveExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    if (dot < 0 || dot < path.ReverseFind('/'))
        return path;
    // A name that starts with its only dot is all extension: "/a/.x" leaves "/a/".
    return path.Left(dot);
}

bool IsRelativePath(LPCSTR path)
{
    return !(path && path[0] == '/');
}

bool CreateFolderPath(LPCSTR path)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    std::string p = path;
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // The whole path is checked before the first folder is made, so an overlong name leaves no
    // half-built chain behind.
    if (p.size() >= PATH_MAX || HasOverlongComponent(p))
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    const DWORD attributes = GetFileAttributes(p.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
    {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return true;
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    const size_t slash = p.rfind('/');
    // Recursion stops at an existing folder, at a relative path's first part, or just below the
    // root. For "/a/b/c" with only "/a" there, "/a/b" is made before "/a/b/c".
    if (slash != std::string::npos && slash > 0 && !CreateFolderPath(p.substr(0, slash).c_str()))
        return false;
    if (!CreateDirectory(p.c_str(), nullptr))
    {
        // Made meanwhile by someone else: the folder is there, which is all that was asked.
        if (IsFolder(p.c_str()))
            return true;
        // Something other than a folder appeared since the check above; it is reported with the
        // same code as a file found there earlier.
        if (GetLastError() == ERROR_ALREADY_EXISTS)
            SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    return true;
}
} // namespace cptlib
