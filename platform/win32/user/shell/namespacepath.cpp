/*
 * Translates between item id lists and file system paths, and reads attributes from the disk.
 * ResolvePath goes from list to path and ParseAbsolutePath from path to list; both treat the first
 * item below the desktop as a place and the later ones as entries. The fixed table of places links
 * keys, shown names and special folders. PathAttributes describes what lies at a resolved path and
 * falls back on the item's recorded flags when nothing is there.
 */
#include "shell/namespacepath.h"

#include "folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#ifndef CSIDL_DRIVES
#define CSIDL_DRIVES 0x0011
#endif

namespace win32::shell
{

namespace
{

// The order here is also the sort order used by CompareIDs. The keys are stored inside id lists,
// so changing one stops existing lists from resolving, and "root" is also written out in
// ParseAbsolutePath.
constexpr std::array kPlaces = {
    Place{"home", "Home", CSIDL_PROFILE, SystemIcon::Home},
    Place{"desktop", "Desktop", CSIDL_DESKTOPDIRECTORY, SystemIcon::Desktop},
    Place{"pictures", "Pictures", CSIDL_MYPICTURES, SystemIcon::Pictures},
    Place{"root", "File System", CSIDL_DRIVES, SystemIcon::Drive},
};

constexpr int kSubfolderScanLimit = 512;

} // namespace

std::span<const Place> Places()
{
    // The table lasts as long as the program, so pointers to its entries never go stale.
    return kPlaces;
}

const Place* FindPlace(std::string_view key)
{
    for (const Place& place : kPlaces)
        if (key == place.key)
            return &place;
    return nullptr;
}

const Place* FindPlaceByCsidl(int csidl)
{
    for (const Place& place : kPlaces)
        if (csidl == place.csidl)
            return &place;
    return nullptr;
}

std::string PlacePath(const Place& place)
{
    // The drives place has the root of the file system as its path and is not looked up as a
    // special folder.
    if (place.csidl == CSIDL_DRIVES)
        return "/";
    return SpecialFolder(place.csidl);
}

std::string DesktopPath()
{
    return SpecialFolder(CSIDL_DESKTOPDIRECTORY);
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // No slash is doubled: "/" and "srv" give "/srv", as does an empty folder. The name itself is
    // not checked here.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::optional<std::string> ResolvePath(std::string_view folder, PCUIDLIST_RELATIVE pidl)
{
    // After this check ReadItem cannot fail in the loop, so its result is not tested.
    if (!IsValidList(pidl))
        return std::nullopt;
    std::string path(folder);
    bool first = true;
    for (const auto* at = reinterpret_cast<LPCSHITEMID>(pidl); at->cb != 0;
         at = reinterpret_cast<LPCSHITEMID>(reinterpret_cast<const BYTE*>(at) + at->cb))
    {
        ItemView view;
        ReadItem(at, view);
        // Below the desktop the first item replaces the path, and later ones extend it. The place
        // "root" with the entries "srv" and "music" goes from "/" to "/srv" to "/srv/music".
        // Whether the entries exist is not checked.
        if (first && folder.empty())
        {
            const Place* place = view.kind == ItemKind::Place ? FindPlace(view.name) : nullptr;
            if (!place)
                return std::nullopt;
            path = PlacePath(*place);
            if (path.empty())
                return std::nullopt;
        }
        else
        {
            // A place is accepted only as the first item below the desktop.
            if (view.kind != ItemKind::Entry)
                return std::nullopt;
            path = JoinPath(path, view.name);
        }
        first = false;
    }
    if (first && folder.empty())
        return DesktopPath();
    return path;
}

const Place* PlaceOf(PCUIDLIST_RELATIVE pidl)
{
    ItemView view;
    // Only a list of exactly one item counts: a place followed by entries names something inside
    // it and gives null.
    if (!pidl || pidl->mkid.cb == 0 || !ReadItem(&pidl->mkid, view) || view.kind != ItemKind::Place ||
        ILGetNext(pidl))
        return nullptr;
    return FindPlace(view.name);
}

HRESULT ParseAbsolutePath(std::string_view path, PIDLIST_RELATIVE* ppidl)
{
    *ppidl = nullptr;
    if (path.empty() || path.front() != '/')
        return E_INVALIDARG;
    std::string bytes;
    // The list starts at the root place, so it is relative to the desktop, and "/" alone gives
    // just this item.
    AppendItem(bytes, ItemKind::Place, kItemFolder, "root");
    std::string walked = "/";
    size_t at = 0;
    while (at < path.size())
    {
        // Without a further slash find gives npos, and the minimum makes the part run to the end.
        // For "/srv//music/" the parts are empty, "srv", empty and "music"; then at is 12, the
        // length, and the loop ends.
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return E_INVALIDARG;
        if (!IsValidName(part))
            return E_INVALIDARG;
        walked = JoinPath(walked, part);
        // A link that leads nowhere is still an entry; only what it leads to decides "folder".
        struct stat link;
        if (::lstat(walked.c_str(), &link) != 0)
            return HRESULT_FROM_WIN32(errno == ENOENT ? 2 /* file not found */ : 3 /* path not found */);
        struct stat st;
        const bool folder = ::stat(walked.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        AppendItem(bytes, ItemKind::Entry, folder ? kItemFolder : 0, part);
        // Slashes alone may follow a file, so "/srv/notes.txt/" is accepted, but a further part of
        // any kind, even ".", is refused.
        if (!folder && at < path.size() && path.find_first_not_of('/', at) != std::string_view::npos)
            return HRESULT_FROM_WIN32(3); // a file in the middle of the path
    }
    *ppidl = FinishList(bytes);
    return *ppidl ? S_OK : E_OUTOFMEMORY;
}

bool IsFolderPath(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasSubfolder(const std::string& path)
{
    // The smart pointer closes the directory on each of the returns below.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir)
        return false;
    int seen = 0;
    while (const dirent* entry = ::readdir(dir.get()))
    {
        if (entry->d_name[0] == '.')
            continue; // hidden folders are not shown, so they do not count
        // The 513th visible entry ends the scan with yes, whatever it is.
        if (++seen > kSubfolderScanLimit)
            return true;
        if (entry->d_type == DT_DIR)
            return true;
        // The entry type alone does not settle these: a link may lead to a folder, and some file
        // systems report no type. The fstatat call follows links and takes the name relative to
        // the open directory.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat st;
            if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
                return true;
        }
    }
    return false;
}

SFGAOF PathAttributes(const std::string& path, std::string_view name, BYTE flags, SFGAOF asked)
{
    SFGAOF attributes = SFGAO_FILESYSTEM;
    struct stat link;
    struct stat st;
    if (::lstat(path.c_str(), &link) != 0)
    {
        // Gone since the item was made: answer from what the item recorded.
        if (flags & kItemFolder)
            attributes |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
        return attributes & asked;
    }
    const bool linked = S_ISLNK(link.st_mode);
    // For a link st describes its target, otherwise the entry itself. With a broken link st is
    // never filled, so each use of it below depends on resolved, and the link is reported as a
    // stream.
    const bool resolved = !linked || ::stat(path.c_str(), &st) == 0;
    if (!linked)
        st = link;
    const bool folder = resolved && S_ISDIR(st.st_mode);
    attributes |= SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANLINK;
    if (folder)
        attributes |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR | SFGAO_DROPTARGET;
    else
        attributes |= SFGAO_STREAM;
    if (linked)
        attributes |= SFGAO_LINK;
    if (!name.empty() && name.front() == '.')
        attributes |= SFGAO_HIDDEN;
    // Mode 0444 has none of the write bits and counts as read-only; 0644 keeps 0200 and does not.
    if (resolved && (st.st_mode & 0222) == 0) // no one may write: the read-only attribute
        attributes |= SFGAO_READONLY;
    // This scan reads the directory, so it runs only when the attribute was asked for.
    if (folder && (asked & SFGAO_HASSUBFOLDER) && HasSubfolder(path))
        attributes |= SFGAO_HASSUBFOLDER;
    return attributes & asked;
}

} // namespace win32::shell
