#pragma once
// The names a list box shows for LB_DIR: files of a folder matching a pattern, folders as "[name]"
// and the file system root as the only drive, "[/]".
#include "wintypes.h"

#include <string>
#include <vector>

namespace win32::controls
{

// `path` is a folder, or a folder and a pattern ("/photos/*.jpg"; no folder: the current one).
// Fills `names` sorted; false when the folder cannot be read.
bool ListDirectory(const char* path, UINT flags, std::vector<std::string>& names);

} // namespace win32::controls
