// Listing one folder for the file dialog: folders first, then the files that match the type's
// patterns, each with its size, date and icon. Hidden entries only when asked; a folder that
// cannot be read lists as empty.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace win32::dialogs
{

struct FolderEntry
{
    std::string name;
    bool folder = false;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    int icon = 0; // index in the system image lists
};

class FileDialogFolder
{
  public:
    // Lists `path` (an absolute folder). `readable` tells whether the folder could be read.
    static std::vector<FolderEntry> List(const std::string& path, const std::vector<std::string>& patterns,
                                         bool showHidden, bool* readable = nullptr);

    // Path helpers on "/"-separated absolute paths, purely textual: "." and ".." are resolved
    // within the path, never above the root, and links are not followed.
    static std::string Join(const std::string& folder, std::string_view name);
    static std::string Normalise(std::string_view path);
    static std::string Parent(const std::string& folder);
    static bool IsFolder(const std::string& path);
    static bool Exists(const std::string& path);

    // The system icon and the type text of an entry.
    static int IconFor(std::string_view name, bool folder);
    static std::string TypeName(std::string_view name, bool folder);
};

} // namespace win32::dialogs
