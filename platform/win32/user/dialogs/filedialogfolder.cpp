/*
 * Reads one folder from disk into sorted entries for the file dialog and does its path arithmetic.
 * List filters and sorts what it finds and takes each icon from IconFor; Join and Parent both end
 * in Normalise, so their results start with "/" and carry no trailing slash except for the root.
 * Only List, IsFolder and Exists look at the disk for a path.
 */
#include "filedialogfolder.h"

#include "controls/imagelist.h"
#include "file.h"
#include "filefilter.h"
#include "shell/fileinfo.h"
#include "shell/filetypes.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::dialogs
{

std::vector<FolderEntry> FileDialogFolder::List(const std::string& path,
                                                const std::vector<std::string>& patterns, bool showHidden,
                                                bool* readable)
{
    std::vector<FolderEntry> entries;
    if (readable)
        *readable = false;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return entries;
    if (readable)
        *readable = true;
    // Entries are looked up relative to the open folder, so no full path has to be built for each.
    const int fd = dirfd(dir);
    while (const dirent* d = readdir(dir))
    {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..")
            continue;
        if (name.front() == '.' && !showHidden)
            continue;
        struct stat st
        {
        };
        // Links show as what they point at; a dangling one as a file.
        if (fstatat(fd, d->d_name, &st, 0) != 0 && fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        FolderEntry e;
        e.folder = S_ISDIR(st.st_mode);
        // Patterns apply to files only; folders stay listed so that the user can still move
        // through them.
        if (!e.folder && !FileFilter::Matches(name, patterns))
            continue;
        e.name = name;
        e.size = e.folder ? 0 : static_cast<std::uint64_t>(st.st_size);
        e.modified = st.st_mtime;
        e.icon = IconFor(name, e.folder);
        entries.push_back(std::move(e));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b)
              {
                  if (a.folder != b.folder)
                      return a.folder;
                  const int c = strcasecmp(a.name.c_str(), b.name.c_str());
                  // Names that differ only in case, such as "A" and "a", fall back to an exact
                  // comparison, which keeps their order fixed.
                  return c != 0 ? c < 0 : a.name < b.name;
              });
    return entries;
}

// "/a/./b//../c" becomes "/a/c": empty and "." parts are skipped and ".." drops the part before
// it. At the root ".." has nothing to drop, and an empty path gives "/".
std::string FileDialogFolder::Normalise(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty())
    {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    std::string out;
    for (std::string_view p : parts)
        out.append("/").append(p);
    return out.empty() ? "/" : out;
}

std::string FileDialogFolder::Join(const std::string& folder, std::string_view name)
{
    // An absolute name ignores the folder.
    if (!name.empty() && name.front() == '/')
        return Normalise(name);
    return Normalise(folder + "/" + std::string(name));
}

std::string FileDialogFolder::Parent(const std::string& folder)
{
    // The parent of "/" is "/" again, so loops that climb must stop there.
    return Normalise(folder + "/..");
}

bool FileDialogFolder::IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    // stat follows links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileDialogFolder::Exists(const std::string& path)
{
    struct stat st
    {
    };
    // The lstat makes a dangling link count as existing, in line with List, which shows it as a
    // file.
    return stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0;
}

int FileDialogFolder::IconFor(std::string_view name, bool folder)
{
    // By name and kind alone: the entry was looked at on disk already.
    SHFILEINFOA info{};
    const std::string path(name);
    // If the lookup fails, the plain folder or file icon stands in, so an entry still gets an
    // index.
    if (!SHGetFileInfoA(path.c_str(), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info,
                        sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
        return SystemIconIndex(folder ? SystemIcon::Folder : SystemIcon::File);
    return info.iIcon;
}

std::string FileDialogFolder::TypeName(std::string_view name, bool folder)
{
    return shell::TypeNameOf(name, folder);
}

} // namespace win32::dialogs
