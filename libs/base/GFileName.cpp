/*
 * Takes a path apart, edits it and looks it up on disk, holding nothing but the path's own text.
 * The getters search for the last separator and, in the name behind it, the last dot; the setters
 * assemble a new text from those getters and then assign it. Lookups and file operations hand the
 * text to the system as it stands, so a relative name depends on the current folder. No result is
 * cached.
 */
#include "GFileName.h"

#include "GTime.h"
#include "file.h"
#include "shell.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

GFileName::GFileName() = default;
GFileName::GFileName(const GFileName& other) = default;
GFileName::GFileName(const GString& other) : GString(other) {}
GFileName::GFileName(const char* text) : GString(text) {}
GFileName::~GFileName() = default;

namespace
{

// Position of the last separator, -1 when there is none.
int LastSeparator(const GString& path)
{
    return path.FindLast(kPathSeparator);
}

bool EndsWithSeparator(const GString& path)
{
    return path.GetLength() > 0 && path[path.GetLength() - 1] == kPathSeparator[0];
}

} // namespace

// Keeps the separator, so this joined with GetFileName(true) gives the whole path again:
// "/a/b.txt" yields "/a/" and "b.txt". Without a separator the folder is empty and the name is the
// whole text.
GString GFileName::GetDirectory() const
{
    const int sep = LastSeparator(*this);
    return sep < 0 ? GString() : Left(sep + 1);
}

GString GFileName::GetFileName(bool withExtension) const
{
    const GString name = Mid(LastSeparator(*this) + 1);
    if (withExtension)
        return name;
    const int dot = name.FindLast(".");
    return dot < 0 ? name : name.Left(dot);
}

GString GFileName::GetExtension() const
{
    // Searching the bare name keeps a dot in a folder from counting: "/a.b/c" has no extension.
    // The result is lower-case and lacks the dot, so "x.tar.GZ" gives "gz".
    const GString name = GetFileName(true);
    const int dot = name.FindLast(".");
    return dot < 0 ? GString() : name.Mid(dot + 1).ToLower();
}

bool GFileName::HasExtension() const
{
    return !GetExtension().IsEmpty();
}

GStringVector GFileName::SplitPath() const
{
    return Split(kPathSeparator);
}

void GFileName::SetFileName(const GString& fileName, bool keepExtension)
{
    // Built in a local because GetExtension below still has to read the old name from this object.
    // "/a/old.TXT" with "new" and keepExtension becomes "/a/new.txt", the kept extension in lower
    // case.
    GString name = GetDirectory() + fileName;
    if (keepExtension)
    {
        name += ".";
        name += GetExtension();
    }
    *this = name;
}

void GFileName::SetExtension(const GString& extension)
{
    GString name = GetDirectory() + GetFileName(false);
    name += ".";
    name += extension;
    *this = name;
}

// An empty path becomes "/", the root, so a caller that uses an empty path to report failure must
// return before calling this.
void GFileName::AppendSeparator()
{
    if (!EndsWithSeparator(*this))
        *this += kPathSeparator;
}

void GFileName::AppendDirectory(const GString& component)
{
    AppendSeparator();
    *this += component;
    *this += kPathSeparator;
}

void GFileName::RemoveLastComponent()
{
    GStringVector pieces = SplitPath();
    if (!pieces.empty())
        pieces.pop_back();
    *this = pieces.Join(kPathSeparator);
    AppendSeparator();
}

