// The shell's file operations: copying, moving, renaming and deleting lists of files and folders,
// with the questions and the progress of the window system when it has put them in place, and
// the user's Trash.
#include "shell.h"

#include "error.h"
#include "file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{
namespace
{

// Borrowed, not owned: whoever installs it keeps it alive. SHFileOperationA copies the pointer
// into its Job, so a change takes effect with the next operation.
FileOperationUi* s_ui = nullptr;

// State of one operation, passed by reference down the recursion so that a "yes to all" or an
// abort deep in a tree holds for everything that follows.
struct Job
{
    HWND owner = nullptr;
    FILEOP_FLAGS flags = 0;
    FileOperationUi* ui = nullptr; // null when nothing is to be shown or asked
    bool progress = false;
    // Reaches the caller as fAnyOperationsAborted. It is also set when a single overwrite was
    // declined and the rest went on.
    bool aborted = false;
    bool cancelled = false;
    bool yesToAll = false;
    size_t done = 0;

    bool Confirms() const { return !(flags & FOF_NOCONFIRMATION) && !yesToAll; }
};

// Adds a slash where one is missing: "/a" and "/a/" both give "/a/b" for "b". An empty folder
// leaves the name as it is.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// lstat looks at the entry itself, so a link whose target is gone still exists here, and a link to
// a folder is not S_ISDIR in st.
bool Exists(const std::string& path, struct stat& st)
{
    return lstat(path.c_str(), &st) == 0;
}

// Unlike Exists this follows links: a link to a folder counts as a folder.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". The root gives an empty string, which
// MoveToTrash relies on to refuse it.
std::string BaseName(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives ".". The root is its own parent, which
// is what ends the recursion in MakeFolders.
std::string ParentOf(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// Works from the top down by recursion: for "/a/b/c" with just "/a" present it makes "/a/b" and
// then "/a/b/c". Returns 0 or a Win32 error code. EEXIST is tolerated because another process may
// make the folder in between; the last check then catches a name that is taken by something other
// than a folder.
int MakeFolders(const std::string& path, mode_t mode = 0777)
{
    if (path.empty() || IsFolder(path))
        return 0;
    const std::string parent = ParentOf(path);
    if (parent != path)
        if (const int rc = MakeFolders(parent, mode))
            return rc;
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return static_cast<int>(ErrnoToWin32(errno));
    return IsFolder(path) ? 0 : static_cast<int>(ERROR_ACCESS_DENIED);
}

// Empty when the path cannot be resolved, for instance because it does not exist; callers have to
// test for that before comparing two results.
std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Whether `to` names `from` itself or lies inside it (both resolved as far as they exist).
bool IsSelfOrInside(const std::string& from, const std::string& to)
{
    const std::string src = RealPath(from);
    // The target need not exist yet, so its parent is resolved and the last name put back on.
    std::string dst = RealPath(ParentOf(to));
    if (src.empty() || dst.empty())
        return false;
    dst = JoinPath(dst, BaseName(to));
    // Comparing with the slash included keeps "/a/bc" from counting as inside "/a/b". The root is
    // tested apart, since adding a slash to it would give "//", which matches no resolved path.
    return dst == src || dst.compare(0, src.size() + 1, src + "/") == 0 || src == "/";
}

// Counts one item done; false when the person cancelled in the progress window.
bool Step(Job& job, const std::string& item)
{
    if (!job.progress || !job.ui)
        return true;
    // The count is raised before the call, so the first item is reported as 1.
    if (!job.ui->StepProgress(item, ++job.done))
    {
        job.cancelled = job.aborted = true;
        return false;
    }
    return true;
}

// The answer for one existing target. Callers turn Skip into a return of 0, so the remaining items
// go on, and Stop into ERROR_CANCELLED, which ends the loops above them.
enum class Replace
{
    Go,
    Skip,
    Stop,
};

// Whether the existing file `to` may be replaced by `from`.
Replace MayReplace(Job& job, const std::string& to, const std::string& from)
{
    if (!job.Confirms())
        return Replace::Go;
    if (!job.ui)
    {
        // Nobody can be asked: an unconfirmed overwrite is a cancelled operation.
        job.aborted = true;
        return Replace::Stop;
    }
    switch (job.ui->AskOverwrite(job.owner, to, from))
    {
    case OverwriteAnswer::Yes:
        return Replace::Go;
    case OverwriteAnswer::YesToAll:
        job.yesToAll = true;
        return Replace::Go;
    // Declining one file marks the operation as aborted but lets it continue with the next item.
    case OverwriteAnswer::No:
        job.aborted = true;
        return Replace::Skip;
    case OverwriteAnswer::Cancel:
    // An answer outside the enumeration is taken as Cancel, so nothing is overwritten on it.
    default:
        job.aborted = job.cancelled = true;
        return Replace::Stop;
    }
}

// Deletes depth first, since rmdir takes only empty folders. The type comes from lstat, so a link
// to a folder is unlinked and what it points to stays. The first failure ends the work, with
// whatever was already deleted gone.
int RemoveTree(const std::string& path)
{
    struct stat st;
    if (!Exists(path, st))
        return static_cast<int>(ERROR_FILE_NOT_FOUND);
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str()) == 0 ? 0 : static_cast<int>(ErrnoToWin32(errno));
    {
        // The inner block closes the folder's stream before rmdir is called on it.
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
        if (!dir)
            return static_cast<int>(ErrnoToWin32(errno));
        while (const dirent* e = readdir(dir.get()))
        {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            if (const int rc = RemoveTree(JoinPath(path, name)))
                return rc;
        }
    }
    return rmdir(path.c_str()) == 0 ? 0 : static_cast<int>(ErrnoToWin32(errno));
}

// ---- copying -------------------------------------------------------------------------------

int CopyOneFile(Job& job, const std::string& from, const std::string& to)
{
    struct stat st;
    if (Exists(to, st))
    {
        if (S_ISDIR(st.st_mode))
            return static_cast<int>(ERROR_ACCESS_DENIED);
        // Resolving both sides also catches a target that is a link to the source, where
        // overwriting would destroy the data being copied.
        if (RealPath(from) == RealPath(to))
            return DE_SAMEFILE;
        switch (MayReplace(job, to, from))
        {
        case Replace::Skip:
            return 0;
        case Replace::Stop:
            return static_cast<int>(ERROR_CANCELLED);
        case Replace::Go:
            break;
        }
    }
    // FALSE allows replacing an existing file; that question was settled by MayReplace above.
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
    {
        const DWORD err = GetLastError();
        return err == ERROR_SHARING_VIOLATION ? DE_SAMEFILE : static_cast<int>(err);
    }
    return 0;
}

// Copies the link's text unchanged and never opens its target. A relative link therefore points
// from its new place, and a broken link can be copied like any other.
int CopyLink(Job& job, const std::string& from, const std::string& to)
{
    char target[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept back for the line that sets
    // target[n].
    const ssize_t n = readlink(from.c_str(), target, sizeof target - 1);
    if (n < 0)
        return static_cast<int>(ErrnoToWin32(errno));
    target[n] = 0;
    struct stat st;
    if (Exists(to, st))
    {
        switch (MayReplace(job, to, from))
        {
        case Replace::Skip:
            return 0;
        case Replace::Stop:
            return static_cast<int>(ERROR_CANCELLED);
        case Replace::Go:
            break;
        }
        // symlink refuses a name that is taken, so the old entry has to go first. A folder is
        // never given up for a link.
        if (S_ISDIR(st.st_mode) || unlink(to.c_str()) != 0)
            return static_cast<int>(ERROR_ACCESS_DENIED);
    }
    return symlink(target, to.c_str()) == 0 ? 0 : static_cast<int>(ErrnoToWin32(errno));
}

// An existing target folder is merged into without a question; questions come up per file inside
// it. A link to a folder does not pass as the target here, because Exists looks at the link
// itself, and ends in ERROR_ALREADY_EXISTS.
int CopyFolder(Job& job, const std::string& from, const std::string& to)
{
    struct stat st;
    if (Exists(to, st))
    {
        if (!S_ISDIR(st.st_mode))
            return static_cast<int>(ERROR_ALREADY_EXISTS);
    }
    else if (mkdir(to.c_str(), 0777) != 0)
        return static_cast<int>(ErrnoToWin32(errno));

    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(from.c_str()), closedir);
    if (!dir)
        return static_cast<int>(ErrnoToWin32(errno));
    while (const dirent* e = readdir(dir.get()))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string src = JoinPath(from, name), dst = JoinPath(to, name);
        struct stat sst;
        if (!Exists(src, sst))
            continue; // gone meanwhile
        int rc = 0;
        // Links inside a tree are copied as links, so a loop of links cannot make us copy forever.
        if (S_ISLNK(sst.st_mode))
            rc = CopyLink(job, src, dst);
        else if (S_ISDIR(sst.st_mode))
            rc = CopyFolder(job, src, dst);
        else if (S_ISREG(sst.st_mode))
            rc = CopyOneFile(job, src, dst);
        if (rc)
            return rc;
    }
    return 0;
}

// stat follows links, so an item named directly is copied as what it points to, whereas CopyFolder
// recreates the links it meets inside a tree.
int CopyItem(Job& job, const std::string& from, const std::string& to)
{
    struct stat st;
    if (stat(from.c_str(), &st) != 0)
        return static_cast<int>(ERROR_FILE_NOT_FOUND);
    if (!S_ISDIR(st.st_mode))
        return CopyOneFile(job, from, to);
    // A folder must not be copied into itself.
    if (RealPath(from).empty() || RealPath(ParentOf(to)).empty())
        return static_cast<int>(ERROR_PATH_NOT_FOUND);
    // Otherwise the walk through the source would meet the copy being made inside it and descend
    // into that again. IsSelfOrInside answers false for paths it cannot resolve, which is why both
    // are checked beforehand.
    if (IsSelfOrInside(from, to))
        return DE_DESTSUBTREE;
    return CopyFolder(job, from, to);
}

// ---- moving --------------------------------------------------------------------------------

// Copies the item whole to `to` (which does not exist), then removes it.
int MoveAcross(Job& job, const std::string& from, const std::string& to, bool folder)
{
    // A copy of the job, so that switching the questions off here does not carry over to the
    // caller's remaining items.
    Job quiet = job;
    quiet.flags |= FOF_NOCONFIRMATION;
    int rc = 0;
    struct stat st;
    if (Exists(from, st) && S_ISLNK(st.st_mode))
        rc = CopyLink(quiet, from, to);
    else
        rc = folder ? CopyFolder(quiet, from, to) : CopyOneFile(quiet, from, to);
    if (rc)
    {
        // Half a copy is no copy: the source stays, what was made of it goes.
        RemoveTree(to);
        return rc;
    }
    return RemoveTree(from);
}

// Tries a plain rename and falls back to copy and delete when the two places lie on different file
// systems (EXDEV). The source is looked at with lstat, so a link is moved as a link. Folders
// meeting folders are merged by calling this method again for each entry.
int MoveItem(Job& job, const std::string& from, const std::string& to)
{
    struct stat sst, dst;
    if (!Exists(from, sst))
        return static_cast<int>(ERROR_FILE_NOT_FOUND);
    const bool folder = S_ISDIR(sst.st_mode);
    if (folder && IsSelfOrInside(from, to))
        return DE_DESTSUBTREE;
    if (Exists(to, dst))
    {
        if (RealPath(from) == RealPath(to))
            return DE_SAMEFILE;
        const bool targetFolder = S_ISDIR(dst.st_mode);
        // A file never replaces a folder, nor a folder a file, whatever the confirmation flags
        // say.
        if (folder != targetFolder)
            return static_cast<int>(ERROR_ALREADY_EXISTS);
        if (folder)
        {
            // Into the folder that is there: item by item, then the emptied source goes.
            std::vector<std::string> names;
            {
                // The names are collected before anything is moved, because moving entries out of
                // a folder while readdir walks it could make it miss some.
                std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(from.c_str()), closedir);
                if (!dir)
                    return static_cast<int>(ErrnoToWin32(errno));
                while (const dirent* e = readdir(dir.get()))
                    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                        names.emplace_back(e->d_name);
            }
            for (const std::string& name : names)
                if (const int rc = MoveItem(job, JoinPath(from, name), JoinPath(to, name)))
                    return rc;
            rmdir(from.c_str()); // stays when something in it was declined
            return 0;
        }
        switch (MayReplace(job, to, from))
        {
        case Replace::Skip:
            return 0;
        case Replace::Stop:
            return static_cast<int>(ERROR_CANCELLED);
        case Replace::Go:
            break;
        }
        // rename replaces an existing target in one step, so there is no moment at which the name
        // is missing.
        if (rename(from.c_str(), to.c_str()) == 0)
            return 0;
        if (errno != EXDEV)
            return static_cast<int>(ErrnoToWin32(errno));
        return MoveAcross(job, from, to, false);
    }
    if (rename(from.c_str(), to.c_str()) == 0)
        return 0;
    if (errno != EXDEV)
        return static_cast<int>(ErrnoToWin32(errno));
    return MoveAcross(job, from, to, folder);
}

