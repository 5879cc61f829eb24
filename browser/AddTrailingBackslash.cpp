/*
 * Completes a folder path with "/"; an empty path stays empty instead of becoming the root.
 */
#include "AddTrailingBackslash.h"

#include <string>

AnsiString AddTrailingBackslash(const AnsiString& path)
{
    const std::string text(path.c_str(), size_t(path.Length()));
    if (text.empty() || text.back() == '/')
        return path;
    return AnsiString(text + "/");
}
