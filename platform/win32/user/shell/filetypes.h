// The type names the shell shows for files, from a small table of our own.
#pragma once
#include <string>
#include <string_view>

namespace win32::shell
{

// "File folder" for folders; the table's name for a known extension ("JPEG image"); "<EXT> File"
// for another extension; "File" for a name without one.
std::string TypeNameOf(std::string_view name, bool folder);
// Whether the name's extension is one of the picture types of the table.
bool IsPictureName(std::string_view name);

} // namespace win32::shell