// ---- lists ---------------------------------------------------------------------------------

// Splits a list of names that ends in two zero bytes.
std::vector<std::string> NameList(LPCSTR list)
{
    std::vector<std::string> names;
    if (!list)
        return names;
    // "a\0b\0\0" gives "a" and "b": each step passes the name and its zero, and an empty name ends
    // the list. No entry is ever empty, so Transfer can call back() on a target.
    while (*list)
    {
        names.emplace_back(list);
        list += names.back().size() + 1;
    }
    return names;
}

// Looks at the last part of the path alone; a star in a folder's name further up is taken
// literally.
bool HasWildcard(const std::string& path)
{
    return BaseName(path).find_first_of("*?") != std::string::npos;
}

// The items a source names: itself, or what its wildcards match (no dot entries).
int ExpandSource(const std::string& source, bool filesOnly, std::vector<std::string>& items)
{
    if (!HasWildcard(source))
    {
        struct stat st;
        // lstat lets a link with a missing target through, so that it can still be deleted or
        // moved.
        if (lstat(source.c_str(), &st) != 0)
            return static_cast<int>(ERROR_FILE_NOT_FOUND);
        items.push_back(source);
        return 0;
    }
    const size_t slash = source.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(source.c_str(), &data);
    // A pattern without a match is no error and adds no items; a missing folder is one.
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_PATH_NOT_FOUND ? static_cast<int>(ERROR_PATH_NOT_FOUND) : 0;
    do
    {
        const std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        // FOF_FILESONLY filters wildcard matches; a folder named outright has already been
        // accepted above.
        if (filesOnly && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        items.push_back(folder + name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return 0;
}

// Expands the whole list before the caller touches an item, so a missing source is reported while
// nothing has been changed yet.
int ExpandAll(const std::vector<std::string>& sources, FILEOP_FLAGS flags, std::vector<std::string>& items)
{
    for (const std::string& s : sources)
        if (const int rc = ExpandSource(s, (flags & FOF_FILESONLY) != 0, items))
            return rc;
    return 0;
}

// Copy and move share the ways of naming their destinations.
int Transfer(Job& job, UINT func, const std::vector<std::string>& sources, std::vector<std::string> targets)
{
    const auto one = [&](const std::string& from, const std::string& to)
    {
        if (!Step(job, from))
            return static_cast<int>(ERROR_CANCELLED);
        return func == FO_MOVE ? MoveItem(job, from, to) : CopyItem(job, from, to);
    };
    // Without a destination the items go to the current folder.
    if (targets.empty())
        targets.push_back(".");
    int rc = 0;
    // Sources and targets are paired by position: the third source goes to the third target. Names
    // are used as they stand here, without wildcard expansion, and missing parent folders are made
    // first.
    if (job.flags & FOF_MULTIDESTFILES)
    {
        if (targets.size() != sources.size())
            return static_cast<int>(ERROR_INVALID_PARAMETER);
        for (size_t i = 0; i < sources.size() && rc == 0; ++i)
            if ((rc = MakeFolders(ParentOf(targets[i]))) == 0)
                rc = one(sources[i], targets[i]);
        return rc;
    }
    const std::string& to = targets[0];
    const bool single = sources.size() == 1 && !HasWildcard(sources[0]);
    // A trailing slash marks the target as a folder even if it does not exist yet: "a.txt" to "b"
    // makes a file "b", while "a.txt" to "b/" makes "b/a.txt".
    if (single && !IsFolder(to) && to.back() != '/')
    {
        // One item to a name that is no folder: the item takes that name.
        struct stat st;
        if (lstat(sources[0].c_str(), &st) != 0)
            return static_cast<int>(ERROR_FILE_NOT_FOUND);
        if ((rc = MakeFolders(ParentOf(to))) == 0)
            rc = one(sources[0], to);
        return rc;
    }
    std::vector<std::string> items;
    rc = ExpandAll(sources, job.flags, items);
    // The target folder is made when there is something to put into it, so a pattern without
    // matches leaves no empty folder behind.
    if (rc == 0 && !items.empty())
        rc = MakeFolders(to);
    for (size_t i = 0; i < items.size() && rc == 0; ++i)
        rc = one(items[i], JoinPath(to, BaseName(items[i])));
    return rc;
}

int Delete(Job& job, const std::vector<std::string>& sources)
{
    std::vector<std::string> items;
    if (const int rc = ExpandAll(sources, job.flags, items))
        return rc;
    const bool toTrash = (job.flags & FOF_ALLOWUNDO) != 0;
    // One question covers the whole expanded list, and it is told whether the items go to the
    // Trash or for good. With no window system in place nothing is asked.
    if (!items.empty() && job.Confirms() && job.ui && !job.ui->AskDelete(job.owner, items, toTrash))
    {
        job.aborted = job.cancelled = true;
        return static_cast<int>(ERROR_CANCELLED);
    }
    for (const std::string& item : items)
    {
        if (!Step(job, item))
            return static_cast<int>(ERROR_CANCELLED);
        // When the Trash cannot take an item the operation fails; it does not fall back to
        // deleting for good.
        if (toTrash)
        {
            if (!MoveToTrash(item))
                return static_cast<int>(ERROR_ACCESS_DENIED);
        }
        else if (const int rc = RemoveTree(item))
            return rc;
    }
    return 0;
}

// Takes exactly one source and one target. A target without a slash stays in the source's folder:
// "/a/x" renamed to "y" becomes "/a/y".
int Rename(const std::vector<std::string>& sources, const std::vector<std::string>& targets)
{
    if (sources.size() != 1 || targets.size() != 1 || targets[0].empty())
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    std::string to = targets[0];
    if (to.find('/') == std::string::npos)
        to = JoinPath(ParentOf(sources[0]), to);
    struct stat st;
    if (!Exists(sources[0], st))
        return static_cast<int>(ERROR_FILE_NOT_FOUND);
    // Has to come before the rename, which would find the name taken by the entry itself and
    // refuse.
    if (sources[0] == to)
        return 0;
    // Never over another entry: the rename itself refuses, so no one can slip in between.
    if (renameat2(AT_FDCWD, sources[0].c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return errno == EEXIST ? static_cast<int>(ERROR_ALREADY_EXISTS)
                               : static_cast<int>(ErrnoToWin32(errno));
    return 0;
}

// Local time without an offset, such as 2001-02-03T04:05:06, the form a DeletionDate line has in
// the Trash.
std::string LocalTimeText()
{
    const time_t now = time(nullptr);
    struct tm local
    {
    };
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

// Returns the previous one, so a caller can put it back later; null turns questions and progress
// off.
FileOperationUi* SetFileOperationUi(FileOperationUi* ui)
{
    FileOperationUi* old = s_ui;
    s_ui = ui;
    return old;
}

FileOperationUi* GetFileOperationUi()
{
    return s_ui;
}

// Relative values are passed over in both variables. Empty when neither gives an absolute path,
// and MoveToTrash then fails.
std::string TrashFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return JoinPath(data, "Trash");
    const char* home = std::getenv("HOME");
    if (!home || *home != '/')
        return std::string();
    return JoinPath(JoinPath(home, ".local/share"), "Trash");
}

// Works on bytes, so a multi-byte character becomes several escapes: a space gives "%20" and the
// two bytes C3 A9 give "%C3%A9". Slashes stay, which keeps the path readable as a path.
std::string EscapePathForUri(std::string_view path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path)
    {
        // As a signed char, a byte above 127 would be negative and index outside kHex.
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           std::strchr("/-_.~!$&'()*+,;=:@", c) != nullptr;
        // strchr also finds the terminating zero of its string, so a zero byte has to be excluded
        // here to be escaped.
        if (plain && c != 0)
            out += ch;
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Reserves a name by making the info file, then renames the item into files/. If a later step
// fails the info file is removed again, so no entry is left without its item. trashedName is
// written on success alone.
bool MoveToTrash(const std::string& path, std::string* trashedName)
{
    const std::string trash = TrashFolder();
    struct stat st;
    if (trash.empty() || path.empty() || !Exists(path, st))
        return false;
    const std::string files = JoinPath(trash, "files"), info = JoinPath(trash, "info");
    // Mode 0700 keeps the Trash private to the user; it applies to missing parent folders as well.
    if (MakeFolders(files, 0700) != 0 || MakeFolders(info, 0700) != 0)
        return false;
    // The original place: the folder resolved, the item itself as named (a link stays a link).
    std::string parent = RealPath(ParentOf(path));
    if (parent.empty())
        return false;
    const std::string base = BaseName(path);
    if (base.empty() || base == "/" || base == "." || base == "..")
        return false;
    const std::string original = JoinPath(parent, base);
    if (original.compare(0, trash.size() + 1, trash + "/") == 0 || original == trash)
        return false; // the Trash is not put into itself

    // The info file is made first and exclusively: it reserves the name in files/.
    std::string name;
    std::string infoPath;
    int fd = -1;
    // For "a.txt" the names tried are "a.txt", "a.txt.2", "a.txt.3" and so on. files/ is checked
    // too, since an item may lie there without an info file. EEXIST means the name was just taken
    // and moves on to the next; another error ends the attempt.
    for (int n = 1; n < 100000 && fd < 0; ++n)
    {
        name = n == 1 ? base : base + "." + std::to_string(n);
        infoPath = JoinPath(info, name + ".trashinfo");
        struct stat taken;
        if (Exists(JoinPath(files, name), taken))
            continue;
        fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const std::string text =
        "[Trash Info]\nPath=" + EscapePathForUri(original) + "\nDeletionDate=" + LocalTimeText() + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the condition so that it runs even after a short write; its own failure
    // counts as a failed write.
    if (close(fd) != 0 || !written)
    {
        unlink(infoPath.c_str());
        return false;
    }
    const std::string target = JoinPath(files, name);
    int rc = rename(original.c_str(), target.c_str()) == 0 ? 0 : -1;
    if (rc != 0 && errno == EXDEV)
    {
        // Another file system: the Trash takes a copy and the item goes.
        Job job;
        job.flags = FOF_NOCONFIRMATION;
        rc = MoveAcross(job, original, target, S_ISDIR(st.st_mode));
    }
    if (rc != 0)
    {
        unlink(infoPath.c_str());
        return false;
    }
    if (trashedName)
        *trashedName = name;
    return true;
}

} // namespace win32

// Returns 0 or an error code directly instead of through the last error. Copy, move and delete
// share one Job; a rename asks nothing and shows no progress.
int SHFileOperationA(LPSHFILEOPSTRUCTA lpFileOp)
{
    if (!lpFileOp)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    SHFILEOPSTRUCTA& op = *lpFileOp;
    op.fAnyOperationsAborted = FALSE;
    const std::vector<std::string> sources = win32::NameList(op.pFrom);
    const std::vector<std::string> targets = win32::NameList(op.pTo);
    if (sources.empty())
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    for (const std::string& s : sources)
        if (s.empty())
            return static_cast<int>(ERROR_INVALID_PARAMETER);

    win32::Job job;
    job.owner = op.hwnd;
    job.flags = op.fFlags;
    job.ui = win32::s_ui;
    int rc = 0;
    switch (op.wFunc)
    {
    case FO_COPY:
    case FO_MOVE:
    case FO_DELETE:
        job.progress = job.ui && !(op.fFlags & FOF_SILENT);
        if (job.progress)
            job.ui->BeginProgress(op.hwnd, op.wFunc, sources.size(), op.lpszProgressTitle);
        rc = op.wFunc == FO_DELETE ? win32::Delete(job, sources)
                                   : win32::Transfer(job, op.wFunc, sources, targets);
        // Runs whatever code the operation returned, so each BeginProgress is matched by its
        // EndProgress.
        if (job.progress)
            job.ui->EndProgress();
        break;
    case FO_RENAME:
        rc = win32::Rename(sources, targets);
        break;
    default:
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    }
    op.fAnyOperationsAborted = job.aborted ? TRUE : FALSE;
    return rc;
}
