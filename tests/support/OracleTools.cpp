/*
 * Looks for programs by walking PATH and reads from the environment whether a missing one is a
 * failure.
 */
#include "OracleTools.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace testenv
{

bool HaveTool(const std::string& name)
{
    // A name with a slash is a path already, so PATH is not searched.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
    {
        // An empty entry is the current folder.
        const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

std::string MissingTool(std::initializer_list<const char*> names)
{
    // Stops at the first missing name, in the order given.
    for (const char* name : names)
        if (!HaveTool(name))
            return name;
    return std::string();
}

bool OraclesRequired()
{
    const char* ci = std::getenv("CI");
    // Only the exact text counts: CI=1 leaves missing tools as skips.
    return ci && std::strcmp(ci, "true") == 0;
}

} // namespace testenv