bool GFileName::FileExists() const
{
    const DWORD attrs = GetFileAttributesA(GetData());
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool GFileName::DirExists() const
{
    // A failed lookup is a value with all bits set, which would pass the folder test, so it has to
    // be ruled out as well.
    const DWORD attrs = GetFileAttributesA(GetData());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool GFileName::Delete() const
{
    return DeleteFileA(GetData()) != FALSE;
}

bool GFileName::CopyTo(const GFileName& destination) const
{
    return CopyFileA(GetData(), destination.GetData(), FALSE) != FALSE;
}

bool GFileName::SetCurrentDir() const
{
    return SetCurrentDirectoryA(GetData()) != FALSE;
}

bool GFileName::GetLastWriteTime(GTime& time) const
{
    // Non-blocking, so a named pipe cannot hold us up; a folder is no file, as on Windows.
    const int fd = open(GetData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    if (!ok)
        return false;
    time = GTime::FromFileTime(win32::UnixTimeToFileTime(st.st_mtim), -1);
    return true;
}

bool GFileName::CreateDirectories() const
{
    const GStringVector pieces = SplitPath();
    if (pieces.empty())
        return false;

    // A leading separator makes the first piece empty: the root, which plays a drive's role and
    // is never created. Empty pieces further on (doubled separators) name nothing.
    const bool fromRoot = pieces[0].IsEmpty();
    GFileName name = pieces[0];
    size_t next = 1;
    auto skipEmpty = [&]
    {
        while (next < pieces.size() && pieces[next].IsEmpty())
            ++next;
    };
    skipEmpty();
    // Walks down the folders that already exist and stops with name at the first missing one. For
    // "/a/b/c" with only "/a" present, name goes from empty to "/a/" to "/a/b/", and next is left
    // at 3, the index of "c".
    while (next < pieces.size() && ((fromRoot && name.IsEmpty()) || name.DirExists()))
    {
        name.AppendDirectory(pieces[next++]);
        skipEmpty();
    }
    // The whole path was there already; false here means that nothing was created.
    if (next == pieces.size() && name.DirExists())
        return false;

    bool ok = CreateDirectoryA(name.GetData(), nullptr) != FALSE;
    // A parent must exist before its child can be created, so the first failure ends the loop.
    // Folders made up to then stay.
    while (ok && next < pieces.size())
    {
        name.AppendDirectory(pieces[next++]);
        skipEmpty();
        ok = CreateDirectoryA(name.GetData(), nullptr) != FALSE;
    }
    return ok && next == pieces.size();
}

bool GFileName::Execute(const GString& parameters, bool wait, DWORD* exitCode) const
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // Asks for the process handle that the waits below need; in return, closing it falls to this
    // method.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = GetData();
    info.lpParameters = parameters.GetData();
    info.nShow = SW_SHOW;
    if (!ShellExecuteExA(&info))
        return false;
    // The shell can succeed without a new process, for instance when a running program takes the
    // document. That still counts as success and leaves exitCode untouched.
    if (info.hProcess)
    {
        WaitForInputIdle(info.hProcess, INFINITE);
        if (wait)
        {
            WaitForSingleObject(info.hProcess, INFINITE);
            DWORD code = 0;
            if (exitCode && GetExitCodeProcess(info.hProcess, &code))
                *exitCode = code;
        }
        CloseHandle(info.hProcess);
    }
    return true;
}

GFileName GetCurrentDir()
{
    char buf[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    if (n == 0 || n > MAX_PATH)
        return GFileName();
    GFileName dir(buf);
    // The root already ends in the separator; it gets no second one.
    dir.AppendSeparator();
    return dir;
}

GFileName GetTempDir()
{
    char buf[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof buf, buf);
    if (n == 0 || n > MAX_PATH)
        return GFileName();
    GFileName dir(buf);
    dir.AppendSeparator();
    return dir;
}

bool CopyFilesShell(const GFileName& source, const GFileName& destination)
{
    // Each side is a list of one name: the name, its terminator and one more zero byte.
    std::string from(source.GetData(), static_cast<size_t>(source.GetLength()));
    std::string to(destination.GetData(), static_cast<size_t>(destination.GetLength()));
    // c_str() supplies the second zero after the one pushed here. Both strings must outlive the
    // call, since op holds bare pointers into them.
    from.push_back('\0');
    to.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
    return SHFileOperationA(&op) == 0;
}

void ShellOpen(const GString& target)
{
    ShellExecuteA(nullptr, "open", target.GetData(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}
