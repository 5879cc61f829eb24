// The shell's file-drop block (CF_HDROP: a DROPFILES header and the names) as bytes, for the
// clipboard's exchange of file lists with other programs ("text/uri-list", display/UriList.h).
// Blocks from outside are untrusted: every name is read within the block's size.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace win32::dropfiles
{

// The names of a file-drop block (8-bit or wide names), read within its size.
std::vector<std::string> NamesOfDropBlock(const void* data, size_t size);
// The block for the names: the 20-byte header (names at 20, drop point 0, 0, 8-bit names), each
// name with its zero byte, a final zero byte. Empty names and names holding a zero byte are left
// out.
std::string DropBlockOfNames(const std::vector<std::string>& names);

} // namespace win32::dropfiles
