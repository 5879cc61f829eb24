// The items of a folder as an enumeration hands them out.
#pragma once
#include "shell/shellfolder.h"

#include <string>
#include <vector>

namespace win32::shell
{

// The entries of a file-system folder, each as the bytes of one item, sorted by name without
// regard to case. A folder that cannot be read has none. Hidden (dot) entries only with
// SHCONTF_INCLUDEHIDDEN.
std::vector<std::string> ListFolder(const std::string& path, SHCONTF flags);
// The desktop's places whose folders exist, each folder once.
std::vector<std::string> ListDesktop(SHCONTF flags);

} // namespace win32::shell
