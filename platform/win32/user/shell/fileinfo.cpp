/*
 * Answers a shell query in two stages: the item, given as a path or an id list, is first reduced
 * to a Target, and the icon, texts and attributes are then derived from that. The caller's record
 * is left untouched until the item has been found, so a failed query does not change it. Desktop
 * and places take precedence over the plain folder and file rules, both for the name and for the
 * icon.
 */
#include "shell/fileinfo.h"

#include "file.h"
#include "shell/filetypes.h"
#include "shell/folderobject.h"
#include "shell/namespacepath.h"

#include <sys/stat.h>

#include <cstring>
#include <optional>

namespace
{

using namespace win32::shell;
using win32::SystemIcon;

// What is known of the item the caller asked about.
struct Target
{
    std::string path; // its file-system path (empty for none)
    std::string name; // its name as the user sees it
    bool folder = false;
    bool desktop = false; // the desktop itself
    // Null for an ordinary file or folder; when set, it supplies the icon.
    const Place* place = nullptr;
    bool onDisk = true; // attributes may be read from the disk
};

// The place whose folder the path is, for its name and icon.
const Place* PlaceAtPath(const std::string& path)
{
    for (const Place& place : Places())
        if (PlacePath(place) == path)
            return &place;
    return nullptr;
}

std::string LastPart(const std::string& path)
{
    // Trailing slashes are dropped first, so "/a/b/" gives "b". The root keeps its only slash and
    // gives an empty text, which is why TargetOfPath takes the root's name from its place.
    std::string_view text = path;
    while (text.size() > 1 && text.back() == '/')
        text.remove_suffix(1);
    const size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

std::optional<Target> TargetOfList(PCIDLIST_ABSOLUTE pidl)
{
    const std::optional<std::string> path = ResolvePath(std::string_view(), pidl);
    if (!path)
        return std::nullopt;
    Target target;
    target.path = *path;
    // The empty list has no last item to read, so it must be handled before the code below looks
    // for one.
    if (ILIsEmpty(pidl))
    {
        target.desktop = true;
        target.folder = true;
        target.name = "Desktop";
        return target;
    }
    if ((target.place = PlaceOf(pidl)))
    {
        target.folder = true;
        target.name = target.place->name;
        return target;
    }
    ItemView last;
    ReadItem(&ILFindLastID(pidl)->mkid, last);
    target.name = std::string(last.name);
    struct stat st;
    // The disk decides when it can be asked, with links followed; the flag stored in the item
    // serves only when stat fails.
    target.folder = ::stat(path->c_str(), &st) == 0 ? S_ISDIR(st.st_mode) : (last.flags & kItemFolder) != 0;
    return target;
}

std::optional<Target> TargetOfPath(LPCSTR text, DWORD fileAttributes, bool useAttributes)
{
    Target target;
    target.path = text;
    if (target.path.empty())
        return std::nullopt;
    // Nothing is looked up here, so a path that does not exist is accepted and described by the
    // caller's attributes alone. No place is sought either.
    if (useAttributes)
    {
        target.folder = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        target.onDisk = false;
    }
    else
    {
        struct stat st;
        if (::stat(text, &st) != 0)
        {
            // stat follows links and fails on one whose target is gone. lstat still finds the link
            // itself, which then counts as a file and not as a missing item.
            struct stat link;
            if (::lstat(text, &link) != 0)
                return std::nullopt;
        }
        else
            target.folder = S_ISDIR(st.st_mode);
        if (target.folder)
            target.place = PlaceAtPath(target.path);
    }
    target.name = target.path == "/" && target.place ? target.place->name : LastPart(target.path);
    return target;
}

SystemIcon IconOf(const Target& target, bool open)
{
    if (target.desktop)
        return SystemIcon::Desktop;
    if (target.place)
        return target.place->icon;
    if (target.folder)
        return open ? SystemIcon::FolderOpen : SystemIcon::Folder;
    return IsPictureName(target.name) ? SystemIcon::PictureFile : SystemIcon::File;
}

// Copies at most size - 1 bytes and always terminates, so `size` must be at least 1. If text[n],
// the first byte left out, continues a UTF-8 character, the cut moves back to that character's
// start: "abéc" into 4 bytes starts with n = 3, steps back to 2 and stores "ab".
void CopyCut(char* field, size_t size, const std::string& text)
{
    size_t n = std::min(text.size(), size - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n; // never half a character
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

} // namespace

DWORD_PTR SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA* psfi, UINT cbFileInfo,
                         UINT uFlags)
{
    if (!pszPath)
        return 0;
    if (psfi && cbFileInfo < sizeof(SHFILEINFOA))
        return 0;
    // These results have nowhere to go without a record. A call without one can still ask for the
    // image list or just whether the item is found.
    const UINT needRecord = SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_ATTRIBUTES;
    if (!psfi && (uFlags & needRecord))
        return 0;
    std::optional<Target> target;
    if (uFlags & SHGFI_PIDL)
        target = TargetOfList(reinterpret_cast<PCIDLIST_ABSOLUTE>(pszPath));
    else
        target = TargetOfPath(pszPath, dwFileAttributes, (uFlags & SHGFI_USEFILEATTRIBUTES) != 0);
    if (!target)
        return 0;

    // Read before the record is cleared, because the caller passes the wanted attribute bits in
    // the same field that later carries the answer. Without SHGFI_ATTR_SPECIFIED every bit is
    // asked for.
    const SFGAOF askedIn = psfi && (uFlags & SHGFI_ATTR_SPECIFIED) ? psfi->dwAttributes : ~0ul;
    if (psfi)
    {
        const DWORD keepAttributes = psfi->dwAttributes;
        std::memset(psfi, 0, sizeof *psfi);
        psfi->dwAttributes = keepAttributes;
    }
    // SHGFI_LARGEICON is zero and cannot be tested, so large means that the small flag is absent.
    const bool large = !(uFlags & SHGFI_SMALLICON);
    const int index = win32::SystemIconIndex(IconOf(*target, (uFlags & SHGFI_OPENICON) != 0));
    if (psfi)
    {
        // The index is filled in whatever the flags say; the other fields stay zero unless asked
        // for.
        psfi->iIcon = index;
        if (uFlags & SHGFI_ICON)
            psfi->hIcon = ImageList_GetIcon(win32::SystemImageList(large), index, ILD_NORMAL);
        if (uFlags & SHGFI_DISPLAYNAME)
            CopyCut(psfi->szDisplayName, sizeof psfi->szDisplayName, target->name);
        if (uFlags & SHGFI_TYPENAME)
            CopyCut(psfi->szTypeName, sizeof psfi->szTypeName,
                    target->desktop ? std::string("System Folder")
                                    : TypeNameOf(target->name, target->folder));
        if (uFlags & SHGFI_ATTRIBUTES)
        {
            // A list is asked about as a list and a path through the disk. With caller-supplied
            // attributes the bits are put together from the folder flag alone, which keeps the
            // disk out of it.
            SFGAOF attributes = 0;
            if (uFlags & SHGFI_PIDL)
                attributes =
                    ItemAttributes(std::string(), reinterpret_cast<PCIDLIST_ABSOLUTE>(pszPath), askedIn);
            else if (target->onDisk)
                attributes =
                    PathAttributes(target->path, target->name, target->folder ? kItemFolder : 0, askedIn);
            else
                attributes =
                    (SFGAO_FILESYSTEM | (target->folder ? SFGAO_FOLDER | SFGAO_FILESYSANCESTOR : 0)) &
                    askedIn;
            psfi->dwAttributes = attributes;
        }
        else
            psfi->dwAttributes = 0;
    }
    if (uFlags & SHGFI_SYSICONINDEX)
        return reinterpret_cast<DWORD_PTR>(win32::SystemImageList(large));
    return 1;
}
