/*
 * Collects the child items of a disk folder or of the desktop as the item bytes an enumeration
 * needs. Disk entries are filtered by the caller's flags, sorted and only then encoded, while the
 * desktop's places keep the order of their table.
 */
#include "shell/folderlisting.h"

#include "shell/namespacepath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace win32::shell
{

std::vector<std::string> ListFolder(const std::string& path, SHCONTF flags)
{
    struct Found
    {
        std::string name;
        bool folder;
    };
    std::vector<Found> found;
    // Closes the directory on each way out; a null handle is not passed to closedir.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir.get()))
    {
        const std::string_view name = entry->d_name;
        if (!IsValidName(name))
            continue; // "." and ".."
        if (name.front() == '.' && !(flags & SHCONTF_INCLUDEHIDDEN))
            continue;
        bool folder = entry->d_type == DT_DIR;
        // The directory entry does not tell what a link leads to, and some file systems report no
        // type. fstatat follows the link, so a link to a folder is listed as a folder and a broken
        // one as a file.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat st;
            folder = ::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder ? (flags & SHCONTF_FOLDERS) : (flags & SHCONTF_NONFOLDERS))
            found.push_back({std::string(name), folder});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b)
              {
                  // Names differing only in case compare equal here; the byte order then puts
                  // "A.txt" before "a.txt", so the result does not depend on the order of reading.
                  const int order = ::strcasecmp(a.name.c_str(), b.name.c_str());
                  return order != 0 ? order < 0 : a.name < b.name;
              });
    std::vector<std::string> items;
    items.reserve(found.size());
    for (const Found& f : found)
    {
        std::string bytes;
        AppendItem(bytes, ItemKind::Entry, f.folder ? kItemFolder : 0, f.name);
        items.push_back(std::move(bytes));
    }
    return items;
}

std::vector<std::string> ListDesktop(SHCONTF flags)
{
    std::vector<std::string> items;
    // Places are always folders, so a request without folders has no items.
    if (!(flags & SHCONTF_FOLDERS))
        return items;
    std::vector<std::string> paths;
    for (const Place& place : Places())
    {
        const std::string path = PlacePath(place);
        // When two places lead to the same path, the first in the table is kept.
        if (path.empty() || !IsFolderPath(path) || std::find(paths.begin(), paths.end(), path) != paths.end())
            continue;
        paths.push_back(path);
        std::string bytes;
        AppendItem(bytes, ItemKind::Place, kItemFolder, place.key);
        items.push_back(std::move(bytes));
    }
    return items;
}

} // namespace win32::shell
