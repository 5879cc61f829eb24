// Whether the profile functions and the registry store can read their files, for a start-up that
// names a broken settings file before it reads anything. Both read a file that is no regular file
// or too large as a missing one and never replace it; these say so with a sentence naming it.
#pragma once
#include "regularfile.h"
#include "wintypes.h"

#include <string>

namespace win32
{

// The file named as the profile functions take it: Missing and Ok are fine; Refused and
// Unreadable come with the sentence.
RegularFileCheck CheckProfileFile(LPCSTR fileName, std::string* why);

// The first hive file that is there but cannot be read gives Refused or Unreadable with the
// sentence; otherwise Ok.
RegularFileCheck CheckRegistryStore(std::string* why);

} // namespace win32
