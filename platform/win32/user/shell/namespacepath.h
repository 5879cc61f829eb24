// How the name space maps onto the file system: the places at the top of the desktop, the paths
// that item id lists stand for, and the attributes of what lies at a path.
#pragma once
#include "controls/imagelist.h"
#include "shell/itemidlist.h"
#include "shell/shellfolder.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace win32::shell
{

struct Place
{
    const char* key;  // the item's name in id lists
    const char* name; // the name the user sees
    int csidl;        // the special folder it stands for
    SystemIcon icon;
};

// The desktop's places in the order they are listed: home, desktop, pictures, the root.
std::span<const Place> Places();
const Place* FindPlace(std::string_view key);
const Place* FindPlaceByCsidl(int csidl);
// The folder of a place; empty when it has none.
std::string PlacePath(const Place& place);
// The path the desktop itself stands for: its folder of files.
std::string DesktopPath();

std::string JoinPath(std::string_view folder, std::string_view name);

// The path of a list relative to a folder (an empty folder path: the desktop, where the first item
// must be a place and the empty list stands for the desktop's folder). Nothing for a damaged list.
std::optional<std::string> ResolvePath(std::string_view folder, PCUIDLIST_RELATIVE pidl);
// Whether the list seen from the desktop names the desktop's places only (no file-system path).
const Place* PlaceOf(PCUIDLIST_RELATIVE pidl);

// The absolute list of a native absolute path, under the root place. Every folder on the way must
// exist; "." and empty parts are passed over, ".." refuses the whole path.
HRESULT ParseAbsolutePath(std::string_view path, PIDLIST_RELATIVE* ppidl);

// Attributes of what lies at the path (name: its last part, for hidden names), limited to asked.
// flags: what the item recorded when it was made, used when the entry is gone.
SFGAOF PathAttributes(const std::string& path, std::string_view name, BYTE flags, SFGAOF asked);
// Whether the folder holds a visible folder; gives up after a bounded number of entries and then
// answers yes, so a huge folder costs no more than a small one.
bool HasSubfolder(const std::string& path);
bool IsFolderPath(const std::string& path);

} // namespace win32::shell
