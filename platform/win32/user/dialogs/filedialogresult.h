// What the file dialog hands back: the typed name text split into names, and the chosen names
// written into the caller's record (buffer, offsets, title), bounded by the caller's sizes.
#pragma once
#include "filedialog.h"

#include <string>
#include <string_view>
#include <vector>

namespace win32::dialogs
{

class FileDialogResult
{
  public:
    // "a.jpg" is one name; "\"a.jpg\" \"b.png\"" are two (blanks between ignored). Quotes that
    // do not close take the rest as a name.
    static std::vector<std::string> SplitNames(std::string_view text);

    // Writes one full path, or the folder and several names, into the record. 0 on success, else
    // FNERR_BUFFERTOOSMALL with the size needed in the buffer's first two bytes (when it has two).
    static DWORD Write(OPENFILENAMEA& ofn, const std::string& folder, const std::vector<std::string>& names);

    // The offsets of the name and of its extension in a full path (the extension offset points at
    // the terminating zero when there is no dot, 0 when the name ends in a dot).
    static void Offsets(std::string_view path, WORD& nameOffset, WORD& extensionOffset);
};

} // namespace win32::dialogs
