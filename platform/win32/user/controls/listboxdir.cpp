/*
 * Lists one folder as list box names. The path is first divided into a folder and a pattern, then
 * each directory entry passes through the pattern, its file status and the flags. Names that pass
 * gather in a local vector, which is sorted and appended to the caller's, so a failed open leaves
 * that one untouched.
 */
#include "controls/listboxdir.h"

#include "controls/listbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace win32::controls
{

namespace
{

bool HasWildcard(const std::string& s)
{
    return s.find_first_of("*?[") != std::string::npos;
}

bool IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Split(const std::string& path, std::string& folder, std::string& pattern)
{
    if (path.empty())
    {
        folder = ".";
        pattern = "*";
        return;
    }
    // Must come before the cut at the last slash, or "/photos" would be searched for in "/".
    if (!HasWildcard(path) && IsFolder(path))
    {
        folder = path;
        pattern = "*";
        return;
    }
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        folder = ".";
        pattern = path;
    }
    else
    {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        pattern = path.substr(slash + 1);
    }
    // "*.*" means every file, those without an extension too.
    if (pattern.empty() || pattern == "*.*")
        pattern = "*";
}

struct DirCloser
{
    void operator()(DIR* d) const { closedir(d); }
};

} // namespace

bool ListDirectory(const char* path, UINT flags, std::vector<std::string>& names)
{
    if (!path)
        return false;
    std::string folder;
    std::string pattern;
    Split(path, folder, pattern);
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return false;
    const bool exclusive = (flags & DDL_EXCLUSIVE) != 0;
    std::vector<std::string> found;
    while (dirent* entry = readdir(dir.get()))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Matched as a pattern only: the name and the pattern never reach a shell.
        if (fnmatch(pattern.c_str(), name, 0) != 0)
            continue;
        struct stat st
        {
        };
        // Flags of 0 follow symbolic links, so a link to a folder is listed as a folder.
        if (fstatat(dirfd(dir.get()), name, &st, 0) != 0)
            continue; // a dangling link or an entry gone meanwhile
        // With flags of 0, fnmatch lets "*" match a leading dot, so hidden names must be dropped
        // here.
        const bool hidden = name[0] == '.';
        if (hidden && !(flags & DDL_HIDDEN))
            continue;
        if (S_ISDIR(st.st_mode))
        {
            // Folders skip the read-only and exclusive tests below, but not the hidden one above.
            if (flags & DDL_DIRECTORY)
                found.push_back(std::string("[") + name + "]");
            continue;
        }
        const bool readOnly = !(st.st_mode & S_IWUSR);
        if (readOnly && !(flags & DDL_READONLY))
            continue;
        // Exclusive listings leave out the plain read-write files.
        if (exclusive && !readOnly && !hidden)
            continue;
        found.emplace_back(name);
    }
    if (flags & DDL_DRIVES)
        found.emplace_back("[/]");
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b)
              {
                  // Names equal but for case, such as "A" and "a", fall back to a byte comparison,
                  // so their order doesn't depend on readdir.
                  int c = strcasecmp(a.c_str(), b.c_str());
                  return c != 0 ? c < 0 : a < b;
              });
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

} // namespace win32::controls
